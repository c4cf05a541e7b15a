#pragma once

#include "tstconv/formats/item.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The documents of a QTI 2.1 package that this program writes: an
// assessmentItem per question and the manifest that lists them. They are
// written straight as UTF-8 text, the same bytes that QXmlStreamWriter gives
// with auto-formatting, several times faster: a package of many questions
// spends much of its time making them.
namespace formats {

// The document of an item whose identifier is id; its first picture, if any, at
// picturePath inside the package.
QByteArray itemDocument(const Item& item, const QString& id, const QString& picturePath);

// The same made by QXmlStreamWriter, which itemDocument takes for the texts it
// does not write itself (characters the writer drops or cannot encode).
QByteArray writtenItemDocument(const Item& item, const QString& id, const QString& picturePath);

// An item's entry in the manifest: the item's number names its identifier and file.
struct Resource {
    int number = 0;
    QString picture;  // the picture's file, empty for none
};

QString resourceId(const Resource& r);
QString resourceFile(const Resource& r);

// The manifest comes in parts, so that its resources can be added a batch at
// a time as the items are made: the start, the resources of each batch (first
// for those that come first), and the end (none where no resource came).
QByteArray manifestStart();
QByteArray manifestResources(const std::vector<Resource>& resources, bool first);
QByteArray manifestEnd(bool none);

}  // namespace formats
