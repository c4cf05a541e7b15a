#include "qti.h"

#include "tstconv/formats/text.h"
#include "tstconv/formats/xmlstart.h"
#include "tstconv/formats/zippackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QThreadPool>
#include <QXmlStreamReader>
#include <QtConcurrent/QtConcurrentRun>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>

namespace formats {
namespace {

const QString qtiNamespace = QStringLiteral("http://www.imsglobal.org/xsd/imsqti_v2p1");
const QString itemType = QStringLiteral("imsqti_item_xmlv2p1");

// The path of href, relative to the file at base, inside the package; empty
// when it leaves the package or is no relative path.
QString packagePath(const QString& base, const QString& href) {
    // A colon would start a URI scheme or a drive, and a leading slash an absolute path; neither
    // is looked up in the package.
    if (href.isEmpty() || href.contains(u':') || href.startsWith(u'/')) {
        return QString();
    }
    const qsizetype slash = base.lastIndexOf(u'/');
    // From base "items/q1.xml", "../img/a.png" joins to "items/../img/a.png" and cleans to
    // "img/a.png". With "../../a.png" a leading ".." is left after cleaning, so the result is
    // empty.
    const QString joined = QDir::cleanPath((slash < 0 ? QString() : base.left(slash + 1)) + href);
    return joined.startsWith(QLatin1String("..")) ? QString() : joined;
}

// A resource of the manifest that is a QTI item: where it is, and its type.
struct ManifestItem {
    QString href;
    QString type;
};

// The resources of the manifest that are QTI items of any version, in order.
std::vector<ManifestItem> manifestItems(const QByteArray& manifest, QString* error) {
    std::vector<ManifestItem> items;
    if (const QString dtd = documentTypeError(manifest); !dtd.isEmpty()) {
        *error = QStringLiteral("imsmanifest.xml, ") + dtd;
        return items;
    }
    QXmlStreamReader xml(manifest);
    while (nextStartElement(xml)) {
        const QStringView type = xml.attributes().value(QLatin1String("type"));
        if (xml.name() == u"resource" && type.startsWith(u"imsqti_item_")) {
            items.push_back(
                {xml.attributes().value(QLatin1String("href")).toString(), type.toString()});
        }
    }
    if (xml.hasError()) {
        *error = QCoreApplication::translate("convert", "imsmanifest.xml, line %1: %2")
                     .arg(xml.lineNumber())
                     .arg(xml.errorString());
    }
    return items;
}

// "2.2" for the namespace or resource type of a QTI 2.2 item, and so on;
// empty where it names no version.
QString qtiVersion(QStringView name) {
    static const QRegularExpression version(QStringLiteral("v(\\d)p(\\d)"));
    const QRegularExpressionMatch m = version.match(name);
    return m.hasMatch() ? m.captured(1) + QLatin1Char('.') + m.captured(2) : QString();
}

QString otherVersion(const QString& version) {
    return QCoreApplication::translate("convert", "a QTI %1 item; only QTI 2.1 items are read")
        .arg(version.isEmpty() ? QStringLiteral("?") : version);
}

// Text as written by this program is taken exactly; text laid out over
// several lines by another tool is read as a browser shows it.
QString flowText(const QString& text) {
    if (text.contains(u'\n') || text.contains(u'\r')) {
        return text.simplified();
    }
    return text;
}

struct Declaration {
    QString correct;
    std::map<QString, double> mapped;
    double defaultValue = 0;
    std::optional<double> lowerBound;
    std::optional<double> upperBound;
};

bool isBlockElement(QStringView name) {
    static const QStringList blocks{
        QStringLiteral("p"),     QStringLiteral("div"),     QStringLiteral("blockquote"),
        QStringLiteral("pre"),   QStringLiteral("ul"),      QStringLiteral("ol"),
        QStringLiteral("li"),    QStringLiteral("table"),   QStringLiteral("tr"),
        QStringLiteral("h1"),    QStringLiteral("h2"),      QStringLiteral("h3"),
        QStringLiteral("h4"),    QStringLiteral("h5"),      QStringLiteral("h6"),
        QStringLiteral("dl"),    QStringLiteral("dd"),      QStringLiteral("dt"),
        QStringLiteral("hr"),    QStringLiteral("address"), QStringLiteral("caption"),
        QStringLiteral("thead"), QStringLiteral("tbody"),   QStringLiteral("tfoot")};
    return blocks.contains(name);
}

// Reads one assessmentItem. The body is walked token by token, with no
// recursion, so that no nesting of elements can exhaust the stack.
class ItemReader {
public:
    ItemReader(const QByteArray& bytes, QString path, const ZipContents& package)
        : bytes_(bytes), xml_(bytes), path_(std::move(path)), package_(package) {}

