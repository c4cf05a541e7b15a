/*
 * Parses the XML of a package into trees of elements, holds them against rules written as code and
 * returns the faults as texts, an empty list meaning that no rule was broken. checkPackage() takes
 * the package as a map from path to bytes, checks the manifest and hands the file at each
 * resource's href to checkItem(), which looks pictures up in the same map. The helpers append to a
 * list passed by reference, so a run goes on after a fault and can report several. A document that
 * cannot be parsed is the exception: its check ends there. Namespaces are compared at the root
 * elements alone; below them local names decide.
 */
#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <map>

// A check of a QTI 2.1 package against the rules of the IMS schemas that its
// kind of item touches (imsqti_v2p1.xsd and the QTI profile of IMS Content
// Packaging): namespaces, required attributes and their types, the order and
// count of children, identifiers that are NCNames, unique and referred to,
// and every file the manifest names present. The schemas are not on the
// machine, so the rules are written out here, from the IMS QTI 2.1 and
// Content Packaging documents.
namespace qtistructure {

// Takes ASCII letters, digits and a few signs, with a letter or underscore first, so "q1" passes
// and "1q" does not. An empty string fails, and with it an attribute that is absent, since at()
// gives an empty string for it.
inline bool isNcName(const QString& s) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
    return pattern.match(s).hasMatch();
}
// Just the two words pass; "1", "0" and an empty string do not.
inline bool isBoolean(QStringView s) { return s == u"true" || s == u"false"; }
// The number itself is dropped, as only ok matters. The conversion follows the C locale whatever
// the system's is: "0.5" passes, "0,5" and an empty string fail.
inline bool isFloat(QStringView s) {
    bool ok = false;
    static_cast<void>(s.toDouble(&ok));
    return ok;
}

// A parsed element: its name, attributes, children, text.
struct Element {
    QString ns;
    // The local name, without a namespace prefix.
    QString name;
    // Keyed by the name as written, prefix included, unlike the element's own name.
    std::map<QString, QString> attributes;
    std::vector<Element> children;
    // The element's own characters, joined; the text of a child stays with the child.
    QString text;
    bool has(const char* a) const { return attributes.count(QString::fromLatin1(a)) != 0; }
    // An absent attribute and an empty one look alike here; has() tells them apart.
    QString at(const char* a) const {
        const auto found = attributes.find(QString::fromLatin1(a));
        return found == attributes.end() ? QString() : found->second;
    }
};

// The reader must stand on a start tag, and it is left on the matching end tag. Each nested call
// consumes its child's end tag, so the first end tag this loop sees is the element's own.
inline Element parseElement(QXmlStreamReader& xml) {
    Element e;
    // Name and attributes are copied before the first readNext(), which moves the reader on to
    // another token.
    e.ns = xml.namespaceUri().toString();
    e.name = xml.name().toString();
    for (const QXmlStreamAttribute& a : xml.attributes()) {
        e.attributes[a.qualifiedName().toString()] = a.value().toString();
    }
    // atEnd() is also true after an error, so broken XML ends the loop at every depth. The tree is
    // then incomplete, and the caller has to ask hasError().
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            e.children.push_back(parseElement(xml));
        } else if (token == QXmlStreamReader::Characters) {
            e.text += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            break;
        }
    }
    return e;
}

inline std::optional<Element> parse(const QByteArray& bytes, QStringList& faults) {
    QXmlStreamReader xml(bytes);
    // Skips what may precede the root, such as the XML declaration and comments.
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {
    }
    if (xml.hasError() || !xml.isStartElement()) {
        faults << QStringLiteral("not well-formed: ") + xml.errorString();
        return std::nullopt;
    }
    Element root = parseElement(xml);
    // An error inside the root shows only now, because parseElement() returns what it has read so
    // far without a sign of it.
    if (xml.hasError()) {
        faults << QStringLiteral("not well-formed: ") + xml.errorString();
        return std::nullopt;
    }
    return root;
}

