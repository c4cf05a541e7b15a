#include "piecereading.h"

#include "questionfile/reader.h"
#include "questionfile/recordlines.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <vector>

namespace tstconv {
namespace {

// Where the first line after from ends that may end a record, a score line
// beginning with "."; the end of the bytes where none does.
qsizetype cutAfter(QByteArrayView bytes, qsizetype from) {
    qsizetype start = bytes.indexOf('\n', from) + 1;
    while (start > 0 && start < bytes.size()) {
        const qsizetype lineFeed = bytes.indexOf('\n', start);
        if (lineFeed < 0) {
            break;
        }
        QByteArrayView line = bytes.sliced(start, lineFeed - start);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.startsWith('.') && !questionfile::isPictureMarker(line) &&
            questionfile::looksLikeScoreLine(line)) {
            return lineFeed + 1;
        }
        start = lineFeed + 1;
    }
    return bytes.size();
}

// Pieces of a few a core, large enough that reading one is far more than
// handing it over; a file of less than two such is one.
std::vector<QByteArrayView> piecesOf(QByteArrayView bytes) {
    constexpr qsizetype least = 64 * 1024;
    constexpr qsizetype most = 1024 * 1024;
    const qsizetype threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    const qsizetype size = std::clamp(bytes.size() / (4 * threads), least, most);
    std::vector<QByteArrayView> pieces;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype end =
            bytes.size() - start < 2 * size ? bytes.size() : cutAfter(bytes, start + size);
        pieces.push_back(bytes.sliced(start, end - start));
        start = end;
    }
    return pieces;
}

struct Piece {
    QByteArrayView bytes;
    std::vector<questionfile::Question> questions;
    bool sound = false;
    QFuture<void> read;
};

}  // namespace

bool readInPieces(QByteArrayView bytes, const std::function<void(questionfile::Question&&)>& take) {
    const std::vector<QByteArrayView> cut = piecesOf(bytes);
    if (cut.size() < 2) {
        return false;
    }
    std::vector<Piece> pieces(cut.size());
    const auto start = [&](size_t i) {
        Piece& piece = pieces[i];
        piece.bytes = cut[i];
        piece.read = QtConcurrent::run([&piece] {
            piece.sound =
                !questionfile::readQuestionFile(piece.bytes, [&](questionfile::Question&& question,
                                                                 int) {
                     piece.questions.push_back(std::move(question));
                 }).hasErrors();
        });
    };
    // A few pieces a core are read ahead of the one whose questions are handed
    // on, so that a large file's questions are never all held at once.
    const size_t ahead =
        2 * static_cast<size_t>(std::max(1, QThreadPool::globalInstance()->maxThreadCount()));
    for (size_t i = 0; i < std::min(ahead, pieces.size()); ++i) {
        start(i);
    }
    bool sound = true;
    for (size_t i = 0; i < pieces.size(); ++i) {
        Piece& piece = pieces[i];
        piece.read.waitForFinished();
        sound = sound && piece.sound;
        if (sound && i + ahead < pieces.size()) {
            start(i + ahead);
        }
        if (sound) {
            for (questionfile::Question& question : piece.questions) {
                take(std::move(question));
            }
        }
        piece.questions = {};
    }
    return sound;
}

}  // namespace tstconv
