#pragma once

#include "platform/dialoghost.h"

// The dialogs the author sees: Qt message boxes and Qt's own (not the
// desktop's) file dialog, so that every dialog looks and behaves the same on
// every desktop.
class QtDialogHost : public DialogHost {
public:
    TModalResult showMessage(const MessageRequest& request) override;
    FileDialogAnswer showFileDialog(const FileDialogRequest& request) override;
};
