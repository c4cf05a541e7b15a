#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QLabel>
#include <QSize>
#include <QString>

// Whether path names a regular file (a link is followed), found out without
// opening it: a pipe or a device is never touched.
bool isRegularFile(const QString& path);

// The picture in the regular file at path, at its own size when it fits in
// box, else scaled down to fit, keeping its shape, with ratio device pixels
// to a pixel of box; a null image when the file is no regular file or holds
// no picture Qt can read. The file is opened so that a pipe put in its place
// cannot block; safe on any thread.
QImage decodePicture(const QString& path, QSize box, qreal ratio = 1.0);

// The pane of the picture dialog that shows the selected picture. Decoding
// runs on a worker thread, one picture at a time; a picture whose selection
// has moved on is dropped, so the dialog answers the keys however large the
// pictures are.
class PicturePreview : public QLabel {
    Q_OBJECT

public:
    explicit PicturePreview(QWidget* parent = nullptr);

    // Shows the picture at path, or "No preview" when there is none to show.
    // Returns at once; the picture follows when it is decoded.
    void showPicture(const QString& path);
    // Whether a picture is still being decoded for the pane, until the pane
    // has taken the result.
    bool isDecoding() const { return decoding_; }

private:
    void showNoPreview();
    void startDecoding(const QString& path);
    void decodingFinished();

    QString wanted_;   // the picture the pane should show
    QString decoded_;  // the one being decoded
    QString waiting_;  // the one to decode once the current decoding ends
    bool decoding_ = false;
    QFutureWatcher<QImage> watcher_;
};
