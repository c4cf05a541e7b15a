/*
 * Puts a filter in front of Qt's current message handler, dropping one kind of warning by its
 * opening words.
 */
#include "platform_notes.h"

#include <QString>
#include <QtGlobal>

namespace {

QtMessageHandler passOn = nullptr;

void filtered(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support"))) {
        return;
    }
    passOn(type, context, message);
}

}  // namespace

// Call once: a second call would store filtered itself in passOn, and passing a message on would
// recurse without end.
void silencePlatformNotes() { passOn = qInstallMessageHandler(filtered); }
