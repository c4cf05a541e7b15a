#include "csv.h"

#include "questionfile/codepage.h"
#include "tstconv/formats/text.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <array>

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

}  // namespace

SheetReading readCsv(const QByteArray& bytes) {
    SheetReading reading;
    if (bytes.size() > maxDocumentBytes) {
        reading.error = QCoreApplication::translate("convert", "the file is larger than %1 MiB")
                            .arg(maxDocumentBytes >> 20);
        return reading;
    }
    const std::optional<QString> utf8 = utf8Text(bytes);
    QString text = utf8 ? *utf8 : codepage::decodeReplacing(bytes);
    // Excel's own hint, "sep=;" on a first line of its own, names the
    // separator and is no row of the sheet.
    static const QRegularExpression hint(QStringLiteral("^sep=(.)\\r?\\n"));
    const QRegularExpressionMatch named = hint.match(text);
    const QChar separator = named.hasMatch() ? named.captured(1).at(0) : separatorOf(text);
    if (named.hasMatch()) {
        text.remove(0, named.capturedLength());
    }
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
