// The picture dialog's preview: the longest stop of the GUI thread at a change
// of selection, over a folder of large (6000x4000) and small bitmaps, walked
// with the arrow keys as an author does. A stop is the handling of the key
// itself or any one turn of the event loop until the picture is shown,
// decoding and all. The floor is the same walk in the same dialog without its
// preview (the question-file dialog's kind, with the picture filter).
//
// Prints one line: name, ratio to the floor, min/median/max of the rounds'
// longest stops, goal, PASS or MISS; exits non-zero on a MISS.
#include "figures.h"
#include "platform/openfiledialog.h"
#include "platform/picturepreview.h"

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
const QString pictureFilter =
    QStringLiteral("All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp");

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

// A dialog shown on the folder, its list focused on the first picture.
class WalkedDialog {
public:
    WalkedDialog(FileDialogKind kind, const QStringList& pictures)
        : dialog_({kind, QString(), pictureFilter, pictures.first()}), pictures_(pictures) {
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
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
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
    return table.print() == 0 ? 0 : 1;
}
