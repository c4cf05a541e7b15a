#pragma once

#include <QObject>

class QEvent;
class QWidget;

// Ends the event loop at the first paint of a window. Just before, it writes
// to standard output the moment of that paint: nanoseconds on the monotonic
// clock, which the process that started this one shares.
class FirstPaintExit : public QObject {
public:
    explicit FirstPaintExit(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    bool painted_ = false;
};
