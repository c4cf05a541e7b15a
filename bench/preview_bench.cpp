// The picture dialog's preview: the longest stop of the GUI thread at a change
// of selection, over a folder of large (6000x4000) and small bitmaps, walked
// with the arrow keys as an author does. A stop is the handling of the key
// itself or any one turn of the event loop until the picture is shown,
// decoding and all. The floor is the same walk in the same dialog without its
// preview (the question-file dialog's kind, with the picture filter).
//
// And the wait for the next picture after passing a very large one
// (20000x20000, a PNG, which Qt decodes at the preview's size but reading
// every row): from the key that selects the small picture to its preview.
//
// Prints one line a figure: name, ratio to the floor, min/median/max, goal,
// PASS or MISS; exits non-zero on a MISS.
#include "platform/openfiledialog.h"
#include "platform/picturepreview.h"
#include "setup.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileSystemModel>
#include <QImage>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int rounds = 7;
constexpr double goalMs = 16.0;
constexpr double nextPictureGoalMs = 100.0;
// How long the very large picture stays selected as the author passes it.
constexpr int passingMs = 30;
const QString pictureFilter =
    QStringLiteral("All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp");
const QString passingFilter = QStringLiteral("Pictures (*.png;*.bmp)|*.png;*.bmp");

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Large photos between small pictures, in the order the list shows them.
QStringList makePictures(const QTemporaryDir& dir) {
    struct Picture {
        const char* name;
        QSize size;
    };
    const Picture pictures[] = {{"a-photo.bmp", {6000, 4000}}, {"b-icon.bmp", {32, 32}},
                                {"c-photo.bmp", {6000, 4000}}, {"d-small.bmp", {300, 200}},
                                {"e-photo.bmp", {4000, 6000}}, {"f-tiny.bmp", {16, 16}}};
    QStringList paths;
    for (const Picture& picture : pictures) {
        QImage image(picture.size, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 160));
        paths.append(dir.filePath(QString::fromLatin1(picture.name)));
        if (!image.save(paths.back())) {
            std::fprintf(stderr, "cannot save %s\n", qPrintable(paths.back()));
            std::exit(2);
        }
    }
    return paths;
}

// A very large picture, then a small one after it in the list.
QStringList makePassedPictures(const QTemporaryDir& dir) {
    const QStringList paths = {dir.filePath(QStringLiteral("a-huge.png")),
                               dir.filePath(QStringLiteral("b-small.bmp"))};
    // Colour: Qt refuses a grey or indexed PNG this large outright, as it
    // decodes those whole. 1.2 GB while it is made.
    QImage huge(20000, 20000, QImage::Format_RGB888);
    huge.fill(QColor(160, 90, 40));
    QImage small(300, 200, QImage::Format_RGB32);
    small.fill(QColor(40, 90, 160));
    if (!huge.save(paths[0]) || !small.save(paths[1])) {
        std::fprintf(stderr, "cannot save the passed pictures\n");
        std::exit(2);
    }
    return paths;
}

// A dialog shown on the folder, its list focused on the first picture.
class WalkedDialog {
public:
    WalkedDialog(FileDialogKind kind, const QStringList& pictures,
                 const QString& filter = pictureFilter)
        : dialog_({kind, QString(), filter, pictures.first()}), pictures_(pictures) {
        dialog_.setViewMode(QFileDialog::Detail);
        // Two dialogs at once: neither may block the other's keys.
        dialog_.setWindowModality(Qt::NonModal);
        dialog_.show();
        if (!QTest::qWaitForWindowExposed(&dialog_)) {
            std::exit(2);
        }
        QApplication::setActiveWindow(&dialog_);
        view_ = dialog_.findChild<QTreeView*>(QStringLiteral("treeView"));
        model_ = dialog_.findChild<QFileSystemModel*>();
        preview_ = dialog_.findChild<PicturePreview*>();
        const bool listed = QTest::qWaitFor(
            [this] {
                return std::all_of(pictures_.begin(), pictures_.end(), [this](const QString& p) {
                    return !view_->visualRect(model_->index(p)).isEmpty();
                });
            },
            30000);
        if (!view_ || !model_ || !listed) {
            std::fprintf(stderr, "the dialog does not list the pictures\n");
            std::exit(2);
        }
        activate();
        view_->setCurrentIndex(model_->index(pictures_.first()));
        settle();
    }

