#include "csv.h"

#include "questionfile/codepage.h"
#include "tstconv/formats/inparallel.h"
#include "tstconv/formats/text.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

namespace formats {
namespace {

// The cells of the first row with this separator: a quote opens a quoted
// cell only at the cell's start, as the reader takes it.
int firstRowCells(const QString& text, QChar separator) {
    int cells = 1;
    bool quoted = false;
    bool atStart = true;
    for (const QChar c : text) {
        if (quoted) {
            quoted = c != u'"';  // a doubled quote closes and opens again
        } else if (c == u'"' && atStart) {
            quoted = true;
        } else if (c == u'\n' || c == u'\r') {
            break;
        } else if (c == separator) {
            ++cells;
            atStart = true;
            continue;
        }
        atStart = false;
    }
    return cells;
}

QChar separatorOf(const QString& text) {
    QChar best = u',';
    int most = 0;
    for (const QChar candidate : {QChar(u'\t'), QChar(u';'), QChar(u',')}) {
        const int cells = firstRowCells(text, candidate);
        if (cells > most) {
            most = cells;
            best = candidate;
        }
    }
    return best;
}

// The rows of the whole text, cell by cell: what a faulty file is read with,
// so that its error names the cell or row where the reading stops.
SheetReading readWhole(QStringView text, QChar separator) {
    SheetReading reading;
    SheetBuilder builder;
    int row = 1;
    int column = 0;
    QString cell;
    bool quoted = false;     // inside quotes
    bool wasQuoted = false;  // the cell began with a quote
    int quoteRow = 0;
    auto put = [&] {
        const bool ok = builder.put(row, column, cell);
        cell.clear();
        wasQuoted = false;
        return ok;
    };
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < size && text.at(i + 1) == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == u'"' && cell.isEmpty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
            quoteRow = row;
        } else if (c == separator) {
            if (!put()) {
                reading.error = builder.error;
                return reading;
            }
            ++column;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n') {
                ++i;
            }
            if (!put()) {
                reading.error = builder.error;
                return reading;
            }
            ++row;
            column = 0;
        } else {
            cell += c;  // a quote inside an unquoted cell is a quote
        }
        if (cell.size() > maxCellChars) {
            reading.error =
                QCoreApplication::translate("convert", "cell %1 holds more than %2 characters")
                    .arg(cellName(column, row))
                    .arg(maxCellChars);
            return reading;
        }
    }
    if (quoted) {
        reading.error =
            QCoreApplication::translate("convert", "the quotes opened in row %1 are never closed")
                .arg(quoteRow);
        return reading;
    }
    if (!put()) {
        reading.error = builder.error;
        return reading;
    }
    reading.sheet = builder.take(QString());
    return reading;
}

// The cells of the rows in a piece of the text that begins a record (row
// first, column A) and ends after one: each cell taken as a run of the text
// rather than character by character. False where anything is amiss (a
// quote left open, a cell or the sheet beyond its limits): the whole text is
// then read as before, for its error.
bool readPiece(QStringView text, QChar separator, int row, SheetBuilder& builder) {
    const qsizetype size = text.size();
    int column = 0;
    qsizetype i = 0;
    while (i < size) {
        QString cell;
        if (text[i] == u'"') {
            // Quoted: runs between the quotes, a doubled one a quote.
            for (++i;;) {
                const qsizetype quote = text.indexOf(u'"', i);
                if (quote < 0) {
                    return false;
                }
                cell += text.sliced(i, quote - i);
                i = quote + 1;
                if (i < size && text[i] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    break;
                }
            }
        }
        // Up to the cell's end; a quote here is a quote.
        qsizetype end = i;
        while (end < size && text[end] != separator && text[end] != u'\r' && text[end] != u'\n') {
            ++end;
        }
        cell += text.sliced(i, end - i);
        if (cell.size() > maxCellChars || !builder.put(row, column, cell)) {
            return false;
        }
        if (end == size) {
            break;
        }
        i = end + 1;
        if (text[end] == separator) {
            ++column;
            continue;
        }
        if (text[end] == u'\r' && i < size && text[i] == u'\n') {
            ++i;
        }
        ++row;
        column = 0;
    }
    return true;
}

// Where a record begins: its place in the text and its row.
struct RecordStart {
    qsizetype at = 0;
    int row = 1;
};

// The records that begin pieces of the text of about pieceChars each, the
// first at the text's start, found as the reader reads: a quote opens a
// quoted cell only at a cell's start, so a line break between quotes is in
// a cell and begins nothing.
std::vector<RecordStart> recordStarts(QStringView text, QChar separator, qsizetype pieceChars) {
    std::vector<RecordStart> starts{{}};
    const qsizetype size = text.size();
    int row = 1;
    bool atStart = true;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c == u'"' && atStart) {
            // To the quote that closes: a doubled one is no end.
            for (;;) {
                i = text.indexOf(u'"', i + 1);
                if (i < 0) {
                    return starts;  // never closed: the whole reading says where
                }
                if (i + 1 < size && text[i + 1] == u'"') {
                    ++i;
                } else {
                    break;
                }
            }
            atStart = false;
        } else if (c == separator) {
            atStart = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') {
                ++i;
            }
            ++row;
            atStart = true;
            if (i + 1 - starts.back().at >= pieceChars && i + 1 < size) {
                starts.push_back({i + 1, row});
            }
        } else {
            atStart = false;
        }
    }
    return starts;
}

