#include "platform/picturepreview.h"

#include "support/file_bytes.h"

#include <QDataStream>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <thread>

// Sizes in failure messages as "40x30".
void PrintTo(const QSize& size, std::ostream* out) { *out << size.width() << 'x' << size.height(); }

namespace {

using namespace std::chrono_literals;

const QString noPreview = QStringLiteral("No preview");
constexpr int waitMs = 60000;  // a large picture under the sanitizers

// Pictures of a few sizes, a pipe and a file that holds no picture, in a
// folder of their own.
class PictureFolder : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe()).constData(), 0600), 0);
        filebytes::writeBytes(path(QStringLiteral("words.bmp")), "no picture here\n");
    }

    QString path(const QString& name) const { return dir_.filePath(name); }
    QString pipe() const { return path(QStringLiteral("pipe.bmp")); }

    // A picture of one colour, saved once per test.
    QString picture(int width, int height, Qt::GlobalColor colour = Qt::red) const {
        const QString name = path(QStringLiteral("%1x%2.bmp").arg(width).arg(height));
        if (!QFile::exists(name)) {
            QImage image(width, height, QImage::Format_RGB32);
            image.fill(colour);
            EXPECT_TRUE(image.save(name));
        }
        return name;
    }
    QString largePicture() const { return picture(4000, 3000, Qt::blue); }

private:
    QTemporaryDir dir_;
};

// Opens a pipe for writing once a reader holds it, a while after it starts:
// a reader that blocked in open() is let go, and the test learns that it
// blocked. The writer's open never blocks.
class PipeWatchdog {
public:
    PipeWatchdog(const QString& pipe, std::chrono::milliseconds grace)
        : thread_([this, name = QFile::encodeName(pipe), grace] { watch(name, grace); }) {}
    ~PipeWatchdog() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        woken_.notify_all();
        thread_.join();
    }
    bool unblockedAReader() const { return unblocked_; }

private:
    void watch(const QByteArray& name, std::chrono::milliseconds grace) {
        std::unique_lock lock(mutex_);
        if (woken_.wait_for(lock, grace, [this] { return done_; })) {
            return;
        }
        while (!done_) {
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                unblocked_ = true;
                ::close(fd);
                return;
            }
            woken_.wait_for(lock, 20ms, [this] { return done_; });
        }
    }

    std::mutex mutex_;
    std::condition_variable woken_;
    bool done_ = false;
    bool unblocked_ = false;
    std::thread thread_;
};

class PicturePreviewTest : public PictureFolder {
protected:
    void SetUp() override {
        PictureFolder::SetUp();
        preview.setFixedSize(180, 180);
        preview.setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    }
    bool showsNoPreview() const { return preview.pixmap().isNull() && preview.text() == noPreview; }
    bool waitForDecoding() {
        return QTest::qWaitFor([this] { return !preview.isDecoding(); }, waitMs);
    }

    PicturePreview preview;
};

// Names that can show nothing, and that are answered without opening them.
struct NothingToShow {
    const char* what;
    std::function<QString(const PictureFolder&)> name;
};

class PreviewOfNothing : public PicturePreviewTest,
                         public ::testing::WithParamInterface<NothingToShow> {
public:
    QString nameIn(const PictureFolder& folder) const { return GetParam().name(folder); }
};

TEST_P(PreviewOfNothing, ShowsNoPreviewAtOnceWithoutOpeningIt) {
    const PipeWatchdog watchdog(pipe(), 2s);
    preview.showPicture(picture(300, 200));
    ASSERT_TRUE(waitForDecoding());
    ASSERT_FALSE(preview.pixmap().isNull());

    preview.showPicture(nameIn(*this));
    EXPECT_TRUE(showsNoPreview()) << "the old picture stays, or nothing says why it is gone";
    EXPECT_FALSE(preview.isDecoding()) << "it was opened for decoding";
    EXPECT_FALSE(watchdog.unblockedAReader()) << "the preview blocked opening a pipe";
}

