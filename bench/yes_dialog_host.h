#pragma once

#include "platform/dialoghost.h"

#include <utility>

// Answers Yes to every message and confirms every file dialog with one file:
// an author who always makes another question.
class YesDialogHost : public DialogHost {
public:
    explicit YesDialogHost(QString fileName) : fileName_(std::move(fileName)) {}

    TModalResult showMessage(const MessageRequest& /*request*/) override {
        return TModalResult::mrYes;
    }
    FileDialogAnswer showFileDialog(const FileDialogRequest& /*request*/) override {
        return {true, fileName_};
    }

private:
    QString fileName_;
};
