/*
 * Cuts a large XML part into slices that can be parsed apart on several cores. One pass over the
 * raw bytes follows the tags just closely enough to know which elements are open, and notes cuts
 * directly inside the named containers. A slice is its range of bytes, with the start tags of the
 * open elements put before it and their end tags after it. Slices can be handed to a callback
 * while the pass still runs; if it fails later, the cuts are dropped, and what those slices gave
 * must not be used.
 */
#include "xmlslices.h"

#include <QtConcurrent/QtConcurrentMap>

#include <cstring>
#include <numeric>

namespace formats {
namespace {

// Cuts stand no deeper than this; deeper elements are only counted.
constexpr size_t maxCutDepth = 16;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether the bytes are UTF-8 by XML's rules: no UTF-16 mark or zero byte at
// the start, and a declaration that names no other encoding.
bool isUtf8(QByteArrayView bytes) {
    // The cutting compares single bytes, which works in UTF-8 because no byte of a longer
    // character equals a markup character. Slices after the first also lack the XML declaration,
    // so a reader takes them as UTF-8.
    if (bytes.size() < 2 || bytes[0] == '\0' || bytes[1] == '\0' || bytes.startsWith("\xFE\xFF") ||
        bytes.startsWith("\xFF\xFE")) {
        return false;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes = bytes.sliced(3);
    }
    if (!bytes.startsWith("<?xml")) {
        return true;
    }
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0) {
        return false;
    }
    const QByteArrayView declaration = bytes.first(end);
    qsizetype at = declaration.indexOf("encoding");
    if (at < 0) {
        return true;
    }
    at += 8;
    while (at < end && (isBlank(declaration[at]) || declaration[at] == '=')) {
        ++at;
    }
    if (at >= end || (declaration[at] != '"' && declaration[at] != '\'')) {
        return false;
    }
    const qsizetype close = declaration.indexOf(declaration[at], at + 1);
    return close > at &&
           declaration.sliced(at + 1, close - at - 1).compare("utf-8", Qt::CaseInsensitive) == 0;
}

// The '>' that ends the tag going on at j, past any quoted value, which may
// hold one; -1 where there is none.
qsizetype tagEnd(const char* d, qsizetype n, qsizetype j) {
    // j stands outside quotes at the start of each round. In a="x>y"> the first > comes after an
    // opening quote, so the search goes on behind the closing quote and finds the last >.
    for (;;) {
        const void* end = std::memchr(d + j, '>', static_cast<size_t>(n - j));
        if (!end) {
            return -1;
        }
        const qsizetype gt = static_cast<const char*>(end) - d;
        qsizetype quote = j;
        while (quote < gt && d[quote] != '"' && d[quote] != '\'') {
            ++quote;
        }
        if (quote == gt) {
            return gt;
        }
        const void* close =
            std::memchr(d + quote + 1, d[quote], static_cast<size_t>(n - quote - 1));
        if (!close) {
            return -1;
        }
        j = static_cast<const char*>(close) - d + 1;
    }
}

QByteArrayView localName(QByteArrayView name) { return name.sliced(name.lastIndexOf(':') + 1); }

}  // namespace

XmlSlices::XmlSlices(const QByteArray& bytes, std::initializer_list<QByteArrayView> containers,
                     qsizetype pieceBytes, const Found& found)
    : bytes_(bytes) {
    if (bytes.size() < 2 * pieceBytes || !isUtf8(bytes) || !cut(containers, pieceBytes, found)) {
        cuts_.clear();
    }
}

