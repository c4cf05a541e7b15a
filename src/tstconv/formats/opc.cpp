/*
 * Finds the parts of an Open Packaging Conventions package through its relationship files.
 * relationshipsOf reads the file that belongs to a part and turns each target into a path from the
 * package's root, mainPart uses it on the package itself to find the main document, and partBytes
 * fetches a part's content. Failures are reported through error, which is left untouched on
 * success.
 */
#include "opc.h"

#include "tstconv/formats/xmlstart.h"

#include <QCoreApplication>
#include <QDir>
#include <QXmlStreamReader>

namespace formats {
namespace {

// target relative to the folder of the part at base, or from the package's
// root where it begins with "/"; empty when it leaves the package.
QString resolved(const QString& base, const QString& target) {
    if (target.isEmpty() || target.contains(u':') || target.contains(u'\\')) {
        return QString();
    }
    QString joined;
    if (target.startsWith(u'/')) {
        joined = target.mid(1);
    } else {
        const qsizetype slash = base.lastIndexOf(u'/');
        joined = (slash < 0 ? QString() : base.left(slash + 1)) + target;
    }
    // Cleaning has to come before the test for "..", which looks only at the start. From
    // "word/document.xml", "../a.xml" becomes "a.xml", while "../../a.xml" becomes "../a.xml" and
    // is refused.
    joined = QDir::cleanPath(joined);
    if (joined.startsWith(QLatin1String("..")) || joined.startsWith(u'/')) {
        return QString();
    }
    return joined;
}

}  // namespace

std::map<QString, Relationship> relationshipsOf(const ZipContents& package, const QString& part,
                                                QString* error) {
    std::map<QString, Relationship> relationships;
    const qsizetype slash = part.lastIndexOf(u'/');
    // "word/document.xml" gives "word/_rels/document.xml.rels", and an empty part gives
    // "_rels/.rels", the relationships of the package.
    const QString path = part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
                         QStringLiteral(".rels");
    const auto found = package.files.find(path);
    // A part without relationships is normal and no error.
    if (found == package.files.end()) {
        return relationships;
    }
    QXmlStreamReader xml(found->second);
    while (nextStartElement(xml)) {
        if (xml.name() != u"Relationship") {
            continue;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        Relationship relationship;
        // Only the last segment of the type's URI is kept, so types that differ just in the URI
        // before it compare equal.
        relationship.type = attributes.value(QLatin1String("Type")).toString().section(u'/', -1);
        relationship.external = attributes.value(QLatin1String("TargetMode")) == u"External";
        if (!relationship.external) {
            relationship.target =
                resolved(part, attributes.value(QLatin1String("Target")).toString());
        }
        // A repeated id replaces the earlier entry.
        relationships[attributes.value(QLatin1String("Id")).toString()] = relationship;
    }
    if (xml.hasError()) {
        *error = QCoreApplication::translate("convert", "%1, line %2: %3")
                     .arg(path)
                     .arg(xml.lineNumber())
                     .arg(xml.errorString());
    }
    // After a syntax error this still holds the entries read before it, so callers have to look at
    // error too.
    return relationships;
}

// With several candidates the one with the lowest id in string order wins, as the map is sorted.
QString mainPart(const ZipContents& package, const QString& fallback, QString* error) {
    for (const auto& [id, relationship] : relationshipsOf(package, QString(), error)) {
        if (relationship.type == u"officeDocument" && !relationship.target.isEmpty()) {
            return relationship.target;
        }
    }
    return fallback;
}

// The pointer leads into package and is valid only as long as that entry is.
const QByteArray* partBytes(const ZipContents& package, const QString& part, QString* error) {
    const auto found = package.files.find(part);
    if (found == package.files.end()) {
        *error = QCoreApplication::translate("convert", "the package holds no %1").arg(part);
        return nullptr;
    }
    return &found->second;
}

}  // namespace formats