    Item read(int number) {
        item_.number = number;
        if (const QString dtd = documentTypeError(bytes_); !dtd.isEmpty()) {
            item_.refusal = path_ + QStringLiteral(", ") + dtd;
            return item_;
        }
        if (!nextStartElement(xml_) || xml_.name() != u"assessmentItem") {
            fail(QCoreApplication::translate("convert", "%1 is no assessmentItem").arg(path_));
        } else {
            item_.name = xml_.attributes().value(QLatin1String("title")).toString();
            item_.points = true;
            const QStringView ns = xml_.namespaceUri();
            if (!ns.isEmpty() && ns != qtiNamespace) {
                fail(otherVersion(qtiVersion(ns)));
            }
            while (!xml_.hasError() && xml_.readNextStartElement()) {
                topLevel();
            }
        }
        if (xml_.hasError() && item_.refusal.isEmpty()) {
            item_.refusal = QCoreApplication::translate("convert", "%1, line %2: %3")
                                .arg(path_)
                                .arg(xml_.lineNumber())
                                .arg(xml_.errorString());
        }
        item_.text = paragraphs_.join(QLatin1Char('\n'));
        if (item_.refusal.isEmpty()) {
            score();
        }
        return item_;
    }

private:
    void fail(const QString& why) {
        // The first reason stays; later failures often follow from it and would hide it.
        if (item_.refusal.isEmpty()) {
            item_.refusal = why;
        }
    }

    void topLevel() {
        // Whichever branch is taken must leave the reader on the end tag of this element, or the
        // loop in read() would take a child for the next sibling.
        const QStringView name = xml_.name();
        if (name == u"responseDeclaration") {
            declaration();
        } else if (name == u"itemBody") {
            body();
        } else if (name == u"responseProcessing") {
            // The attribute has to be taken before processing() moves the reader on.
            template_ = xml_.attributes().value(QLatin1String("template")).toString();
            processing();
        } else {
            xml_.skipCurrentElement();
        }
    }

    // Rules written out instead of a template: a score set by mapResponse is
    // the mapped value, as map_response gives it.
    void processing() {
        // The count starts at 1 for responseProcessing itself, so its own end tag brings it to 0.
        // A mapResponse inside a setOutcomeValue takes it 1, 2, 3 and back down to 0.
        int depth = 1;
        bool maps = false;
        while (depth > 0 && !xml_.atEnd()) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                maps = maps || xml_.name() == u"mapResponse";
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        // A template that is named wins over the rules found inside. The short name is enough,
        // because score() compares just the end of the string.
        if (template_.isEmpty() && maps) {
            template_ = QStringLiteral("map_response");
        }
    }

    std::optional<double> bound(const char* name) const {
        const QStringView value = xml_.attributes().value(QLatin1String(name));
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok ? std::optional<double>(number) : std::nullopt;
    }

