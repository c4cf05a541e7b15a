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

// A dialog filter "name|patterns|..." as Qt name filters "name (p1 p2)".
struct FileFilterEntry {
    QString name;      // as the author sees it, e.g. "All (*.bmp;*.ico)"
    QString qtFilter;  // as Qt parses it, e.g. "All (*.bmp *.ico)"
};
QList<FileFilterEntry> parseFileFilter(const QString& filter);