// The rows of the text a piece to a core; nothing where a piece does not read.
std::optional<Sheet> readPieces(QStringView text, QChar separator, qsizetype pieceChars) {
    const std::vector<RecordStart> starts = recordStarts(text, separator, pieceChars);
    struct Piece {
        SheetBuilder builder;
        bool read = false;
    };
    std::vector<Piece> pieces(starts.size());
    forEachIndex(starts.size(), 1, [&](size_t k) {
        const qsizetype end = k + 1 < starts.size() ? starts[k + 1].at : text.size();
        pieces[k].read = readPiece(text.sliced(starts[k].at, end - starts[k].at), separator,
                                   starts[k].row, pieces[k].builder);
    });
    Sheet sheet;
    qint64 held = 0;
    for (Piece& piece : pieces) {
        held += piece.builder.held();
        if (!piece.read || held > maxSheetChars) {
            return std::nullopt;
        }
        std::vector<SheetRow> rows = piece.builder.take(QString()).rows;
        if (sheet.rows.empty()) {
            sheet.rows = std::move(rows);
        } else {
            std::move(rows.begin(), rows.end(), std::back_inserter(sheet.rows));
        }
    }
    return sheet;
}

// The bytes cut after a line feed about every pieceBytes: UTF-8 and
// Windows-1251 alike keep such a piece's characters whole.
std::vector<QByteArrayView> linePieces(const QByteArray& bytes, qsizetype pieceBytes) {
    std::vector<QByteArrayView> pieces;
    const QByteArrayView all(bytes);
    qsizetype from = 0;
    while (from < all.size()) {
        qsizetype end = all.size();
        if (from + pieceBytes < all.size()) {
            const qsizetype feed = all.indexOf('\n', from + pieceBytes - 1);
            end = feed < 0 ? all.size() : feed + 1;
        }
        pieces.push_back(all.sliced(from, end - from));
        from = end;
    }
    return pieces;
}

// The pieces' texts joined, on all cores.
QString joined(const std::vector<QString>& texts) {
    std::vector<qsizetype> at{0};
    for (const QString& text : texts) {
        at.push_back(at.back() + text.size());
    }
    QString all(at.back(), Qt::Uninitialized);
    QChar* out = all.data();
    forEachIndex(texts.size(), 1,
                 [&](size_t k) { std::copy(texts[k].begin(), texts[k].end(), out + at[k]); });
    return all;
}

// The file's text: UTF-8 where all of it is (a byte-order mark dropped),
// else Windows-1251; decoded a piece to a core, as utf8Text and
// codepage::decodeReplacing decode it whole.
QString textOf(const QByteArray& bytes, qsizetype pieceBytes) {
    const std::vector<QByteArrayView> pieces = linePieces(bytes, pieceBytes);
    std::vector<QString> texts(pieces.size());
    std::vector<char> utf8(pieces.size());
    forEachIndex(pieces.size(), 1, [&](size_t k) {
        // Only the file's start may hold a mark the decoder drops.
        QStringDecoder decoder(
            QStringDecoder::Utf8,
            k == 0 ? QStringDecoder::Flag::Stateless
                   : QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        texts[k] = decoder.decode(pieces[k]);
        utf8[k] = !decoder.hasError();
    });
    if (std::find(utf8.begin(), utf8.end(), 0) != utf8.end()) {
        forEachIndex(pieces.size(), 1,
                     [&](size_t k) { texts[k] = codepage::decodeReplacing(pieces[k]); });
    } else if (!texts.empty() && texts.front().startsWith(QChar(0xFEFF))) {
        texts.front().remove(0, 1);
    }
    return joined(texts);
}

}  // namespace

SheetReading readCsv(const QByteArray& bytes, qsizetype pieceBytes) {
    if (bytes.size() > maxDocumentBytes) {
        return {{},
                QCoreApplication::translate("convert", "the file is larger than %1 MiB")
                    .arg(maxDocumentBytes >> 20)};
    }
    // A small file is read whole, as a faulty one is.
    const bool whole = bytes.size() < 2 * pieceBytes;
    QString all;
    if (whole) {
        const std::optional<QString> utf8 = utf8Text(bytes);
        all = utf8 ? *utf8 : codepage::decodeReplacing(bytes);
    } else {
        all = textOf(bytes, pieceBytes);
    }
    // Excel's own hint, "sep=;" on a first line of its own, names the
    // separator and is no row of the sheet.
    static const QRegularExpression hint(QStringLiteral("^sep=(.)\\r?\\n"));
    const QRegularExpressionMatch named = hint.match(all);
    const QChar separator = named.hasMatch() ? named.captured(1).at(0) : separatorOf(all);
    const QStringView text = QStringView(all).sliced(named.hasMatch() ? named.capturedLength() : 0);
    if (!whole) {
        if (std::optional<Sheet> sheet = readPieces(text, separator, pieceBytes)) {
            return {std::move(*sheet), QString()};
        }
    }
    return readWhole(text, separator);
}

QByteArray writeCsv(const std::vector<Item>& items) {
    QString out(QChar(0xFEFF));
    for (const SheetRow& row : sheetOfItems(items).rows) {
        for (size_t c = 0; c < row.cells.size(); ++c) {
            if (c > 0) {
                out += u';';
            }
            const QString& cell = row.cells[c];
            const bool quote = cell.contains(u';') || cell.contains(u'"') || cell.contains(u'\n') ||
                               cell.contains(u'\r') || cell.trimmed() != cell;
            if (quote) {
                out += u'"' + QString(cell).replace(u'"', QLatin1String("\"\"")) + u'"';
            } else {
                out += cell;
            }
        }
        out += QLatin1String("\r\n");
    }
    return out.toUtf8();
}

}  // namespace formats
