#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <deque>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <vector>

// A large XML part cut into documents of their own that cores can read at
// once. The part is cut only between two children of a container element,
// named by its local name (a body, a list, a table), that lies in no other
// element below the first container but containers. Each slice opens the
// elements it lies in with copies of their start tags, namespace
// declarations and attributes included, holds the part's bytes from its cut
// to the next, and closes the elements still open there. The slices' bytes
// between those copies, one after the other, are the part itself, so a
// reader that takes a container's children one by one reads them from the
// slices as it reads them from the part.
//
// Nothing is cut where the bytes might not be UTF-8, hold a declaration (a
// document type above all), or are not well formed as far as the cutting
// sees. The readers read the part whole wherever a slice does not read, so
// that what they say of a faulty part never depends on the cutting.
namespace formats {

class XmlSlices {
    struct Open {
        qsizetype at = 0;      // of its start tag
        qsizetype length = 0;  // of its start tag
        qsizetype nameLength = 0;
        bool belowContainer = false;  // it or an element it lies in is a container
        bool cuttable = false;        // its children may be cut apart
    };

public:
    // Where a slice lies in the part, and the elements open around it.
    class Slice {
    public:
        // Its bytes, made when they are asked for.
        QByteArray bytes() const;

    private:
        friend class XmlSlices;
        const QByteArray* part_ = nullptr;
        qsizetype from_ = 0;
        qsizetype to_ = 0;
        std::vector<Open> before_;  // open at its start, outermost first
        std::vector<Open> after_;   // open at its end
    };
    // Called on the cutting's thread with each slice, in their order, as soon
    // as its end is found: while the part is cut, so that cores read the
    // first slices before the last are found. Where the cutting then finds
    // that the part is not to be cut, what was read of them is of no use.
    using Found = std::function<void(const Slice&)>;

    XmlSlices(const QByteArray& bytes, std::initializer_list<QByteArrayView> containers,
              qsizetype pieceBytes, const Found& found = {});

    // None when the part is not cut; else two or more.
    size_t size() const { return cuts_.empty() ? 0 : cuts_.size() + 1; }

    // Slice k, made when it is asked for, so that the cores hold only the
    // slices they read.
    QByteArray operator[](size_t k) const;

    // Whether slice k opens a copy of an element of that local name, which
    // began in an earlier slice.
    bool continues(size_t k, QByteArrayView localName) const;

private:
    struct Cut {
        qsizetype at = 0;
        std::vector<Open> open;  // the elements open there, outermost first
    };

    bool cut(std::initializer_list<QByteArrayView> containers, qsizetype pieceBytes,
             const Found& found);
    Slice slice(size_t k) const;

    const QByteArray& bytes_;
    std::vector<Cut> cuts_;
};

// The size of a piece that pays for the core it takes: far above the cost of
// a task, far below a part of 10,000 questions.
constexpr qsizetype xmlPieceBytes = 256 * 1024;

// read(k, slice k) for every slice, on all cores.
void forEachSlice(const XmlSlices& slices,
                  const std::function<void(size_t, const QByteArray&)>& read);

// read(slice) for every slice, on all cores, in the slices' order.
template <typename Result, typename Read>
std::vector<Result> readSlices(const XmlSlices& slices, Read read) {
    std::vector<Result> results(slices.size());
    forEachSlice(slices, [&](size_t k, const QByteArray& slice) { results[k] = read(slice); });
    return results;
}

// read(slice) for every slice of the part, in the slices' order, each on a
// core as soon as the cutting has found it; none where the part is not cut.
template <typename Result, typename Read>
std::vector<Result> readSlicesAsCut(const QByteArray& bytes,
                                    std::initializer_list<QByteArrayView> containers,
                                    qsizetype pieceBytes, const Read& read) {
    std::deque<Result> results;  // which keeps each where it is as more come
    std::vector<QFuture<void>> reading;
    const XmlSlices slices(bytes, containers, pieceBytes, [&](const XmlSlices::Slice& slice) {
        Result& result = results.emplace_back();
        reading.push_back(
            QtConcurrent::run([&result, &read, slice] { result = read(slice.bytes()); }));
    });
    for (QFuture<void>& r : reading) {
        r.waitForFinished();
    }
    if (slices.size() == 0) {
        return {};
    }
    return {std::make_move_iterator(results.begin()), std::make_move_iterator(results.end())};
}

}  // namespace formats
