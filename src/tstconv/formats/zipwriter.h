#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <functional>
#include <utility>
#include <vector>

// A zip package laid out one entry after another, as libzip lays out the same
// entries with the same fixed time stamp, so that a package keeps the bytes
// it has always had; the bytes go out as they are laid out and are never
// held whole.
namespace formats {

class ZipWriter {
public:
    // Takes the package's next bytes; false when they could not be written.
    using Put = std::function<bool(QByteArrayView bytes)>;
    explicit ZipWriter(Put put);

    // How an entry's data is held.
    enum class Kind {
        Deflated,  // raw deflate at the highest level
        Empty,     // an empty file
        Stored,    // as it is, asked for (OpenDocument's media type)
    };

    // The next entry: its name (UTF-8), its data, and the size and CRC of
    // its bytes. False when the package could not take it.
    bool add(QByteArrayView name, Kind kind, QByteArrayView data, quint32 crc, qint64 size);

    // The entries that another writer laid out, as the next ones: copy puts
    // that writer's bytes here, and the entries keep their places in them.
    bool append(const ZipWriter& laidOut, const std::function<bool()>& copy);

    // The central directory and its end, after the last entry.
    bool finish();

    // The bytes laid out so far.
    qint64 size() const { return offset_; }

private:
    // An entry as the central directory names it.
    struct Entry {
        qsizetype nameAt = 0;  // in names_
        quint16 nameLength = 0;
        Kind kind = Kind::Deflated;
        quint32 crc = 0;
        quint32 packed = 0;
        quint32 size = 0;
        quint32 offset = 0;
    };

    bool put(const QByteArray& bytes);

    Put put_;
    std::pair<quint16, quint16> timeAndDate_;  // of every entry: the fixed stamp, as MS-DOS has it
    std::vector<Entry> entries_;
    QByteArray names_;
    qint64 offset_ = 0;
};

}  // namespace formats