    void declaration() {
        const QString id = xml_.attributes().value(QLatin1String("identifier")).toString();
        if (xml_.attributes().value(QLatin1String("cardinality")) != u"single") {
            fail(QCoreApplication::translate("convert", "its response is not a single choice"));
        }
        Declaration& d = declarations_[id];
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"correctResponse") {
                while (xml_.readNextStartElement()) {
                    d.correct = xml_.readElementText().trimmed();
                }
            } else if (xml_.name() == u"mapping") {
                d.defaultValue = xml_.attributes().value(QLatin1String("defaultValue")).toDouble();
                d.lowerBound = bound("lowerBound");
                d.upperBound = bound("upperBound");
                while (xml_.readNextStartElement()) {
                    if (xml_.name() == u"mapEntry") {
                        d.mapped[xml_.attributes().value(QLatin1String("mapKey")).toString()] =
                            xml_.attributes().value(QLatin1String("mappedValue")).toDouble();
                    }
                    xml_.skipCurrentElement();
                }
            } else {
                xml_.skipCurrentElement();
            }
        }
    }

    // The picture an <img> of the body names, or false where it is not in
    // the package.
    std::optional<Picture> picture() {
        const QString src = xml_.attributes().value(QLatin1String("src")).toString();
        const auto found = package_.files.find(packagePath(path_, src));
        if (found == package_.files.end()) {
            fail(QCoreApplication::translate("convert", "its picture %1 is not in the package")
                     .arg(src));
            return std::nullopt;
        }
        return Picture{found->first.section(u'/', -1), found->second};
    }

    // Where the text of the body goes while it is walked.
    enum class Place { Text, Interaction, Choice, Prompt };

