#pragma once

#include "questionfile/disk.h"
#include "tstconv/formats/item.h"
#include "tstconv/formats/qtidocuments.h"
#include "tstconv/formats/zippackage.h"
#include "tstconv/formats/zipwriter.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QThreadPool>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// IMS QTI 2.1 items in an IMS content package (a zip with imsmanifest.xml).
namespace formats {

// The items of a package, in the manifest's order: each a choiceInteraction
// with maxChoices 1, scored by map_response (the mapped values are the
// scores) or match_correct (1 for the correct response, 0 for the others).
Reading readQti(const QByteArray& package);

// A package with one assessmentItem per item, whose option values are
// scores: each score is its option's mappedValue, and the first option with
// the top score is the correct response. An item's first picture goes into
// the package. Nothing, and error, when the package cannot be made.
std::optional<QByteArray> writeQti(const std::vector<Item>& items, QString* error);

// The same package made a batch of items at a time, so that a large one never
// holds its items, their documents or their deflated bytes all at once: each
// batch's documents are made and deflated on all cores as the batch comes,
// and laid out at once into a file of its own without a name, beside the
// output; the package is the manifest, then those bytes, then its directory.
class QtiPackage {
public:
    // Where the items' entries wait: in memory where scratchFolder is empty,
    // else in a file without a name there (the output's folder: a kill leaves
    // nothing).
    explicit QtiPackage(QString scratchFolder = QString());
    ~QtiPackage();
    QtiPackage(const QtiPackage&) = delete;
    QtiPackage& operator=(const QtiPackage&) = delete;

    // The next items, in their order. They are packed on a thread of the
    // package's own, with all those that came while it packed the ones
    // before, while the caller makes the next ones; add waits only while
    // mostWaiting items already wait, so that no more are held.
    void add(std::vector<Item> items);
    static constexpr size_t mostWaiting = 2048;

    // The package of every item added, in memory; or written straight to the
    // new file open at fd, giving its size. Nothing and an error when it
    // cannot be made; an empty error where the disk failed (errno says how).
    std::optional<QByteArray> bytes(QString* error);
    std::optional<qint64> write(int fd, QString* error);

    // The bytes laid out for the package so far, about the size it will have.
    qint64 packedBytes() const { return items_.size(); }

private:
    void packWaiting();
    void pack(std::vector<Item> items);
    void wait();
    bool putItems(QByteArrayView bytes);
    bool flushItems();
    // The package through put: the manifest, the items' entries, which
    // copyItems puts, and the directory.
    bool layOut(const ZipWriter::Put& put, const std::function<bool()>& copyItems, QString* error);

    QString scratchFolder_;
    std::optional<questionfile::disk::NewFile> scratch_;
    QByteArray kept_;       // the items' bytes not in the scratch file yet, or all in memory
    int scratchError_ = 0;  // errno of the scratch file's failure
    ZipWriter items_{[this](QByteArrayView bytes) { return putItems(bytes); }};
    // The manifest, deflated as the items' resources come.
    PackingFile manifest_{QStringLiteral("imsmanifest.xml")};
    bool listed_ = false;  // a resource is in the manifest
    // A picture many items show (the same bytes, shared) is one file of the
    // package; its bytes are held so that no other picture takes their place.
    std::map<const char*, std::pair<QByteArray, QString>> shared_;
    qint64 total_ = 0;      // unpacked
    bool beyond_ = false;   // a file beyond what readZip takes, or a failure to lay one out
    size_t untrimmed_ = 0;  // the items packed since the heaps were last trimmed
    // The items waiting to be packed, and whether the packer, a thread that
    // lives as long as the package, packs.
    std::mutex queue_;
    std::condition_variable queueMoved_;
    std::vector<Item> waiting_;
    bool packing_ = false;
    QThreadPool packer_;
    QThreadPool manifestPacker_;
    QFuture<void> closing_;  // the scratch file, once copied
};

}  // namespace formats
