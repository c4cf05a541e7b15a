#pragma once

#include <QFontDatabase>
#include <QString>
#include <QStringList>

// The first of the families, in the order of preference, that this system
// has: the form's designed fonts are not on Linux and stand for these.
inline QString firstInstalled(const QStringList& families) {
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : families) {
        if (installed.contains(family)) {
            return family;
        }
    }
    return QStringLiteral("<none of them installed>");
}