    // The text of the body: a paragraph from each block that holds text,
    // the prompt as one, the options from the simpleChoices. An empty block
    // that holds no other block is an empty paragraph, as this program
    // writes one; one that holds only a picture is none.
    void body() {
        int depth = 0;  // of the current element below itemBody
        Place place = Place::Text;
        int placeDepth = 0;       // the depth of the element that set the place
        QString text;             // of the paragraph, prompt or option being read
        bool pictured = false;    // a picture came in it
        bool innerBlock = false;  // a block came in the paragraph's block
        auto endParagraph = [&](bool leafBlock) {
            const QString flowed = flowText(text);
            if (!flowed.isEmpty() || (leafBlock && !pictured)) {
                paragraphs_ << flowed;
            }
            text.clear();
            pictured = false;
        };
        while (!xml_.atEnd()) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::Characters) {
                if (place != Place::Interaction) {
                    text += xml_.text();
                }
                continue;
            }
            if (token == QXmlStreamReader::EndElement) {
                if (depth == 0) {
                    break;  // </itemBody>
                }
                const QStringView name = xml_.name();
                if (place != Place::Text && depth == placeDepth) {
                    endPlace(place, text, pictured);
                    place = place == Place::Interaction ? Place::Text : Place::Interaction;
                    placeDepth = place == Place::Interaction ? interactionDepth_ : 0;
                } else if (place == Place::Text && isBlockElement(name)) {
                    endParagraph(!innerBlock);
                    innerBlock = true;
                } else if (place != Place::Text && place != Place::Interaction &&
                           isBlockElement(name)) {
                    text += QLatin1Char('\n');
                }
                --depth;
                continue;
            }
            if (token != QXmlStreamReader::StartElement) {
                continue;
            }
            ++depth;
            const QStringView name = xml_.name();
            if (name == u"img") {
                if (const std::optional<Picture> found = picture();
                    found && place != Place::Choice) {
                    item_.pictures.push_back(*found);
                }
                pictured = true;
                xml_.skipCurrentElement();
                --depth;
            } else if (name == u"br") {
                text += QLatin1Char('\n');
                xml_.skipCurrentElement();
                --depth;
            } else if (name == u"feedbackBlock" || name == u"feedbackInline") {
                xml_.skipCurrentElement();  // shown only after an answer
                --depth;
            } else if (name == u"choiceInteraction" && place == Place::Text) {
                endParagraph(false);
                innerBlock = true;  // the block that holds it is no empty paragraph
                startInteraction();
                place = Place::Interaction;
                placeDepth = interactionDepth_ = depth;
            } else if (name.endsWith(u"Interaction")) {
                fail(QCoreApplication::translate("convert", "a QTI %1, not a choice").arg(name));
                xml_.skipCurrentElement();
                --depth;
            } else if (place == Place::Interaction && name == u"simpleChoice") {
                choiceIds_.push_back(
                    xml_.attributes().value(QLatin1String("identifier")).toString());
                place = Place::Choice;
                placeDepth = depth;
            } else if (place == Place::Interaction && name == u"prompt") {
                place = Place::Prompt;
                placeDepth = depth;
            } else if (place == Place::Text && isBlockElement(name)) {
                endParagraph(false);
                innerBlock = false;
            } else if (place != Place::Text && place != Place::Interaction &&
                       isBlockElement(name)) {
                text += QLatin1Char('\n');
            }
        }
        endParagraph(false);
    }

    void startInteraction() {
        if (++interactions_ > 1) {
            fail(QCoreApplication::translate("convert", "it has more than one interaction"));
        }
        const QStringView max = xml_.attributes().value(QLatin1String("maxChoices"));
        if (!max.isEmpty() && max != u"1") {
            fail(QCoreApplication::translate(
                     "convert", "it lets more than one option be chosen (maxChoices %1)")
                     .arg(max));
        }
        response_ = xml_.attributes().value(QLatin1String("responseIdentifier")).toString();
    }

    // The end of a simpleChoice or a prompt: an option, or a paragraph.
    void endPlace(Place place, QString& text, bool& pictured) {
        const QString flowed = flowText(text);
        if (place == Place::Choice) {
            const int number = static_cast<int>(item_.options.size()) + 1;
            if (pictured && flowed.isEmpty()) {
                fail(
                    QCoreApplication::translate(
                        "convert", "option %1 is only a picture, which a question file cannot hold")
                        .arg(number));
            } else if (pictured) {
                item_.notes << QCoreApplication::translate("convert",
                                                           "the picture of option %1 is left out")
                                   .arg(number);
            }
            item_.options.push_back({flowed, 0});
        } else if (place == Place::Prompt) {
            paragraphs_ << flowed;
        }
        text.clear();
        pictured = false;
    }

    void score() {
        if (interactions_ == 0) {
            fail(QCoreApplication::translate("convert", "it has no choiceInteraction"));
            return;
        }
        const auto found = declarations_.find(response_);
        if (found == declarations_.end()) {
            fail(QCoreApplication::translate("convert", "its response is not declared"));
            return;
        }
        const Declaration& d = found->second;
        const bool mapped = template_.endsWith(QLatin1String("map_response"));
        if (!mapped && !template_.endsWith(QLatin1String("match_correct"))) {
            fail(QCoreApplication::translate(
                "convert", "it is scored neither by map_response nor by match_correct"));
            return;
        }
        for (size_t k = 0; k < item_.options.size(); ++k) {
            const QString& id = choiceIds_[k];
            if (mapped) {
                const auto value = d.mapped.find(id);
                item_.options[k].value =
                    mappedScore(d, value == d.mapped.end() ? d.defaultValue : value->second);
            } else {
                item_.options[k].value = id == d.correct ? 1 : 0;
            }
        }
    }

    // A mapped value within the mapping's bounds, as a QTI engine scores it.
    static double mappedScore(const Declaration& d, double value) {
        if (d.lowerBound && value < *d.lowerBound) {
            value = *d.lowerBound;
        }
        if (d.upperBound && value > *d.upperBound) {
            value = *d.upperBound;
        }
        return value;
    }

    const QByteArray& bytes_;
    QXmlStreamReader xml_;
    QString path_;
    const ZipContents& package_;
    Item item_;
    QStringList paragraphs_;
    std::map<QString, Declaration> declarations_;
    std::vector<QString> choiceIds_;
    QString response_;
    QString template_;
    int interactions_ = 0;
    int interactionDepth_ = 0;
};

// The threads that make and deflate a package's files: a pool apart from the
// one that lays the questions' texts out meanwhile, whose tasks hold its
// threads while they wait for the fonts' lock, so that the cores they leave
// free deflate the batch before.
QThreadPool* packingPool() {
    static QThreadPool pool;
    return &pool;
}

