#include "zipwriter.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <limits>
#include <utility>

namespace formats {
namespace {

// 1 January 2000: zip time stamps begin in 1980, and a fixed one keeps the
// bytes the same.
constexpr std::time_t stamp = 946684800;
constexpr quint16 madeByUnix = (3 << 8) | 63;  // Unix, the zip format of 6.3
constexpr quint16 zip64Version = 45;
constexpr quint16 maximumCompressionFlag = 1 << 1;
constexpr quint16 utf8NameFlag = 1 << 11;
constexpr quint32 regularFileAttributes = 0100666U << 16;
constexpr quint16 methodStore = 0;
constexpr quint16 methodDeflate = 8;
constexpr qsizetype localHeaderSize = 30;  // before the name
constexpr qsizetype directoryRecordSize = 46;

// The stamp in the form of MS-DOS, in local time, as libzip gives it.
std::pair<quint16, quint16> dosTimeAndDate() {
    std::tm local{};
    localtime_r(&stamp, &local);
    const int year = std::max(local.tm_year, 80);
    return {static_cast<quint16>((local.tm_hour << 11) + (local.tm_min << 5) + (local.tm_sec >> 1)),
            static_cast<quint16>(((year - 80) << 9) + ((local.tm_mon + 1) << 5) + local.tm_mday)};
}

// The fields of a record, little-endian, gathered in a room of their own and
// appended at once, with what follows them (a name), by end.
class Record {
public:
    explicit Record(QByteArray& bytes) : bytes_(bytes) {}
    Record& u16(quint16 value) { return gather(qToLittleEndian(value)); }
    Record& u32(quint32 value) { return gather(qToLittleEndian(value)); }
    Record& u64(quint64 value) { return gather(qToLittleEndian(value)); }
    void end(QByteArrayView after = {}) {
        bytes_.append(room_.data(), used_);
        bytes_.append(after);
        used_ = 0;
    }

private:
    template <typename T>
    Record& gather(T value) {
        std::memcpy(room_.data() + used_, &value, sizeof value);
        used_ += sizeof value;
        return *this;
    }
    QByteArray& bytes_;
    std::array<char, 128> room_{};  // the longest: the end records of Zip64 and the end record
    qsizetype used_ = 0;
};

bool isAscii(QByteArrayView name) {
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct Fields {
    quint16 versionNeeded;
    quint16 flags;
    quint16 method;
};

Fields fieldsOf(ZipWriter::Kind kind, bool asciiName) {
    const quint16 utf8 = asciiName ? 0 : utf8NameFlag;
    switch (kind) {
        case ZipWriter::Kind::Deflated:
            return {20, static_cast<quint16>(maximumCompressionFlag | utf8), methodDeflate};
        case ZipWriter::Kind::Empty:
            return {20, utf8, methodStore};
        case ZipWriter::Kind::Stored:
            break;
    }
    return {10, utf8, methodStore};
}

// What an entry's local header and its directory record both hold, from the
// version needed to the name's length, in that order.
struct Described {
    ZipWriter::Kind kind;
    QByteArrayView name;
    quint32 crc;
    quint32 packed;
    quint32 size;
};

Record& describe(Record& record, const Described& entry, std::pair<quint16, quint16> timeAndDate) {
    const Fields fields = fieldsOf(entry.kind, isAscii(entry.name));
    return record.u16(fields.versionNeeded)
        .u16(fields.flags)
        .u16(fields.method)
        .u16(timeAndDate.first)
        .u16(timeAndDate.second)
        .u32(entry.crc)
        .u32(entry.packed)
        .u32(entry.size)
        .u16(static_cast<quint16>(entry.name.size()));
}

}  // namespace

ZipWriter::ZipWriter(Put put) : put_(std::move(put)), timeAndDate_(dosTimeAndDate()) {}

bool ZipWriter::put(const QByteArray& bytes) {
    offset_ += bytes.size();
    return put_(bytes);
}

bool ZipWriter::add(QByteArrayView name, Kind kind, QByteArrayView data, quint32 crc, qint64 size) {
    constexpr qint64 largest = std::numeric_limits<quint32>::max();
    if (name.size() > std::numeric_limits<quint16>::max() || size > largest ||
        data.size() > largest || offset_ > largest) {
        return false;  // beyond what a package of this program holds
    }
    Entry entry;
    entry.nameAt = names_.size();
    entry.nameLength = static_cast<quint16>(name.size());
    entry.kind = kind;
    entry.crc = kind == Kind::Empty ? 0 : crc;
    entry.packed = static_cast<quint32>(data.size());
    entry.size = static_cast<quint32>(size);
    entry.offset = static_cast<quint32>(offset_);
    names_.append(name);
    entries_.push_back(entry);
    QByteArray header;
    header.reserve(localHeaderSize + name.size());
    Record record(header);
    describe(record.u32(0x04034b50), {kind, name, entry.crc, entry.packed, entry.size},
             timeAndDate_)
        .u16(0)
        .end(name);
    if (!put(header)) {
        return false;
    }
    offset_ += data.size();
    return data.isEmpty() || put_(data);
}

bool ZipWriter::append(const ZipWriter& laidOut, const std::function<bool()>& copy) {
    const qint64 shift = offset_;
    if (shift + laidOut.offset_ > std::numeric_limits<quint32>::max()) {
        return false;  // beyond what a package of this program holds
    }
    const qsizetype namesAt = names_.size();
    names_.append(laidOut.names_);
    for (Entry entry : laidOut.entries_) {
        entry.nameAt += namesAt;
        entry.offset += static_cast<quint32>(shift);
        entries_.push_back(entry);
    }
    offset_ += laidOut.offset_;
    return copy();
}

bool ZipWriter::finish() {
    const qint64 directoryAt = offset_;
    constexpr qsizetype written = 1 << 20;  // what goes out at a time
    QByteArray directory;
    directory.reserve(written + directoryRecordSize + std::numeric_limits<quint16>::max());
    for (const Entry& entry : entries_) {
        const QByteArrayView name = QByteArrayView(names_).sliced(entry.nameAt, entry.nameLength);
        Record record(directory);
        describe(record.u32(0x02014b50).u16(madeByUnix),
                 {entry.kind, name, entry.crc, entry.packed, entry.size}, timeAndDate_)
            .u16(0)
            .u16(0)
            .u16(0)
            .u16(0)
            .u32(regularFileAttributes)
            .u32(entry.offset)
            .end(name);
        if (directory.size() >= written) {
            if (!put(directory)) {
                return false;
            }
            directory.resize(0);
        }
    }
    if (!put(directory)) {
        return false;
    }
    const quint64 count = entries_.size();
    const quint64 directorySize = static_cast<quint64>(offset_ - directoryAt);
    QByteArray endRecords;
    Record end(endRecords);
    // More entries than the end record counts take the end record of Zip64 and its locator.
    if (count > 0xFFFF) {
        const qint64 zip64At = offset_;
        end.u32(0x06064b50)
            .u64(44)
            .u16(zip64Version)
            .u16(zip64Version)
            .u32(0)
            .u32(0)
            .u64(count)
            .u64(count)
            .u64(directorySize)
            .u64(static_cast<quint64>(directoryAt));
        end.u32(0x07064b50).u32(0).u64(static_cast<quint64>(zip64At)).u32(1);
    }
    const auto counted = static_cast<quint16>(std::min<quint64>(count, 0xFFFF));
    end.u32(0x06054b50)
        .u16(0)
        .u16(0)
        .u16(counted)
        .u16(counted)
        .u32(static_cast<quint32>(directorySize))
        .u32(static_cast<quint32>(directoryAt))
        .u16(0)
        .end();
    return put(endRecords);
}

}  // namespace formats
