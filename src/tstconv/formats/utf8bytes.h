#pragma once

#include <QByteArray>
#include <QStringView>

// Text written straight into a file's bytes, for the writers that make most
// of a large file's bytes without a QString of their own.
namespace formats {

// Appends text to out in UTF-8: the bytes QString::toUtf8 gives it.
void appendUtf8(QByteArray& out, QStringView text);

}  // namespace formats
