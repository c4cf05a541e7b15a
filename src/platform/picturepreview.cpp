#include "picturepreview.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QtConcurrent/QtConcurrentRun>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens path for reading only when it is a regular file. O_NONBLOCK keeps
// the open from waiting for a writer should a pipe have taken the file's
// place since it was checked; fstat then tells what was opened.
bool openRegularFile(const QString& path, QFile& file) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool fitsIn(QSize size, QSize box) {
    return size.width() <= box.width() && size.height() <= box.height();
}

// The size of a picture of the given size scaled down to fill box at most,
// in device pixels.
QSize fittedSize(QSize size, QSize box, qreal ratio) {
    return size.scaled(box * ratio, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

}  // namespace

bool isRegularFile(const QString& path) {
    // QFileInfo asks stat(), which never opens the file.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QImage decodePicture(const QString& path, QSize box, qreal ratio) {
    QFile file;
    if (!openRegularFile(path, file)) {
        return {};
    }
    QImageReader reader(&file);
    const QSize size = reader.size();
    const bool scaledWhileReading = size.isValid() && !fitsIn(size, box);
    if (scaledWhileReading) {
        // Formats that can scale while decoding do; for the others the
        // reader scales the whole picture afterwards, still on this thread.
        reader.setScaledSize(fittedSize(size, box, ratio));
    }
    QImage image = reader.read();
    bool scaled = scaledWhileReading;
    if (!scaled && !image.isNull() && !fitsIn(image.size(), box)) {
        // A format that did not tell its size beforehand.
        image = image.scaled(fittedSize(image.size(), box, ratio), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
        scaled = true;
    }
    if (scaled) {
        image.setDevicePixelRatio(ratio);
    }
    return image;
}

PicturePreview::PicturePreview(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    showNoPreview();
    connect(&watcher_, &QFutureWatcher<QImage>::finished, this, &PicturePreview::decodingFinished);
}

void PicturePreview::showPicture(const QString& path) {
    if (path == wanted_ && (isDecoding() || !pixmap().isNull())) {
        return;
    }
    wanted_ = path;
    if (!isRegularFile(path)) {
        waiting_.clear();
        showNoPreview();
        return;
    }
    // Blank until the picture is decoded, or found to be none.
    setPixmap({});
    setText(QString());
    if (!decoding_) {
        startDecoding(path);
    } else if (path != decoded_) {
        waiting_ = path;
    } else {
        waiting_.clear();  // the decoding running is the one wanted again
    }
}

void PicturePreview::showNoPreview() {
    setPixmap({});
    setText(QStringLiteral("No preview"));
}

void PicturePreview::startDecoding(const QString& path) {
    decoded_ = path;
    decoding_ = true;
    const QSize box = contentsRect().size();
    const qreal ratio = devicePixelRatioF();
    watcher_.setFuture(
        QtConcurrent::run([path, box, ratio] { return decodePicture(path, box, ratio); }));
}

void PicturePreview::decodingFinished() {
    decoding_ = false;
    const QImage image = watcher_.result();
    if (decoded_ == wanted_ && image.isNull()) {
        showNoPreview();
    } else if (decoded_ == wanted_) {
        // A pixmap belongs to the GUI thread: made here, from the worker's image.
        setPixmap(QPixmap::fromImage(image));
    }
    if (!waiting_.isEmpty()) {
        const QString next = waiting_;
        waiting_.clear();
        startDecoding(next);
    }
}
