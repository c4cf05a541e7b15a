/*
 * Passes pieces from the caller to a writer thread through a queue under one mutex. The thread
 * sleeps until a piece or the end arrives. finish joins it before reading result_, which therefore
 * needs no lock.
 */
#include "streamedoutput.h"

#include "questionfile/disk.h"

#include <utility>

namespace tstconv {

StreamedOutput::StreamedOutput(const QString& path, const QStringList& untouchable)
    : writer_([this, path, untouchable] {
          result_ = questionfile::writeFileWith(
              path, [this](int fd) { return writePieces(fd); }, untouchable);
      }) {}

StreamedOutput::~StreamedOutput() { finish(false); }

void StreamedOutput::add(QByteArray piece) {
    const std::lock_guard<std::mutex> lock(mutex_);
    pieces_.push_back(std::move(piece));
    changed_.notify_one();
}

questionfile::WriteResult StreamedOutput::finish(bool keep) {
    // A repeated call, such as the destructor's after finish(true), returns the first outcome and
    // ignores its keep.
    if (!writer_.joinable()) {
        return result_;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
        keep_ = keep;
        changed_.notify_one();
    }
    writer_.join();
    return result_;
}

bool StreamedOutput::writePieces(int fd) {
    bool written = true;
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return !pieces_.empty() || ended_; });
        // The end counts only once the queue is empty, so pieces added before finish are still
        // taken.
        if (pieces_.empty()) {
            return written && keep_;
        }
        const QByteArray piece = std::move(pieces_.front());
        pieces_.pop_front();
        // Unlocked while writing, so add does not wait for the disk.
        lock.unlock();
        // After a failed write the rest only goes.
        written = written && questionfile::disk::writeAll(fd, piece);
        lock.lock();
    }
}

}  // namespace tstconv