// The bytes of the file open at from, from at to length, written at to's
// position; read through Qt's file, as the rest of the program reads.
bool copyByReading(int from, qint64 at, qint64 length, int to) {
    QFile file;
    if (!file.open(from, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !file.seek(at)) {
        return false;
    }
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    while (at < length) {
        const qint64 read = file.read(chunk.data(), std::min<qint64>(chunk.size(), length - at));
        if (read <= 0 ||
            !questionfile::disk::writeAll(to, QByteArrayView(chunk.constData(), read))) {
            return false;
        }
        at += read;
    }
    return true;
}

}  // namespace

Reading readQti(const QByteArray& package) {
    Reading reading;
    const ZipContents contents = readZip(package);
    if (!contents.error.isEmpty()) {
        reading.error = contents.error;
        return reading;
    }
    const auto manifest = contents.files.find(QStringLiteral("imsmanifest.xml"));
    if (manifest == contents.files.end()) {
        reading.error =
            QCoreApplication::translate("convert", "the package has no imsmanifest.xml");
        return reading;
    }
    const std::vector<ManifestItem> listed = manifestItems(manifest->second, &reading.error);
    if (!reading.error.isEmpty()) {
        return reading;
    }
    QSet<QString> read;
    for (const auto& [href, type] : listed) {
        const int number = static_cast<int>(reading.items.size()) + 1;
        Item other;
        other.number = number;
        const QString path = packagePath(QStringLiteral("imsmanifest.xml"), href);
        // An item the manifest lists again is the same question: it is read once.
        if (read.contains(path)) {
            continue;
        }
        read.insert(path);
        const auto file = contents.files.find(path);
        if (type != itemType) {
            other.refusal = otherVersion(qtiVersion(type));
        } else if (file == contents.files.end()) {
            other.refusal =
                QCoreApplication::translate("convert", "the item %1 is not in the package")
                    .arg(href);
        } else {
            reading.items.push_back(ItemReader(file->second, path, contents).read(number));
            continue;
        }
        reading.items.push_back(other);
    }
    return reading;
}

std::optional<QByteArray> writeQti(const std::vector<Item>& items, QString* error) {
    QtiPackage package;
    package.add(items);  // a copy: these items are the caller's
    return package.bytes(error);
}

QtiPackage::QtiPackage(QString scratchFolder) : scratchFolder_(std::move(scratchFolder)) {
    manifest_.add(manifestStart());
    // Threads that stay while the package is made, one for the items and one
    // for the manifest, each taking its tasks in their order.
    packer_.setMaxThreadCount(1);
    packer_.setExpiryTimeout(-1);
    manifestPacker_.setMaxThreadCount(1);
    manifestPacker_.setExpiryTimeout(-1);
}

QtiPackage::~QtiPackage() {
    wait();
    manifestPacker_.waitForDone();
    closing_.waitForFinished();
}

void QtiPackage::add(std::vector<Item> items) {
    std::unique_lock lock(queue_);
    queueMoved_.wait(lock, [this] { return waiting_.size() < mostWaiting; });
    if (waiting_.empty()) {
        waiting_ = std::move(items);
    } else {
        std::move(items.begin(), items.end(), std::back_inserter(waiting_));
    }
    if (!packing_) {
        packing_ = true;
        packer_.start([this] { packWaiting(); });
    }
}

void QtiPackage::packWaiting() {
    std::unique_lock lock(queue_);
    while (!waiting_.empty()) {
        std::vector<Item> batch = std::exchange(waiting_, {});
        lock.unlock();
        queueMoved_.notify_all();
        pack(std::move(batch));
        lock.lock();
    }
    packing_ = false;
    queueMoved_.notify_all();
}

void QtiPackage::wait() {
    std::unique_lock lock(queue_);
    queueMoved_.wait(lock, [this] { return !packing_ && waiting_.empty(); });
}

