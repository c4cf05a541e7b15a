#include "support/scripted_dialog_host.h"

#include <gtest/gtest.h>

void ScriptedDialogHost::answerMessage(TModalResult result) {
    answers_.emplace_back(result);
}

void ScriptedDialogHost::answerFile(const QString& fileName) {
    answers_.emplace_back(FileDialogAnswer{true, fileName});
}

void ScriptedDialogHost::cancelFile() {
    answers_.emplace_back(FileDialogAnswer{false, QString()});
}

TModalResult ScriptedDialogHost::showMessage(const MessageRequest& request) {
    messages_.push_back(request);
    if (!answers_.empty() && std::holds_alternative<TModalResult>(answers_.front())) {
        const TModalResult result = std::get<TModalResult>(answers_.front());
        answers_.pop_front();
        return result;
    }
    if (messageFallback) {
        return messageFallback(request);
    }
    ADD_FAILURE() << "unscripted message dialog: " << request.text.toStdString();
    return TModalResult::mrNone;
}

FileDialogAnswer ScriptedDialogHost::showFileDialog(const FileDialogRequest& request) {
    fileDialogs_.push_back(request);
    if (!answers_.empty() && std::holds_alternative<FileDialogAnswer>(answers_.front())) {
        const FileDialogAnswer answer = std::get<FileDialogAnswer>(answers_.front());
        answers_.pop_front();
        return answer;
    }
    if (fileFallback) {
        return fileFallback(request);
    }
    ADD_FAILURE() << "unscripted file dialog: " << request.title.toStdString();
    return FileDialogAnswer{};
}
