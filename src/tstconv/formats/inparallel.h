#pragma once

#include <QByteArray>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <utility>
#include <vector>

// Work that is the same for each question of a file and depends on no other
// question, spread over all of the machine's cores: a conversion of many
// questions is otherwise bound by one core while the others wait.
namespace formats {

// The questions a thread takes in a row out of count: enough that handing
// them over is nothing beside their work, and few enough that each core gets
// about four runs, so that none waits long for the last; a file of up to 256
// is one run, on the calling thread.
inline size_t questionsPerRun(size_t count) {
    constexpr size_t most = 256;
    const auto threads =
        static_cast<size_t>(std::max(1, QThreadPool::globalInstance()->maxThreadCount()));
    return count <= most ? most : std::clamp<size_t>(count / (4 * threads), 64, most);
}

// Calls work(begin, end) for the runs of perRun consecutive indices that
// cover 0 to count, on all cores; a single run on the calling thread.
template <typename Work>
void forEachRun(size_t count, size_t perRun, const Work& work) {
    if (count <= perRun) {
        if (count > 0) {
            work(size_t{0}, count);
        }
        return;
    }
    std::vector<size_t> starts;
    for (size_t start = 0; start < count; start += perRun) {
        starts.push_back(start);
    }
    QtConcurrent::blockingMap(starts,
                              [&](size_t start) { work(start, std::min(count, start + perRun)); });
}

// Calls work(i) for every i below count, on all cores, perRun in a row.
template <typename Work>
void forEachIndex(size_t count, size_t perRun, const Work& work) {
    forEachRun(count, perRun, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            work(i);
        }
    });
}

// The same for each of count questions, questionsPerRun(count) in a row.
template <typename Work>
void forEachIndex(size_t count, const Work& work) {
    forEachIndex(count, questionsPerRun(count), work);
}

// Lets go of every value on all cores, then of the vector: freeing a file's
// many small strings takes as long as making them did.
template <typename T>
void releaseInParallel(std::vector<T>& values) {
    forEachIndex(values.size(), [&](size_t i) { values[i] = T(); });
    values = std::vector<T>();
}

// The bytes of the runs in their order; each run's memory goes back once it is copied.
inline QByteArray joined(std::vector<QByteArray>& runs) {
    if (runs.size() == 1) {
        return std::exchange(runs.front(), {});
    }
    qsizetype size = 0;
    for (const QByteArray& run : runs) {
        size += run.size();
    }
    QByteArray bytes;
    bytes.reserve(size);
    for (QByteArray& run : runs) {
        bytes += std::exchange(run, {});
    }
    return bytes;
}

// The bytes that makeRun(begin, end) makes of each run, made on all cores, in
// the order of the runs.
template <typename MakeRun>
std::vector<QByteArray> madeRuns(size_t count, const MakeRun& makeRun) {
    const size_t perRun = questionsPerRun(count);
    std::vector<QByteArray> runs((count + perRun - 1) / perRun);
    forEachRun(count, perRun,
               [&](size_t begin, size_t end) { runs[begin / perRun] = makeRun(begin, end); });
    return runs;
}

}  // namespace formats