void QtiPackage::pack(std::vector<Item> items) {
    // A batch at a time: the documents of a batch are made and deflated on
    // all cores, and only the deflated bytes are kept.
    constexpr size_t batchSize = 1024;
    for (size_t start = 0; start < items.size() && total_ <= maxUnpackedBytes; start += batchSize) {
        const size_t end = std::min(items.size(), start + batchSize);
        std::vector<Resource> batch;
        // The files of the batch: each item's document, and after it a picture new to the
        // package, by the item's place in the batch.
        std::vector<std::pair<size_t, bool>> entries;
        for (size_t i = start; i < end; ++i) {
            const Item& item = items[i];
            Resource r;
            r.number = item.number;
            const auto same = item.pictures.empty()
                                  ? shared_.end()
                                  : shared_.find(item.pictures.front().bytes.constData());
            if (same != shared_.end()) {
                r.picture = same->second.second;
            } else if (!item.pictures.empty()) {
                // A name of the package's own, safe in a URI; the picture's own
                // name is its alternative text.
                const QString suffix = item.pictures.front().name.section(u'.', -1).toLower();
                r.picture = QStringLiteral("pictures/") + resourceId(r) +
                            (suffix.contains(QRegularExpression(QStringLiteral("^[a-z0-9]{1,5}$")))
                                 ? QLatin1Char('.') + suffix
                                 : QString());
                const QByteArray& bytes = item.pictures.front().bytes;
                shared_.emplace(bytes.constData(), std::make_pair(bytes, r.picture));
            }
            entries.emplace_back(batch.size(), false);
            if (!r.picture.isEmpty() && same == shared_.end()) {
                entries.emplace_back(batch.size(), true);
            }
            batch.push_back(r);
        }
        std::vector<std::unique_ptr<LaidOutFiles>> runs = layOutFiles(
            entries.size(),
            [&](size_t e) -> std::pair<QString, QByteArray> {
                const auto [k, picture] = entries[e];
                const Item& item = items[start + k];
                if (picture) {
                    return {batch[k].picture, item.pictures.front().bytes};
                }
                return {resourceFile(batch[k]),
                        itemDocument(item, resourceId(batch[k]), batch[k].picture)};
            },
            packingPool());
        for (std::unique_ptr<LaidOutFiles>& run : runs) {
            total_ += run->unpacked;
            beyond_ = beyond_ || run->failed || run->largest > maxDocumentBytes ||
                      !items_.append(run->entries, [&] { return putItems(run->bytes); });
            run.reset();  // laid out: its bytes are let go
        }
        // Beyond the bound the package is not made: the manifest no longer matters.
        if (total_ <= maxUnpackedBytes) {
            // Deflated on a thread of its own, while the next batch is packed.
            const bool first = !listed_;
            listed_ = listed_ || !batch.empty();
            manifestPacker_.start([this, first, resources = std::move(batch)] {
                manifest_.add(manifestResources(resources, first));
            });
        }
    }
    // What the batches took, freed in the heaps of the many threads that made and packed them,
    // goes back to the system every mostWaiting items: the package is never held, and neither
    // is its garbage.
    untrimmed_ += items.size();
    items = {};
    if (untrimmed_ >= mostWaiting) {
        ::malloc_trim(0);
        untrimmed_ = 0;
    }
}

bool QtiPackage::putItems(QByteArrayView bytes) {
    kept_.append(bytes);
    return scratchFolder_.isEmpty() || kept_.size() < (1 << 20) || flushItems();
}

bool QtiPackage::flushItems() {
    if (scratchFolder_.isEmpty() || kept_.isEmpty()) {
        return scratchError_ == 0;
    }
    if (!scratch_) {
        scratch_.emplace(scratchFolder_, 0600);
        if (!scratch_->valid()) {
            scratchError_ = errno;
        }
    }
    if (scratchError_ == 0 &&
        !questionfile::disk::writeAll(scratch_->fd(), QByteArrayView(kept_))) {
        scratchError_ = errno != 0 ? errno : EIO;
    }
    kept_.resize(0);
    return scratchError_ == 0;
}

