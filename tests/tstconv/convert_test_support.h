#pragma once

#include "questionfile/codepage.h"
#include "tstconv/tstconv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <map>

// What the convert tests share: running the tool as its command line does,
// the bytes of a question file made from its lines, and the report read back.
namespace converttest {

struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// A command of the tool, its name first among the arguments.
inline Outcome runCommand(const QStringList& arguments) {
    Outcome outcome;
    QTextStream out(&outcome.out);
    QTextStream err(&outcome.err);
    outcome.code = tstconv::run(QStringList{QStringLiteral("tstconv")} + arguments, out, err);
    out.flush();
    err.flush();
    return outcome;
}

inline Outcome runTool(const QStringList& arguments) {
    return runCommand(QStringList{QStringLiteral("convert")} + arguments);
}

// A question file's bytes: the lines in Windows-1251, each with CR LF.
inline QByteArray tstBytes(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += codepage::encode(line).value() + "\r\n";
    }
    return bytes;
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The report by question number: true where the question was not taken. A
// line may begin with the input's name and line.
inline std::map<int, bool> reportedQuestions(const QString& report) {
    std::map<int, bool> reported;
    static const QRegularExpression line(QStringLiteral("^(?:.*:\\d+: )?Question (\\d+)"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(report); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype end = report.indexOf(u'\n', match.capturedEnd());
        const QString text = report.mid(match.capturedStart(), end - match.capturedStart());
        reported[match.captured(1).toInt()] = text.contains(QLatin1String("not taken"));
    }
    return reported;
}

}  // namespace converttest
