#pragma once

#include <QString>
#include <QStringList>

// Every modal dialog of the program goes through one DialogHost: the real one
// shows Qt dialogs, a test installs one that answers from a script.

enum class TMsgDlgType { mtError, mtInformation, mtConfirmation };

enum class TMsgDlgBtn { mbOK, mbYes, mbNo, mbCancel };

// The result of a message dialog names the button chosen; mrNone when the
// dialog was closed without one.
enum class TModalResult { mrNone, mrOk, mrYes, mrNo, mrCancel };

// What Esc and the frame's close button do on a message dialog: take its
// escape button (Cancel, else No, else OK), or close it with no answer, for a
// question that no reflex key may decide.
enum class TEscape { escapeButton, answersNothing };

struct MessageRequest {
    TMsgDlgType kind = TMsgDlgType::mtError;
    QString title;
    QString text;
    QList<TMsgDlgBtn> buttons;
    TEscape escape = TEscape::escapeButton;
};

enum class FileDialogKind { Open, OpenPicture };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString title;     // empty: the system's default title
    QString filter;    // "name|patterns|name|patterns", patterns joined by ';'
    QString fileName;  // the name the dialog opens with
};

// The author's answer to a file dialog: confirmed with a file name, or cancelled.
struct FileDialogAnswer {
    bool confirmed = false;
    QString fileName;
};

class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual TModalResult showMessage(const MessageRequest& request) = 0;
    virtual FileDialogAnswer showFileDialog(const FileDialogRequest& request) = 0;
};
