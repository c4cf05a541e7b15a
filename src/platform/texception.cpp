/*
 * Holds an error's message also as UTF-8 and shapes the title and text it is shown with.
 */
#include "texception.h"

#include <QFileInfo>

Exception::Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

QString exceptionTitle(const QString& programPath) {
    QString name = QFileInfo(programPath).fileName();
    name.truncate(name.indexOf(QLatin1Char('.')) < 0 ? name.size()
                                                     : name.indexOf(QLatin1Char('.')));
    // The name, cut at its first dot, keeps only its first letter's case: TstWriter.exe gives
    // Tstwriter.
    return name.left(1) + name.mid(1).toLower();
}

QString exceptionText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}
