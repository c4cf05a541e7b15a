#pragma once

#include "platform/dialoghost.h"

#include <QObject>
#include <QString>

class TForm;

// A modal file-open dialog. Its file name persists across uses: after a
// confirmation it is the chosen file's full path, after a cancel it stays as
// it was. The file and its folder need not exist; no extension is added.
class TOpenDialog : public QObject {
    Q_OBJECT
public:
    explicit TOpenDialog(TForm* owner);

    void SetTitle(const QString& title) { title_ = title; }
    // Entries as "name|patterns|name|patterns", patterns joined by ';'.
    QString Filter() const { return filter_; }
    void SetFilter(const QString& filter) { filter_ = filter; }
    QString FileName() const { return fileName_; }
    void SetFileName(const QString& fileName) { fileName_ = fileName; }

    // Shows the dialog; true when the author confirmed a file.
    bool Execute();

protected:
    TOpenDialog(TForm* owner, FileDialogKind kind);

private:
    TForm* owner_;
    FileDialogKind kind_;
    QString title_;
    QString filter_;
    QString fileName_;
};

// A file-open dialog for pictures, with a preview of the selected one; its
// filter lists the picture kinds the program knows.
class TOpenPictureDialog : public TOpenDialog {
    Q_OBJECT
public:
    explicit TOpenPictureDialog(TForm* owner);
};
