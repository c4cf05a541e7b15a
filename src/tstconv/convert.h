#pragma once

#include <QString>
#include <QStringList>

// `tstconv convert IN OUT`: questions from GIFT, Aiken, Moodle XML, a QTI 2.1
// package, a spreadsheet or a document into a question file, and from a
// question file into any of them but documents.
namespace tstconv {

// The formats a conversion reads and writes.
enum class Format { Tst, Gift, Aiken, MoodleXml, Qti21, Xlsx, Ods, Csv, Text, Docx, Odt };

// How a conversion goes, as its options give it.
struct ConvertOptions {
    QString input;
    QString output;
    Format from = Format::Tst;
    Format to = Format::Tst;
    bool skip = false;     // write what can be written when a question is not taken
    qint64 scale = 1;      // what a fraction of 100 % is worth in a question file
    bool nearest = false;  // move fractions Moodle does not accept to the nearest it does
    QString pictures;      // where pictures named by paths of another machine are looked up
    QString sheet;         // the sheet of a workbook to read; empty for the first
};

// What a conversion did: a report line for every question that was changed
// or dropped, and whether anything was written.
struct ConvertOutcome {
    QStringList report;
    QString error;  // why nothing could be read or written; empty otherwise
    int dropped = 0;
    bool written = false;
};

// Reads options.input and writes options.output as the options say.
ConvertOutcome convert(const ConvertOptions& options);

}  // namespace tstconv