// One pass over the markup, as far as cutting needs it: where each tag
// begins and ends, its quoted values, comments, character data sections and
// processing instructions; false at anything else or anything unclosed.
bool XmlSlices::cut(std::initializer_list<QByteArrayView> containers, qsizetype pieceBytes,
                    const Found& found) {
    const char* d = bytes_.constData();
    const qsizetype n = bytes_.size();
    const QByteArrayView all(d, n);
    std::vector<Open> open;
    // depth counts every open element, while open lists only the outermost maxCutDepth of them.
    // The two must move together, so an end tag takes an entry off only when its element was
    // listed.
    size_t depth = 0;
    qsizetype last = 0;
    qsizetype i = 0;
    auto skipTo = [&](const char* end, qsizetype from) {
        const qsizetype at = all.indexOf(QByteArrayView(end), from);
        if (at < 0) {
            return false;
        }
        i = at + static_cast<qsizetype>(std::strlen(end));
        return true;
    };
    while (i < n) {
        const void* next = std::memchr(d + i, '<', static_cast<size_t>(n - i));
        if (!next) {
            break;
        }
        i = static_cast<const char*>(next) - d;
        if (i + 1 >= n) {
            return false;
        }
        const char kind = d[i + 1];
        if (kind == '/') {
            const void* end = std::memchr(d + i + 2, '>', static_cast<size_t>(n - i - 2));
            if (depth == 0 || !end) {
                return false;
            }
            i = static_cast<const char*>(end) - d + 1;
            if (depth <= maxCutDepth) {
                open.pop_back();
            }
            --depth;
            continue;
        }
        if (kind == '?') {
            if (!skipTo("?>", i + 2)) {
                return false;
            }
            continue;
        }
        if (kind == '!') {
            const QByteArrayView rest = all.sliced(i);
            if (rest.startsWith("<!--")) {
                if (!skipTo("-->", i + 4)) {
                    return false;
                }
            } else if (rest.startsWith("<![CDATA[")) {
                if (!skipTo("]]>", i + 9)) {
                    return false;
                }
            } else {
                return false;  // a declaration: the part is read whole, as it must be
            }
            continue;
        }
        const qsizetype j = tagEnd(d, n, i + 1);
        if (j < 0) {
            return false;
        }
        qsizetype nameEnd = i + 1;
        qsizetype local = i + 1;  // where the name's local part begins
        while (nameEnd < j && !isBlank(d[nameEnd]) && d[nameEnd] != '/') {
            if (d[nameEnd] == ':') {
                local = nameEnd + 1;
            }
            ++nameEnd;
        }
        if (nameEnd == i + 1) {
            return false;
        }
        // The cut goes before this tag, a direct child of a cuttable element. With pieceBytes 100
        // and 250 bytes in all, a tag at 90 comes too early, one at 120 cuts, and one at 230 would
        // leave only 20 bytes, so the slices have 120 and 130.
        if (depth >= 1 && depth <= maxCutDepth && open.back().cuttable && i - last >= pieceBytes &&
            n - i >= pieceBytes) {
            cuts_.push_back({i, open});
            last = i;
            if (found) {
                found(slice(cuts_.size() - 1));
            }
        }
        if (d[j - 1] != '/') {
            ++depth;
            if (depth <= maxCutDepth) {
                const QByteArrayView name = all.sliced(local, nameEnd - local);
                bool container = false;
                for (const QByteArrayView c : containers) {
                    container = container || name == c;
                }
                // Below the first container, only containers: an element
                // cut in two must be one whose halves read as the whole.
                const bool below = !open.empty() && open.back().belowContainer;
                // With sheetData as the container, sheetData is cuttable and its rows are not;
                // another sheetData inside a row is not either, since its parent is not cuttable.
                const bool cuttable = container && (!below || open.back().cuttable);
                open.push_back({i, j + 1 - i, nameEnd - i - 1, below || container, cuttable});
            }
        }
        i = j + 1;
    }
    // An element left open makes the cuts void, so the slice after the last cut is handed over
    // only when the whole part has passed.
    if (depth != 0 || cuts_.empty()) {
        return false;
    }
    if (found) {
        found(slice(cuts_.size()));
    }
    return true;
}

// With n cuts, k runs from 0 to n. The slice points to the part's bytes without copying them, so
// they must stay in place while it is used.
XmlSlices::Slice XmlSlices::slice(size_t k) const {
    Slice slice;
    slice.part_ = &bytes_;
    slice.from_ = k == 0 ? 0 : cuts_[k - 1].at;
    slice.to_ = k == cuts_.size() ? bytes_.size() : cuts_[k].at;
    if (k > 0) {
        slice.before_ = cuts_[k - 1].open;
    }
    if (k < cuts_.size()) {
        slice.after_ = cuts_[k].open;
    }
    return slice;
}

// Start tags are copied with their attributes, so namespace prefixes declared there still hold in
// the slice. The end tags run from the innermost element out: with worksheet and sheetData open,
// sheetData is closed first.
QByteArray XmlSlices::Slice::bytes() const {
    const char* d = part_->constData();
    QByteArray slice;
    for (const Open& o : before_) {
        slice.append(d + o.at, o.length);
    }
    slice.append(d + from_, to_ - from_);
    for (auto o = after_.rbegin(); o != after_.rend(); ++o) {
        slice.append("</", 2).append(d + o->at + 1, o->nameLength).append('>');
    }
    return slice;
}

QByteArray XmlSlices::operator[](size_t k) const { return slice(k).bytes(); }

// True where the slice starts inside an element of that name, whose start tag in the slice is then
// a repeat and not a new element.
bool XmlSlices::continues(size_t k, QByteArrayView name) const {
    if (k == 0) {
        return false;
    }
    for (const Open& o : cuts_[k - 1].open) {
        if (localName(QByteArrayView(bytes_).sliced(o.at + 1, o.nameLength)) == name) {
            return true;
        }
    }
    return false;
}

// read is called from several threads at once and in no fixed order, so it must go by k and guard
// what it shares. The call returns when all slices are done.
void forEachSlice(const XmlSlices& slices,
                  const std::function<void(size_t, const QByteArray&)>& read) {
    std::vector<size_t> indexes(slices.size());
    std::iota(indexes.begin(), indexes.end(), size_t{0});
    QtConcurrent::blockingMap(indexes, [&](size_t k) { read(k, slices[k]); });
}

}  // namespace formats
