#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QLabel>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// Whether path names a regular file (a link is followed), found out without
// opening it: a pipe or a device is never touched.
bool isRegularFile(const QString& path);

// A picture decoded for the preview: the image, null when there is none to
// show, and whether that is because the picture is too large to preview.
struct DecodedPicture {
    QImage image;
    bool tooLarge = false;
};

// The picture in the regular file at path, at its own size when it fits in
// box, else scaled down to fit, keeping its shape, with ratio device pixels
// to a pixel of box. Formats that can decode at the smaller size do so; the
// others are decoded whole up to a size that the memory of a preview allows,
// and above it (as told by the file's header) the picture is too large. The
// file is opened so that a pipe put in its place cannot block. The decoding
// asks wanted before each read of the file and stops as soon as it says no,
// with a null image. Safe on any thread.
DecodedPicture decodePreview(const QString& path, QSize box, qreal ratio,
                             const std::function<bool()>& wanted);

// The image of decodePreview, decoded to the end.
QImage decodePicture(const QString& path, QSize box, qreal ratio = 1.0);

// The pane of the picture dialog that shows the selected picture. Decoding
// runs on worker threads. When the selection moves on, the decoding of the
// picture no longer wanted is told to stop, and the newly selected picture
// starts decoding at once beside it; at most one such stale decoding runs,
// and a selection that comes while one does waits only for it to stop. So
// the pane shows the last selection as soon as its own picture is decoded,
// however large the pictures passed on the way.
class PicturePreview : public QLabel {
    Q_OBJECT

public:
    explicit PicturePreview(QWidget* parent = nullptr);
    ~PicturePreview() override;

    // Shows the picture at path, or "No preview" when there is none to show.
    // Returns at once; the picture follows when it is decoded.
    void showPicture(const QString& path);
    // Whether a picture is still being decoded for the pane, until the pane
    // has taken the result.
    bool isDecoding() const {
        return (current_.running && *current_.wanted) || !waiting_.isEmpty();
    }

private:
    // One decoding on a worker thread, and whether it is still wanted.
    struct Decoding {
        QString path;
        std::shared_ptr<std::atomic<bool>> wanted;
        QFutureWatcher<DecodedPicture> watcher;
        bool running = false;
    };

    void showNoPreview(const QString& why);
    void startWaiting();
    void currentFinished();
    void staleFinished();

    QString wanted_;   // the picture the pane should show
    QString waiting_;  // to decode once a decoding slot is free
    Decoding current_;
    Decoding stale_;  // one no longer wanted, told to stop
};
