#pragma once

#include "platform/dialoghost.h"

#include <QFileDialog>

class PicturePreview;

// A dialog filter "name|patterns|..." as Qt name filters "name (p1 p2)".
struct FileFilterEntry {
    QString name;      // as the author sees it, e.g. "All (*.bmp;*.ico)"
    QString qtFilter;  // as Qt parses it, e.g. "All (*.bmp *.ico)"
};
QList<FileFilterEntry> parseFileFilter(const QString& filter);

// Qt's own file dialog (not the desktop's), working as an open dialog: a
// typed name with wildcards filters the list instead of being taken. For a
// picture the chosen file must be there and be a regular file, and a pane
// beside the list shows the selected picture. It opens wide enough to show
// its path, its filter entries and its columns whole.
class OpenFileDialog : public QFileDialog {
    Q_OBJECT

public:
    explicit OpenFileDialog(const FileDialogRequest& request);

protected:
    void accept() override;
    void showEvent(QShowEvent* event) override;

private:
    void setFilterEntries(const QString& filter);
    void addPreview();
    void previewSelection();
    bool filterByTypedPatterns();
    bool refuseMissingPicture();
    void widenToContent();

    FileDialogKind kind_;
    QStringList patterns_;  // of every filter entry
    PicturePreview* preview_ = nullptr;
    bool widened_ = false;
};
