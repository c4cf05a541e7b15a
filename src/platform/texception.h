#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// An error raised by a platform operation, with the text the author is shown.
class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString& Message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// The default error box's title: the program file's name without its folder
// and without everything from its first full stop on, all letters after the
// first in lower case.
QString exceptionTitle(const QString& programPath);

// The default error box's text: the message with a full stop added, unless it
// ends in one or in a character that sorts below it.
QString exceptionText(const QString& message);
