/*
 * Answers dialogs for a test without showing one: a request is recorded first, then met by the
 * next scripted answer, or by the fallback when the script is used up. With neither, the test
 * fails and an empty answer goes back. Script the answers before the code under test asks.
 */
#include "support/scripted_dialog_host.h"

#include <gtest/gtest.h>

void ScriptedDialogHost::answerMessage(TModalResult result) { messageAnswers_.push_back(result); }

void ScriptedDialogHost::answerFile(const QString& fileName) {
    fileAnswers_.push_back(FileDialogAnswer{true, fileName});
}

void ScriptedDialogHost::cancelFile() {
    fileAnswers_.push_back(FileDialogAnswer{false, QString()});
}

TModalResult ScriptedDialogHost::showMessage(const MessageRequest& request) {
    messages_.push_back(request);
    if (!messageAnswers_.empty()) {
        const TModalResult result = messageAnswers_.front();
        messageAnswers_.pop_front();
        return result;
    }
    if (messageFallback) {
        return messageFallback(request);
    }
    // ADD_FAILURE does not end the test, so the caller still needs a result to go on with.
    ADD_FAILURE() << "unscripted message dialog: " << request.text.toStdString();
    return TModalResult::mrNone;
}

FileDialogAnswer ScriptedDialogHost::showFileDialog(const FileDialogRequest& request) {
    fileDialogs_.push_back(request);
    if (!fileAnswers_.empty()) {
        const FileDialogAnswer answer = fileAnswers_.front();
        fileAnswers_.pop_front();
        return answer;
    }
    if (fileFallback) {
        return fileFallback(request);
    }
    ADD_FAILURE() << "unscripted file dialog: " << request.title.toStdString();
    return FileDialogAnswer{};
}
