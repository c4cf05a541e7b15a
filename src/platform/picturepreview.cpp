#include "picturepreview.h"

#include "questionfile/disk.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QtConcurrent/QtConcurrentRun>

#include <QIODevice>

#include <fcntl.h>
#include <utility>

namespace {

// Opens path for reading only when it is a regular file, so that a pipe that
// took the file's place since it was listed never holds the decoding.
bool openRegularFile(const QString& path, QFile& file) {
    questionfile::disk::Descriptor fd = questionfile::disk::openRegular(path, O_RDONLY);
    if (!fd.valid() || !file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        return false;
    }
    fd.release();  // the file closes it now
    return true;
}

// A picture no larger than this is decoded whole where its format cannot
// decode it scaled (a bitmap): 64 million pixels, 256 MB at four bytes a
// pixel, the memory a preview may take for a moment. Qt's own allocation
// limit is raised to match.
constexpr qint64 wholeDecodeLimit = 64LL * 1000 * 1000;
constexpr int allocationLimitMegabytes = 288;
// Where the format decodes at the preview's size, its time still grows with
// the picture's pixels: beyond a thousand million, too large.
constexpr qint64 scaledDecodeLimit = 1000LL * 1000 * 1000;

const QString noPreview = QStringLiteral("No preview");
const QString tooLarge = QStringLiteral("Too large to preview");

// The file as the decoder reads it, asking before every read whether the
// picture is still wanted: a decoding that is not fails at its next read,
// whatever the format.
class WantedReads : public QIODevice {
public:
    WantedReads(QIODevice& file, const std::function<bool()>& wanted)
        : file_(file), wanted_(wanted) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return file_.isSequential(); }
    qint64 size() const override { return file_.size(); }
    bool seek(qint64 position) override {
        return QIODevice::seek(position) && file_.seek(position);
    }

protected:
    qint64 readData(char* data, qint64 most) override {
        return wanted_() ? file_.read(data, most) : -1;
    }
    qint64 writeData(const char* /*data*/, qint64 /*length*/) override { return -1; }

private:
    QIODevice& file_;
    const std::function<bool()>& wanted_;
};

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

DecodedPicture decodePreview(const QString& path, QSize box, qreal ratio,
                             const std::function<bool()>& wanted) {
    QFile file;
    if (!openRegularFile(path, file)) {
        return {};
    }
    WantedReads device(file, wanted);
    QImageReader reader(&device);
    const QSize size = reader.size();
    const bool scaledWhileReading = size.isValid() && !fitsIn(size, box);
    if (size.isValid()) {
        const qint64 pixels = qint64(size.width()) * size.height();
        const bool decodedWhole = !reader.supportsOption(QImageIOHandler::ScaledSize);
        if (pixels > (decodedWhole ? wholeDecodeLimit : scaledDecodeLimit)) {
            return {{}, true};
        }
    }
    if (scaledWhileReading) {
        // Formats that can scale while decoding do; for the others the
        // reader scales the whole picture afterwards, still on this thread.
        reader.setScaledSize(fittedSize(size, box, ratio));
    }
    QImage image = reader.read();
    if (!wanted()) {
        return {};  // stopped part way: whatever was read is no picture
    }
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
    return {image, false};
}

QImage decodePicture(const QString& path, QSize box, qreal ratio) {
    return decodePreview(path, box, ratio, [] { return true; }).image;
}

PicturePreview::PicturePreview(QWidget* parent) : QLabel(parent) {
    // Set before the first decoding starts, so every worker sees it.
    if (QImageReader::allocationLimit() < allocationLimitMegabytes) {
        QImageReader::setAllocationLimit(allocationLimitMegabytes);
    }
    setAlignment(Qt::AlignCenter);
    showNoPreview(noPreview);
    connect(&current_.watcher, &QFutureWatcher<DecodedPicture>::finished, this,
            &PicturePreview::currentFinished);
    connect(&stale_.watcher, &QFutureWatcher<DecodedPicture>::finished, this,
            &PicturePreview::staleFinished);
}

PicturePreview::~PicturePreview() {
    // The workers end at their next read; nothing waits for them here.
    for (Decoding* decoding : {&current_, &stale_}) {
        if (decoding->wanted) {
            *decoding->wanted = false;
        }
    }
}

void PicturePreview::showPicture(const QString& path) {
    const bool sameAsRunning = current_.running && path == current_.path && *current_.wanted;
    if (path == wanted_ && (sameAsRunning || !pixmap().isNull())) {
        return;
    }
    wanted_ = path;
    if (current_.running && !sameAsRunning) {
        *current_.wanted = false;  // it stops at its next read
    }
    if (!isRegularFile(path)) {
        waiting_.clear();
        showNoPreview(noPreview);
        return;
    }
    // Blank until the picture is decoded, or found to be none.
    setPixmap({});
    setText(QString());
    if (sameAsRunning) {
        waiting_.clear();  // the decoding running is the one wanted again
        return;
    }
    waiting_ = path;
    startWaiting();
}

void PicturePreview::showNoPreview(const QString& why) {
    setPixmap({});
    setText(why);
}

// Starts the picture waiting when a slot is free: the current one, once the
// decoding in it, no longer wanted, has moved to the stale one.
void PicturePreview::startWaiting() {
    if (waiting_.isEmpty()) {
        return;
    }
    if (current_.running) {
        if (stale_.running) {
            return;  // two stale decodings never run at once
        }
        stale_.path = std::exchange(current_.path, QString());
        stale_.wanted = std::move(current_.wanted);
        stale_.watcher.setFuture(current_.watcher.future());
        stale_.running = true;
        current_.running = false;
    }
    current_.path = std::exchange(waiting_, QString());
    current_.wanted = std::make_shared<std::atomic<bool>>(true);
    current_.running = true;
    const QSize box = contentsRect().size();
    const qreal ratio = devicePixelRatioF();
    current_.watcher.setFuture(
        QtConcurrent::run([path = current_.path, box, ratio, wanted = current_.wanted] {
            return decodePreview(path, box, ratio, [&wanted] { return wanted->load(); });
        }));
}

void PicturePreview::currentFinished() {
    current_.running = false;
    const DecodedPicture decoded = current_.watcher.result();
    if (*current_.wanted && current_.path == wanted_) {
        if (decoded.image.isNull()) {
            showNoPreview(decoded.tooLarge ? tooLarge : noPreview);
        } else {
            // A pixmap belongs to the GUI thread: made here, from the worker's image.
            setPixmap(QPixmap::fromImage(decoded.image));
        }
    }
    startWaiting();
}

void PicturePreview::staleFinished() {
    stale_.running = false;
    startWaiting();
}
