#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

namespace tstconv {

// Why base is no Windows folder a question file's pictures can be named from
// (a drive letter and a backslash, or \\server\share, then names joined by
// backslashes, every character one Windows-1251 holds), or nothing.
std::optional<QString> windowsFolderProblem(const QString& base);

// tstconv pack FILE.tst FOLDER --base 'C:\Тесты\физика': what goes to the
// testing computer. FOLDER gets FILE.tst, whose pictures are named
// <base>\<picture's file>, and every picture, as a kind the testing program
// shows. A picture that cannot be had stops it, unless --skip.
int runPack(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace tstconv
