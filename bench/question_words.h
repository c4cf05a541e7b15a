#pragma once

#include <QString>
#include <QStringList>

namespace bench {

// The words of the benchmarks' question texts, Russian and English, as an
// author writes them.
inline QStringList questionWords() {
    return QStringLiteral(
               "Какой из приведённых ответов верен для уравнения x + 2 = 5 "
               "при условии что which of the answers below is right, "
               "если считать в десятичной системе счисления?")
        .split(u' ');
}

}  // namespace bench
