#pragma once

#include "questionfile/writer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tstconv {

// A file written as its pieces are made, by a thread of its own, through the
// safe replace of every output: the pieces go into the new file as they come
// and are let go, so that a large file is never held whole, and nothing is at
// the path until the caller keeps the file.
class StreamedOutput {
public:
    StreamedOutput(const QString& path, const QStringList& untouchable);
    ~StreamedOutput();  // lets the file go, unless it was kept
    StreamedOutput(const StreamedOutput&) = delete;
    StreamedOutput& operator=(const StreamedOutput&) = delete;

    // The next piece of the file.
    void add(QByteArray piece);

    // Ends the file: with keep, it takes the place of the file at the path;
    // without, nothing is left of it. The write's outcome.
    questionfile::WriteResult finish(bool keep);

private:
    // Writes the pieces as they come until the last; whether all are written and kept.
    bool writePieces(int fd);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QByteArray> pieces_;
    bool ended_ = false;
    bool keep_ = false;
    questionfile::WriteResult result_;
    std::thread writer_;
};

}  // namespace tstconv