// Children's names must follow the order given, each within its count.
struct Slot {
    const char* name;
    // 0 makes the child optional.
    int least;
    int most;  // -1: unbounded
};
// Walks children and slots together, and the slot moves forward only. With prompt 0 to 1 and
// simpleChoice 1 or more, the children simpleChoice, prompt pass over the first slot, count one
// choice in the second, then run out of slots at the prompt, which is reported as not allowed
// there.
inline void checkSequence(const Element& e, const std::vector<Slot>& slots, QStringList& faults) {
    size_t slot = 0;
    int count = 0;
    for (const Element& child : e.children) {
        while (slot < slots.size() && child.name != QLatin1String(slots[slot].name)) {
            // A slot is left for good here, so its least count can be judged now.
            if (count < slots[slot].least) {
                faults << e.name + QStringLiteral(" lacks ") + QLatin1String(slots[slot].name);
            }
            ++slot;
            count = 0;
        }
        // The name is unknown or comes too late. No slot is left to measure the remaining children
        // against, so the check ends with this fault.
        if (slot == slots.size()) {
            faults << e.name + QStringLiteral(" may not hold ") + child.name +
                          QStringLiteral(" there");
            return;
        }
        // The second test is needed because any count is greater than the -1 of an unbounded slot.
        // Each child beyond the limit adds a fault of its own.
        if (++count > slots[slot].most && slots[slot].most >= 0) {
            faults << e.name + QStringLiteral(" holds too many ") + child.name;
        }
    }
    // The first round judges the slot the last child was in, with its count; the reset comes after
    // it, so the slots behind it are judged with 0. An element without children gets a fault for
    // each slot that must be filled.
    for (; slot < slots.size(); ++slot, count = 0) {
        if (count < slots[slot].least) {
            faults << e.name + QStringLiteral(" lacks ") + QLatin1String(slots[slot].name);
        }
    }
}

// Asks for presence, not for a value: an empty alt passes.
inline void require(const Element& e, std::initializer_list<const char*> names,
                    QStringList& faults) {
    for (const char* name : names) {
        if (!e.has(name)) {
            faults << e.name + QStringLiteral(" lacks the attribute ") + QLatin1String(name);
        }
    }
}

// Looks at direct children; plain characters are not among them, since the parser keeps those in
// text.
inline void checkInline(const Element& e, QStringList& faults) {
    for (const Element& child : e.children) {
        if (child.name == u"img") {
            require(child, {"src", "alt"}, faults);
        } else if (child.name != u"br" && child.name != u"span" && child.name != u"em" &&
                   child.name != u"strong") {
            faults << e.name + QStringLiteral(" may not hold ") + child.name;
        }
    }
}

