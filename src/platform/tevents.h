#pragma once

#include <functional>

class QObject;
class QWidget;

// Any object of the layer, as the sender of an event.
using TObject = QObject;

// An event handler; it receives the component that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Runs handler for sender's event. An error that escapes the handler is shown
// by the default error handler of sender's form.
void fire(const TNotifyEvent& handler, QWidget* sender);
