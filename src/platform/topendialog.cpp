/*
 * Fills a request from the stored title, filter and file name, has the form's dialog host show it,
 * and keeps a confirmed path for the next use.
 */
#include "topendialog.h"

#include "platform/tform.h"

#include <QFileInfo>

namespace {
const QString pictureFilter = QStringLiteral(
    "All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|"
    "Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");
}  // namespace

TOpenDialog::TOpenDialog(TForm* owner) : TOpenDialog(owner, FileDialogKind::Open) {}

TOpenDialog::TOpenDialog(TForm* owner, FileDialogKind kind)
    : QObject(owner), owner_(owner), kind_(kind) {}

bool TOpenDialog::Execute() {
    FileDialogRequest request;
    request.kind = kind_;
    request.title = title_;
    request.filter = filter_;
    request.fileName = fileName_;
    const FileDialogAnswer answer = owner_->Dialogs().showFileDialog(request);
    // A confirmed but empty name counts as a cancel, so fileName_ keeps its earlier value.
    if (!answer.confirmed || answer.fileName.isEmpty()) {
        return false;
    }
    // Resolved now, so a later change of the working directory cannot redirect a relative answer.
    fileName_ = QFileInfo(answer.fileName).absoluteFilePath();
    return true;
}

TOpenPictureDialog::TOpenPictureDialog(TForm* owner)
    : TOpenDialog(owner, FileDialogKind::OpenPicture) {
    SetFilter(pictureFilter);
}