    // The longest stop of one walk down the list and back up.
    double walk() {
        activate();
        double longest = 0;
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
            for (qsizetype step = 1; step < pictures_.size(); ++step) {
                const QModelIndex before = view_->currentIndex();
                const Clock::time_point pressed = Clock::now();
                QTest::keyClick(dialog_.windowHandle(), key);
                longest = std::max({longest, millisecondsSince(pressed), settle()});
                checkMoved(before);
            }
        }
        return longest;
    }

    // Up onto the very large picture, a moment there, then Down to the small
    // one after it: the milliseconds from that key to the small one's
    // preview.
    double passTheLargeOne() {
        activate();
        QTest::keyClick(dialog_.windowHandle(), Qt::Key_Up);
        if (view_->currentIndex() != model_->index(pictures_.first())) {
            std::fprintf(stderr, "the selection did not reach the large picture\n");
            std::exit(2);
        }
        QTest::qWait(passingMs);
        const Clock::time_point pressed = Clock::now();
        QTest::keyClick(dialog_.windowHandle(), Qt::Key_Down);
        // Turned without sleeping, so that the moment it is shown is seen.
        bool shown = false;
        while (!shown && millisecondsSince(pressed) < 60000) {
            QCoreApplication::processEvents();
            shown = !preview_->isDecoding() && !preview_->pixmap().isNull();
        }
        const double waited = millisecondsSince(pressed);
        if (!shown || view_->currentIndex() != model_->index(pictures_.back())) {
            std::fprintf(stderr, "the small picture was not shown\n");
            std::exit(2);
        }
        QTest::qWait(passingMs);  // what is left of the large one's decoding
        return waited;
    }

private:
    void activate() {
        QApplication::setActiveWindow(&dialog_);
        dialog_.activateWindow();
        view_->setFocus();
        if (!QTest::qWaitForWindowActive(&dialog_) ||
            !QTest::qWaitFor([this] { return view_->hasFocus(); })) {
            std::fprintf(stderr, "the dialog's list takes no keys\n");
            std::exit(2);
        }
    }

    // A walk that does not move, or a preview that shows nothing, measures
    // nothing.
    void checkMoved(const QModelIndex& before) const {
        const bool moved = view_->currentIndex() != before;
        if (!moved || (preview_ && preview_->pixmap().isNull())) {
            std::fprintf(stderr, "the selection did not move, or the preview shows nothing\n");
            std::exit(2);
        }
    }

    // Turns the event loop until the preview has shown its picture; the
    // longest turn.
    double settle() {
        double longest = 0;
        const Clock::time_point start = Clock::now();
        do {
            const Clock::time_point turn = Clock::now();
            QCoreApplication::processEvents();
            longest = std::max(longest, millisecondsSince(turn));
        } while (preview_ && preview_->isDecoding() && millisecondsSince(start) < 30000);
        const Clock::time_point turn = Clock::now();
        QCoreApplication::processEvents();
        return std::max(longest, millisecondsSince(turn));
    }

    OpenFileDialog dialog_;
    QStringList pictures_;
    QTreeView* view_ = nullptr;
    QFileSystemModel* model_ = nullptr;
    PicturePreview* preview_ = nullptr;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const bench::GuiSetup setup(argc, argv);
    const QTemporaryDir dir;
    if (!dir.isValid()) {
        return 2;
    }
    const QStringList pictures = makePictures(dir);
    WalkedDialog withPreview(FileDialogKind::OpenPicture, pictures);
    WalkedDialog floor(FileDialogKind::Open, pictures);
    std::vector<double> stops;
    std::vector<double> floorStops;
    for (int round = 0; round < rounds; ++round) {
        stops.push_back(withPreview.walk());
        floorStops.push_back(floor.walk());
    }
    std::vector<double> nextPictureSeconds;
    {
        const QTemporaryDir passedDir;
        const QStringList passed = makePassedPictures(passedDir);
        WalkedDialog passing(FileDialogKind::OpenPicture, passed, passingFilter);
        for (int round = 0; round < rounds; ++round) {
            nextPictureSeconds.push_back(passing.passTheLargeOne() / 1000);
        }
    }
    // The stops are in milliseconds, the table's texts take seconds.
    std::vector<double> stopSeconds;
    for (double stop : stops) {
        stopSeconds.push_back(stop / 1000);
    }
    const bench::Spread spread = bench::spreadOf(stopSeconds);
    const double floorSeconds = median(floorStops) / 1000;
    bench::FigureTable table("The picture preview, " + std::to_string(rounds) + " rounds of " +
                             std::to_string(2 * (pictures.size() - 1)) + " selection changes");
    table.add("preview: longest stop of the GUI thread at a change of selection",
              bench::ratioText(spread.median / floorSeconds),
              bench::millisecondsText(spread) + " against " +
                  bench::millisecondsText(floorSeconds) + " without a preview",
              "<= " + bench::millisecondsText(goalMs / 1000), spread.median * 1000 <= goalMs);
    const bench::Spread next = bench::spreadOf(nextPictureSeconds);
    table.add("preview: the next picture after passing a 20000x20000 PNG, from its key", "-",
              bench::millisecondsText(next),
              "<= " + bench::millisecondsText(nextPictureGoalMs / 1000),
              next.median * 1000 <= nextPictureGoalMs);
    return table.print() == 0 ? 0 : 1;
}