// itemPath is the item's own key in the package, needed to resolve the pictures it refers to.
inline QStringList checkItem(const QByteArray& bytes, const std::map<QString, QByteArray>& package,
                             const QString& itemPath) {
    QStringList faults;
    const std::optional<Element> root = parse(bytes, faults);
    if (!root) {
        return faults;
    }
    // A wrong root is noted and the check goes on, so the faults that follow may stem from it.
    if (root->ns != u"http://www.imsglobal.org/xsd/imsqti_v2p1" ||
        root->name != u"assessmentItem") {
        faults << QStringLiteral("the root is no QTI 2.1 assessmentItem");
    }
    require(*root, {"identifier", "title", "adaptive", "timeDependent"}, faults);
    if (!isNcName(root->at("identifier"))) {
        faults << QStringLiteral("the item identifier is no NCName");
    }
    if (!isBoolean(root->at("adaptive")) || !isBoolean(root->at("timeDependent"))) {
        faults << QStringLiteral("adaptive and timeDependent are booleans");
    }
    checkSequence(*root,
                  {{"responseDeclaration", 0, -1},
                   {"outcomeDeclaration", 0, -1},
                   {"templateDeclaration", 0, -1},
                   {"templateProcessing", 0, 1},
                   {"stylesheet", 0, -1},
                   {"itemBody", 0, 1},
                   {"responseProcessing", 0, 1},
                   {"modalFeedback", 0, -1}},
                  faults);
    // Both sets are filled from the declarations and read at itemBody, in one pass. That relies on
    // the order checkSequence() asks for just above: an interaction that comes before its
    // declaration is reported as undeclared.
    QSet<QString> responses;
    QSet<QString> mapKeys;
    for (const Element& child : root->children) {
        if (child.name == u"responseDeclaration" || child.name == u"outcomeDeclaration") {
            require(child, {"identifier", "cardinality"}, faults);
            if (!isNcName(child.at("identifier"))) {
                faults << QStringLiteral("a declaration identifier is no NCName");
            }
            static const QStringList cardinalities{
                QStringLiteral("single"), QStringLiteral("multiple"), QStringLiteral("ordered"),
                QStringLiteral("record")};
            // An absent cardinality is reported twice, as a missing attribute and as an unknown
            // value.
            if (!cardinalities.contains(child.at("cardinality"))) {
                faults << QStringLiteral("unknown cardinality");
            }
        }
        if (child.name == u"outcomeDeclaration") {
            checkSequence(child, {{"defaultValue", 0, 1}}, faults);
        }
        if (child.name == u"responseDeclaration") {
            responses.insert(child.at("identifier"));
            checkSequence(child,
                          {{"defaultValue", 0, 1},
                           {"correctResponse", 0, 1},
                           {"mapping", 0, 1},
                           {"areaMapping", 0, 1}},
                          faults);
            for (const Element& part : child.children) {
                if (part.name == u"correctResponse") {
                    checkSequence(part, {{"value", 1, -1}}, faults);
                }
                if (part.name == u"mapping") {
                    checkSequence(part, {{"mapEntry", 1, -1}}, faults);
                    // The attribute is optional, so its type is judged only where it is present.
                    if (part.has("defaultValue") && !isFloat(part.at("defaultValue"))) {
                        faults << QStringLiteral("defaultValue is no float");
                    }
                    for (const Element& entry : part.children) {
                        require(entry, {"mapKey", "mappedValue"}, faults);
                        if (!isFloat(entry.at("mappedValue"))) {
                            faults << QStringLiteral("a mappedValue is no float");
                        }
                        // One set serves all mappings of the item, so every key must name a choice
                        // in each choiceInteraction.
                        mapKeys.insert(entry.at("mapKey"));
                    }
                }
            }
        }
        if (child.name == u"itemBody") {
            for (const Element& block : child.children) {
                if (block.name == u"p") {
                    checkInline(block, faults);
                    for (const Element& inl : block.children) {
                        if (inl.name == u"img") {
                            // A picture's src is relative to the item's folder. For "items/q1.xml"
                            // the slash is at 5, left(6) gives "items/", and "a.png" is looked up
                            // as "items/a.png". Without a slash the index is -1, left(0) is empty
                            // and src is the whole path.
                            const qsizetype slash = itemPath.lastIndexOf(u'/');
                            const QString path = itemPath.left(slash + 1) + inl.at("src");
                            if (package.count(path) == 0) {
                                faults << QStringLiteral("the picture is not in the package");
                            }
                        }
                    }
                } else if (block.name == u"choiceInteraction") {
                    require(block, {"responseIdentifier", "maxChoices"}, faults);
                    if (!responses.contains(block.at("responseIdentifier"))) {
                        faults << QStringLiteral("the interaction's response is not declared");
                    }
                    if (block.has("shuffle") && !isBoolean(block.at("shuffle"))) {
                        faults << QStringLiteral("shuffle is a boolean");
                    }
                    checkSequence(block, {{"prompt", 0, 1}, {"simpleChoice", 1, -1}}, faults);
                    QSet<QString> ids;
                    for (const Element& choice : block.children) {
                        require(choice, {"identifier"}, faults);
                        if (!isNcName(choice.at("identifier")) ||
                            ids.contains(choice.at("identifier"))) {
                            faults << QStringLiteral("choice identifiers are unique NCNames");
                        }
                        ids.insert(choice.at("identifier"));
                        checkInline(choice, faults);
                    }
                    // Runs after all identifiers of the interaction are gathered, so a key may
                    // name its last choice as well.
                    for (const QString& key : mapKeys) {
                        if (!ids.contains(key)) {
                            faults << QStringLiteral("a mapKey names no choice");
                        }
                    }
                } else {
                    // Paragraphs and choice interactions are the two blocks accepted here.
                    faults << QStringLiteral("itemBody may not hold ") + block.name;
                }
            }
        }
        // An absent template is an empty string and fails too, so processing rules written out in
        // the item without a template count as a fault.
        if (child.name == u"responseProcessing" && !child.at("template").startsWith(u"http://")) {
            faults << QStringLiteral("the response processing template is no URI");
        }
    }
    return faults;
}

