/*
 * Finds the user's editor command and runs it through the shell in the tool's own terminal,
 * waiting without a time limit. While it waits, the tool ignores the keyboard signals meant for
 * the editor, and then turns the way the process ended into a message, empty for success.
 */
#include "editor.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtGlobal>

#include <csignal>

namespace tstconv {

QString editorCommand() {
    for (const char* name : {"VISUAL", "EDITOR"}) {
        // A variable of blanks only counts as unset, so the next one is tried.
        const QString command = qEnvironmentVariable(name).trimmed();
        if (!command.isEmpty()) {
            return command;
        }
    }
    return QStringLiteral("editor");
}

QString runEditor(const QString& command, const QString& file) {
    QProcess editor;
    editor.setProcessChannelMode(QProcess::ForwardedChannels);
    editor.setInputChannelMode(QProcess::ForwardedInputChannel);
    // The editor gets the keys Ctrl+C and Ctrl+\ as its own, with their
    // signals as usual; the tool waits through them, as crontab -e does.
    editor.setChildProcessModifier([] {
        // A signal ignored by the parent would stay ignored through exec, so the default is set in
        // the child.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGQUIT, SIG_DFL);
    });
    // The second command string becomes $0 and the file $1, so "$@" is the file alone, even with
    // spaces in its name.
    editor.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), command + QStringLiteral(" \"$@\""), command, file});
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction oldInt = {};
    struct sigaction oldQuit = {};
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    const bool started = editor.waitForStarted(-1);
    const bool finished = started && editor.waitForFinished(-1);
    // Put back before any return below, so that Ctrl+C stops the tool again.
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    if (!started || !finished) {
        return QCoreApplication::translate("tstconv::edit", "the editor %1 could not be run: %2")
            .arg(command, editor.errorString());
    }
    if (editor.exitStatus() == QProcess::CrashExit) {
        return QCoreApplication::translate("tstconv::edit", "the editor %1 was killed")
            .arg(command);
    }
    // The shell tells of a command that a signal ended by a status above 128.
    if (editor.exitCode() > 128 && editor.exitCode() < 128 + 65) {
        // Status 130 is told as signal 2; 129 to 192 stand for signals 1 to 64, and higher ones
        // are told as plain statuses below.
        return QCoreApplication::translate("tstconv::edit", "the editor %1 was ended by signal %2")
            .arg(command)
            .arg(editor.exitCode() - 128);
    }
    if (editor.exitCode() != 0) {
        return QCoreApplication::translate("tstconv::edit", "the editor %1 ended with status %2")
            .arg(command)
            .arg(editor.exitCode());
    }
    return QString();
}

}  // namespace tstconv