INSTANTIATE_TEST_SUITE_P(
    Names, PreviewOfNothing,
    ::testing::Values(
        NothingToShow{"pipe", [](const PictureFolder& f) { return f.pipe(); }},
        NothingToShow{"device", [](const PictureFolder&) { return QStringLiteral("/dev/zero"); }},
        NothingToShow{"folder", [](const PictureFolder& f) { return f.path(QStringLiteral(".")); }},
        NothingToShow{"missing",
                      [](const PictureFolder& f) { return f.path(QStringLiteral("gone.bmp")); }},
        NothingToShow{"empty", [](const PictureFolder&) { return QString(); }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(PictureFolder, DecodingAPipeThatTookAPicturesPlaceNeitherBlocksNorShows) {
    const PipeWatchdog watchdog(pipe(), 2s);
    EXPECT_TRUE(decodePicture(pipe(), QSize(100, 100)).isNull());
    EXPECT_FALSE(watchdog.unblockedAReader()) << "decoding blocked opening a pipe";
}

TEST_F(PictureFolder, AFileWithoutAPictureDecodesToNothing) {
    EXPECT_TRUE(decodePicture(path(QStringLiteral("words.bmp")), QSize(100, 100)).isNull());
    EXPECT_TRUE(decodePicture(QStringLiteral("/dev/zero"), QSize(100, 100)).isNull());
}

TEST_F(PicturePreviewTest, AFileWithoutAPictureShowsNoPreviewOnceRead) {
    preview.showPicture(picture(40, 30));
    preview.showPicture(path(QStringLiteral("words.bmp")));
    EXPECT_TRUE(preview.pixmap().isNull());
    ASSERT_TRUE(waitForDecoding());
    EXPECT_TRUE(showsNoPreview());
}

TEST_F(PicturePreviewTest, TheEventLoopKeepsTurningWhileALargePictureDecodes) {
    const QString large = largePicture();
    int ticksBeforeThePicture = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (preview.pixmap().isNull()) {
            ++ticksBeforeThePicture;
        }
    });
    ticker.start(1);

    preview.showPicture(large);
    EXPECT_TRUE(preview.pixmap().isNull()) << "the picture was decoded before showPicture returned";
    EXPECT_TRUE(preview.isDecoding());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !preview.pixmap().isNull(); }, waitMs));
    EXPECT_GT(ticksBeforeThePicture, 0);
    EXPECT_EQ(preview.pixmap().deviceIndependentSize().toSize(),
              QSize(4000, 3000).scaled(preview.contentsRect().size(), Qt::KeepAspectRatio));
}

// Selections made one after another before the first picture is decoded:
// the pane ends showing the last one, whatever the decodings still running.
struct SelectionRun {
    const char* what;
    std::vector<QSize> pictures;  // an empty size: a name that shows nothing
    QSize shown;                  // empty: "No preview"
};

class PreviewFollowsTheLastSelection : public PicturePreviewTest,
                                       public ::testing::WithParamInterface<SelectionRun> {};

TEST_P(PreviewFollowsTheLastSelection, AndDropsEveryOther) {
    for (const QSize& size : GetParam().pictures) {
        preview.showPicture(size.isEmpty() ? pipe() : picture(size.width(), size.height()));
    }
    ASSERT_TRUE(waitForDecoding());
    QCoreApplication::processEvents();
    if (GetParam().shown.isEmpty()) {
        EXPECT_TRUE(showsNoPreview());
    } else {
        EXPECT_EQ(preview.pixmap().size(), GetParam().shown);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PreviewFollowsTheLastSelection,
    ::testing::Values(SelectionRun{"largeThenNothing", {{4000, 3000}, {}}, {}},
                      SelectionRun{"largeThenSmall", {{4000, 3000}, {40, 30}}, {40, 30}},
                      SelectionRun{
                          "largeTwiceThenSmall", {{4000, 3000}, {3000, 4000}, {40, 30}}, {40, 30}},
                      SelectionRun{"smallThenLargeThenNothing", {{40, 30}, {3000, 4000}, {}}, {}},
                      SelectionRun{"sameTwice", {{40, 30}, {40, 30}}, {40, 30}}),
    [](const auto& info) { return std::string(info.param.what); });

// A small picture at its own size, never enlarged; a large one scaled down to
// fit, keeping its shape, with as many device pixels as the screen has.
struct FitCase {
    QSize picture;
    qreal ratio;
    QSize pixels;
    qreal pixelRatio;
};

class DecodedSize : public PictureFolder, public ::testing::WithParamInterface<FitCase> {};

TEST_P(DecodedSize, FitsTheBoxWithoutEnlarging) {
    const FitCase& c = GetParam();
    const QImage image =
        decodePicture(picture(c.picture.width(), c.picture.height()), QSize(178, 178), c.ratio);
    EXPECT_EQ(image.size(), c.pixels);
    EXPECT_EQ(image.devicePixelRatio(), c.pixelRatio);
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::red));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DecodedSize,
    ::testing::Values(FitCase{{40, 30}, 1, {40, 30}, 1}, FitCase{{178, 178}, 1, {178, 178}, 1},
                      FitCase{{300, 200}, 1, {178, 118}, 1}, FitCase{{100, 400}, 1, {44, 178}, 1},
                      FitCase{{40, 30}, 2, {40, 30}, 1}, FitCase{{300, 200}, 2, {356, 237}, 2}));

