#pragma once

#include "tstconv/formats/zippackage.h"

#include <QString>

#include <map>

// The parts of an Office Open XML package (.docx, .xlsx) and the
// relationships between them, read from a package already in memory.
namespace formats {

struct Relationship {
    QString type;    // the last segment of its type: "officeDocument", "worksheet", "image"
    QString target;  // the part's path inside the package; empty when it leaves it
    bool external = false;
};

// The relationships of a part ("xl/workbook.xml": "xl/_rels/workbook.xml.rels"),
// by their Id; empty where the part has none. error is set when the
// relationships part is no sound XML.
std::map<QString, Relationship> relationshipsOf(const ZipContents& package, const QString& part,
                                                QString* error);

// The path of the package's main part, as its relationships name it, or
// fallback where they do not.
QString mainPart(const ZipContents& package, const QString& fallback, QString* error);

// The text of a part, or nothing with error set when the package lacks it.
const QByteArray* partBytes(const ZipContents& package, const QString& part, QString* error);

}  // namespace formats