// The whole package: the manifest and every item it names.
inline QStringList checkPackage(const std::map<QString, QByteArray>& package) {
    QStringList faults;
    // The key must match exactly, so a manifest inside a folder is not found.
    const auto manifest = package.find(QStringLiteral("imsmanifest.xml"));
    if (manifest == package.end()) {
        return {QStringLiteral("no imsmanifest.xml at the root")};
    }
    const std::optional<Element> root = parse(manifest->second, faults);
    if (!root) {
        return faults;
    }
    if (root->ns != u"http://www.imsglobal.org/xsd/imscp_v1p1" || root->name != u"manifest") {
        faults << QStringLiteral("the root is no IMS CP manifest");
    }
    require(*root, {"identifier"}, faults);
    checkSequence(*root, {{"metadata", 0, 1}, {"organizations", 1, 1}, {"resources", 1, 1}},
                  faults);
    // Starting with the manifest's own identifier makes a resource that repeats it a duplicate.
    QSet<QString> ids{root->at("identifier")};
    for (const Element& part : root->children) {
        if (part.name == u"metadata") {
            checkSequence(part, {{"schema", 1, 1}, {"schemaversion", 1, 1}}, faults);
        }
        // Of the other parts, organizations is checked for its presence and place, not for its
        // content.
        if (part.name != u"resources") {
            continue;
        }
        for (const Element& resource : part.children) {
            require(resource, {"identifier", "type", "href"}, faults);
            if (!isNcName(resource.at("identifier")) || ids.contains(resource.at("identifier"))) {
                faults << QStringLiteral("resource identifiers are unique NCNames");
            }
            ids.insert(resource.at("identifier"));
            if (resource.at("type") != u"imsqti_item_xmlv2p1") {
                faults << QStringLiteral("a resource is no QTI 2.1 item");
            }
            checkSequence(resource, {{"metadata", 0, 1}, {"file", 1, -1}, {"dependency", 0, -1}},
                          faults);
            // The resource's href must turn up again among the files it lists; one match is
            // enough, wherever it stands.
            bool listsItself = false;
            for (const Element& file : resource.children) {
                if (package.count(file.at("href")) == 0) {
                    faults << QStringLiteral("a file is missing: ") + file.at("href");
                }
                listsItself = listsItself || file.at("href") == resource.at("href");
            }
            if (!listsItself) {
                faults << QStringLiteral("a resource does not list its own file");
            }
            // An item that is not in the package has a fault by now: a missing file if the
            // resource lists it, or else a resource that does not list its own file. So it is
            // passed over here without another.
            const auto item = package.find(resource.at("href"));
            if (item != package.end()) {
                faults += checkItem(item->second, package, item->first);
            }
        }
    }
    return faults;
}

}  // namespace qtistructure
