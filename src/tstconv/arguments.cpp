/*
 * Lets the program take file names whose bytes the system encoding cannot decode, and still print
 * them readably. commandLineOf opens such a file and passes on its /proc/self/fd/ path as the
 * argument, with a map from that path to a name made by shownName. NamedOutput takes a map of this
 * kind and puts the names back into the text on its way to a FILE. As text arrives in pieces, it
 * holds back an ending that may be part of a path, so the FILE must stay open until the destructor
 * has written the rest.
 */
#include "arguments.h"

#include "tstconv/shown.h"

#include <QStringDecoder>

#include <fcntl.h>

#include <utility>

namespace tstconv {
namespace {

constexpr QByteArrayView fdFolder = "/proc/self/fd/";

// How long the UTF-8 sequence at the start of bytes is: 0 where it is none
// (a stray byte, a cut sequence, an overlong form or a surrogate).
qsizetype utf8Length(QByteArrayView bytes) {
    // Needs at least one byte; the size is checked before any later byte is read.
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    const unsigned char lead = at(0);
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The second byte's range rules out bad values: E0 80 would begin an overlong form, ED A0
        // a surrogate, F4 90 a value above U+10FFFF.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (bytes.size() < length || at(1) < low || at(1) > high) {
        return 0;
    }
    for (qsizetype i = 2; i < length; ++i) {
        if (at(i) < 0x80 || at(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

}  // namespace

QString shownName(QByteArrayView bytes) {
    QString shown;
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = utf8Length(bytes.sliced(i));
        if (length == 0) {
            shown += QStringLiteral("\\x") +
                     QStringLiteral("%1")
                         .arg(static_cast<unsigned char>(bytes.at(i)), 2, 16, QLatin1Char('0'))
                         .toUpper();
            // Only one byte is skipped, so reading resumes at the very next: the bytes 61 E9 62
            // give a\xE9b.
            ++i;
            continue;
        }
        shown += shownText(QString::fromUtf8(bytes.sliced(i, length)));
        i += length;
    }
    return shown;
}

CommandLine commandLineOf(int argc, const char* const* argv) {
    CommandLine line;
    for (int i = 0; i < argc; ++i) {
        QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::Stateless);
        const QString decoded = decoder.decode(QByteArrayView(argv[i]));
        if (!decoder.hasError()) {
            line.arguments << decoded;
            continue;
        }
        // Kept open until the program ends, so that the path stays the file's.
        const int fd = ::open(argv[i], O_PATH | O_CLOEXEC);
        if (fd >= 0) {
            const QString path = QString::fromLatin1(fdFolder) + QString::number(fd);
            line.arguments << path;
            // Each descriptor stays open, so no two arguments share a number and no entry is lost
            // to a duplicate key.
            line.shownNames.emplace(path, shownName(argv[i]));
        } else {
            // The lossy text still takes its place, so the later arguments keep their positions.
            line.arguments << decoded;
            line.undecodable << shownName(argv[i]);
        }
    }
    return line;
}

NamedOutput::NamedOutput(std::FILE* file, std::map<QString, QString> names) : file_(file) {
    for (const auto& [path, name] : names) {
        names_.emplace(path.toUtf8(), name.toUtf8());
    }
    open(QIODevice::WriteOnly);
}

NamedOutput::~NamedOutput() {
    // What waited is a whole path now, or no path.
    const auto name = names_.find(pending_);
    put(name != names_.end() ? name->second : pending_);
}

qint64 NamedOutput::readData(char* /*data*/, qint64 /*size*/) { return -1; }

qint64 NamedOutput::writeData(const char* data, qint64 size) {
    QByteArray text = std::exchange(pending_, QByteArray());
    text.append(data, size);
    QByteArray out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(fdFolder, from);
        if (at < 0) {
            break;
        }
        qsizetype end = at + fdFolder.size();
        while (end < text.size() && text.at(end) >= '0' && text.at(end) <= '9') {
            ++end;
        }
        // The number may go on in the next write: "/proc/self/fd/1" followed by "2" must be looked
        // up as 12, not as 1.
        if (end == text.size()) {
            out += QByteArrayView(text).sliced(from, at - from);
            pending_ = text.sliced(at);  // more digits may come
            put(out);
            return size;
        }
        const auto name = names_.find(text.sliced(at, end - at));
        out += QByteArrayView(text).sliced(from, at - from);
        // A path that is not in the map goes out unchanged.
        out += name != names_.end() ? name->second : text.sliced(at, end - at);
        from = end;
    }
    // A tail that may be the start of a path waits for the rest.
    qsizetype keep = std::min<qsizetype>(fdFolder.size() - 1, text.size() - from);
    // Tries the longest ending first: after "see /pro" the last 4 bytes wait and "see " goes out.
    while (keep > 0 && !fdFolder.startsWith(QByteArrayView(text).last(keep))) {
        --keep;
    }
    out += QByteArrayView(text).sliced(from, text.size() - from - keep);
    pending_ = text.last(keep);
    put(out);
    return size;
}

void NamedOutput::put(QByteArrayView bytes) {
    if (!bytes.isEmpty()) {
        std::fwrite(bytes.data(), 1, static_cast<size_t>(bytes.size()), file_);
    }
    std::fflush(file_);
}

}  // namespace tstconv