// A decoding asks before every read of the file whether its picture is still
// wanted, and stops at the first no.
TEST_F(PictureFolder, ADecodingNoLongerWantedStopsAtItsNextRead) {
    const QString file = picture(2000, 1500);
    int askedToTheEnd = 0;
    const DecodedPicture whole =
        decodePreview(file, QSize(178, 178), 1, [&] { return ++askedToTheEnd > 0; });
    EXPECT_FALSE(whole.image.isNull());
    EXPECT_GE(askedToTheEnd, 20) << "the file is not read in steps";

    int asked = 0;
    const DecodedPicture stopped =
        decodePreview(file, QSize(178, 178), 1, [&] { return ++asked <= 3; });
    EXPECT_TRUE(stopped.image.isNull()) << "a stopped decoding shows a part of a picture";
    EXPECT_FALSE(stopped.tooLarge);
    EXPECT_LT(asked * 10, askedToTheEnd) << "it read on after it was no longer wanted";
}

// A bitmap, which Qt decodes only whole, of 108 MB: beyond Qt's default
// allocation limit, within what a preview may take.
TEST_F(PictureFolder, ALargeBitmapIsPreviewed) {
    const QString file = path(QStringLiteral("6000x6000-24bit.bmp"));
    QImage image(6000, 6000, QImage::Format_RGB888);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(file));
    image = QImage();
    PicturePreview preview;  // as the dialog makes it, before any decoding
    const QImage decoded = decodePicture(file, QSize(178, 178));
    EXPECT_EQ(decoded.size(), QSize(178, 178));
    EXPECT_EQ(decoded.pixelColor(89, 89), QColor(Qt::red));
}

// The header of a 24-bit bitmap of the given size, without its pixels.
QByteArray bitmapHeader(qint32 width, qint32 height) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 pixelBytes = 3u * static_cast<quint32>(width) * static_cast<quint32>(height);
    out << quint8('B') << quint8('M') << quint32(54 + pixelBytes) << quint32(0) << quint32(54);
    out << quint32(40) << width << height << quint16(1) << quint16(24) << quint32(0) << pixelBytes
        << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    return bytes;
}

// A picture whose header says it is larger than a preview can take (here a
// bitmap, decoded only whole, of 256 million pixels) is not decoded, and the
// pane says why.
TEST_F(PicturePreviewTest, APictureTooLargeToPreviewSaysSo) {
    const QString file = path(QStringLiteral("huge.bmp"));
    // Qt reads bitmaps up to 16384 pixels a side.
    filebytes::writeBytes(file, bitmapHeader(16000, 16000) + QByteArray(4096, '\x7f'));

    EXPECT_TRUE(decodePreview(file, QSize(178, 178), 1, [] { return true; }).tooLarge);
    preview.showPicture(file);
    ASSERT_TRUE(waitForDecoding());
    EXPECT_TRUE(preview.pixmap().isNull());
    EXPECT_EQ(preview.text(), QStringLiteral("Too large to preview"));

    preview.showPicture(picture(40, 30));
    ASSERT_TRUE(waitForDecoding());
    EXPECT_EQ(preview.pixmap().size(), QSize(40, 30));
    EXPECT_TRUE(preview.text().isEmpty());
}

}  // namespace