bool QtiPackage::layOut(const ZipWriter::Put& put, const std::function<bool()>& copyItems,
                        QString* error) {
    wait();
    bool putFailed = false;
    ZipWriter package([&](QByteArrayView bytes) { return put(bytes) || !(putFailed = true); });
    manifestPacker_.waitForDone();
    manifest_.add(manifestEnd(!listed_));
    const std::optional<PackedFile> manifest = manifest_.finish();
    // Items that never filled a megabyte stay in memory; the others are all in the scratch file.
    if (scratch_ && !flushItems()) {
        error->clear();  // the disk's failure, which the writer names
        errno = scratchError_;
        return false;
    }
    if (manifest && (beyond_ || total_ + manifest->size > maxUnpackedBytes ||
                     manifest->size > maxDocumentBytes)) {
        *error = beyondReadBack();
        return false;
    }
    if (manifest && addPacked(package, *manifest, true) && package.append(items_, copyItems) &&
        package.finish()) {
        return true;
    }
    *error = putFailed || scratchError_ != 0
                 ? QString()
                 : QCoreApplication::translate("convert", "the package could not be made");
    return false;
}

std::optional<QByteArray> QtiPackage::bytes(QString* error) {
    QByteArray package;
    const auto put = [&package](QByteArrayView bytes) {
        package.append(bytes);
        return true;
    };
    if (!layOut(
            put, [&] { return put(kept_); }, error)) {
        return std::nullopt;
    }
    return package;
}

std::optional<qint64> QtiPackage::write(int fd, QString* error) {
    // What the batches took, freed in the heaps of the threads that made them, goes back to
    // the system before the package is laid out.
    ::malloc_trim(0);
    // What is laid out goes to the file a megabyte at a time.
    QByteArray kept;
    qint64 size = 0;
    const auto flush = [&] {
        const bool written =
            kept.isEmpty() || questionfile::disk::writeAll(fd, QByteArrayView(kept));
        size += kept.size();
        kept.resize(0);
        return written;
    };
    const auto put = [&](QByteArrayView bytes) {
        kept.append(bytes);
        return kept.size() < (1 << 20) || flush();
    };
    // The items' entries come from the scratch file, copied by the kernel a part at a time;
    // each part copied starts for the disk at once, so that the sync of the whole package
    // that follows finds most of it written.
    const auto copyItems = [&] {
        if (!flush()) {
            return false;
        }
        const qint64 length = items_.size();
        if (!scratch_) {
            return put(kept_);  // all of them were kept
        }
        // The scratch file was made for writing; it is read through its path under /proc.
        const questionfile::disk::Descriptor items(::open(
            questionfile::disk::openFilePath(scratch_->fd()).constData(), O_RDONLY | O_CLOEXEC));
        if (!items.valid()) {
            return false;
        }
        constexpr qint64 part = 8 << 20;
        loff_t from = 0;
        while (from < length) {
            const ssize_t copied =
                ::copy_file_range(items.get(), &from, fd, nullptr,
                                  static_cast<size_t>(std::min(part, length - from)), 0);
            if (copied < 0 && errno == EINTR) {
                continue;
            }
            if (copied == 0) {
                errno = EIO;
                return false;
            }
            if (copied < 0) {
                // A file system or kernel that copies nothing itself: through the memory.
                return (errno == ENOSYS || errno == EXDEV || errno == EINVAL ||
                        errno == EOPNOTSUPP) &&
                       copyByReading(items.get(), from, length, fd) && (size += length, true);
            }
            ::sync_file_range(fd, size + from - copied, copied, SYNC_FILE_RANGE_WRITE);
        }
        size += length;
        // Letting go of the scratch file's pages takes a while: it is closed meanwhile.
        auto copiedFile = std::make_shared<std::optional<questionfile::disk::NewFile>>(
            std::exchange(scratch_, std::nullopt));
        closing_ = QtConcurrent::run(packingPool(), [copiedFile] { copiedFile->reset(); });
        return true;
    };
    if (!layOut(put, copyItems, error) || !flush()) {
        return std::nullopt;
    }
    return size;
}

}  // namespace formats
