#include "xmltokens.h"

#include <QStringDecoder>

#include <expat.h>

#include <climits>
#include <cstring>
#include <memory>

namespace formats {

// The namespace the prefix "xml" is bound to without a declaration.
constexpr QByteArrayView xmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr QByteArrayView xmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// libexpat reads the document; the namespaces are resolved here, which is
// far quicker than libexpat's own resolution, that spells every namespace
// out in each name.
struct XmlTokensParser {
    XmlTokensParser(XmlTokens& t, XML_Parser p) : tokens(t), parser(p) {
        bindings.push_back({"xml", internedUri(xmlNamespace)});
    }

    struct Binding {
        QByteArray prefix;  // empty for the default namespace
        quint16 uri = 0;
    };
    struct Open {
        quint32 token = 0;
        size_t bindings = 0;  // before its declarations
    };
    // A name as the document spells it: its prefix, if any, and local part.
    struct Name {
        QByteArrayView prefix;
        QByteArrayView local;
        bool prefixed = false;
    };

    XmlTokens& tokens;
    XML_Parser parser;
    QStringDecoder utf8{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    std::vector<QByteArray> uris;  // tokens.uris_ as the document spells them
    std::vector<Binding> bindings;
    std::vector<Open> open;
    std::vector<Name> names;  // of the attributes of the start tag being read
    bool refused = false;

    // Stops the reading: the document is Qt's reader's to read.
    void refuse() {
        refused = true;
        XML_StopParser(parser, XML_FALSE);
    }

    XmlTokens::Piece append(const char* bytes, size_t size) {
        XmlTokens::Piece piece;
        piece.at = static_cast<quint32>(tokens.text_.size());
        QString& text = tokens.text_;
        text.resize(text.size() + static_cast<qsizetype>(size));
        QChar* out = text.data() + piece.at;
        size_t i = 0;
        for (; i < size && static_cast<unsigned char>(bytes[i]) < 0x80; ++i) {
            out[i] = QChar(static_cast<char16_t>(bytes[i]));  // ASCII, the most of it
        }
        if (i < size) {
            out = utf8.appendToBuffer(out + i, QByteArrayView(bytes + i, size - i));
            text.truncate(out - text.constData());
        }
        piece.size = static_cast<quint32>(text.size()) - piece.at;
        return piece;
    }

    XmlTokens::Piece append(QByteArrayView bytes) {
        return append(bytes.data(), static_cast<size_t>(bytes.size()));
    }

    // The parts of a name; refused where it is not ASCII, which Qt's reader
    // would judge by rules of its own, or is no name of a namespace.
    Name split(const char* name) {
        Name parts;
        size_t colon = 0;
        size_t size = 0;
        for (; name[size]; ++size) {
            const auto c = static_cast<unsigned char>(name[size]);
            if (c >= 0x80 || (c == ':' && parts.prefixed)) {
                refuse();
            } else if (c == ':') {
                parts.prefixed = true;
                colon = size;
            }
        }
        if (parts.prefixed) {
            parts.prefix = QByteArrayView(name, static_cast<qsizetype>(colon));
            parts.local =
                QByteArrayView(name + colon + 1, static_cast<qsizetype>(size - colon - 1));
            if (parts.prefix.isEmpty() || parts.local.isEmpty()) {
                refuse();
            }
        } else {
            parts.local = QByteArrayView(name, static_cast<qsizetype>(size));
        }
        return parts;
    }

    // The namespace a prefix stands for, the innermost declaration first;
    // none for no prefix without a default namespace.
    quint16 resolved(const Name& name, bool attribute) {
        if (!name.prefixed && attribute) {
            return 0;
        }
        const QByteArrayView prefix = name.prefixed ? name.prefix : QByteArrayView("");
        for (size_t k = bindings.size(); k-- > 0;) {
            if (bindings[k].prefix == prefix) {
                return bindings[k].uri;
            }
        }
        if (name.prefixed) {
            refuse();  // a prefix never declared
        }
        return 0;
    }

    quint16 internedUri(QByteArrayView space) {
        if (space.isEmpty()) {
            return 0;
        }
        for (size_t k = uris.size(); k-- > 0;) {
            if (space == uris[k]) {
                return static_cast<quint16>(k + 1);
            }
        }
        if (uris.size() >= 0xFFFF) {
            refuse();
            return 0;
        }
        uris.emplace_back(space.toByteArray());
        tokens.uris_.push_back(QString::fromUtf8(space));
        return static_cast<quint16>(uris.size());
    }

    // Takes a namespace declaration; false for any other attribute.
    bool declared(const Name& name, const char* value) {
        const QByteArrayView uri(value);
        if (!name.prefixed && name.local == "xmlns") {
            if (uri == xmlNamespace || uri == xmlnsNamespace) {
                refuse();
            }
            bindings.push_back({QByteArray(""), internedUri(uri)});
            return true;
        }
        if (!name.prefixed || name.prefix != "xmlns") {
            return false;
        }
        // Only the rules every reader keeps are left to this reader.
        if (uri.isEmpty() || name.local == "xml" || name.local == "xmlns" || uri == xmlNamespace ||
            uri == xmlnsNamespace) {
            refuse();
        }
        bindings.push_back({name.local.toByteArray(), internedUri(uri)});
        return true;
    }

    static void start(void* data, const XML_Char* element, const XML_Char** attributes) {
        auto& self = *static_cast<XmlTokensParser*>(data);
        self.open.push_back(
            {static_cast<quint32>(self.tokens.tokens_.size()), self.bindings.size()});
        // The declarations first: they hold for the element's own name and attributes.
        std::vector<Name>& names = self.names;
        names.clear();
        for (const XML_Char** a = attributes; *a; a += 2) {
            names.push_back(self.split(a[0]));
            if (self.declared(names.back(), a[1])) {
                names.back().local = QByteArrayView();  // no attribute of the element
            }
        }
        XmlTokens::Token token = XmlTokens::Token::of(QXmlStreamReader::StartElement);
        const Name name = self.split(element);
        token.uri = self.resolved(name, false);
        token.name = self.append(name.local);
        std::vector<XmlTokens::Attribute>& all = self.tokens.attributes_;
        token.firstAttribute = static_cast<quint32>(all.size());
        int prefixed = 0;
        for (size_t k = 0; k < names.size(); ++k) {
            if (names[k].local.isNull()) {
                continue;
            }
            const char* value = attributes[2 * k + 1];
            XmlTokens::Attribute attribute;
            attribute.uri = self.resolved(names[k], true);
            attribute.name = self.append(names[k].local);
            attribute.value = self.append(value, std::strlen(value));
            all.push_back(attribute);
            prefixed += names[k].prefixed ? 1 : 0;
        }
        token.attributeCount = static_cast<quint32>(all.size()) - token.firstAttribute;
        if (prefixed > 1 && self.twice(token.firstAttribute)) {
            self.refuse();  // two prefixes of one namespace, one name
        }
        self.tokens.tokens_.push_back(token);
    }

    // Whether two attributes from first on have one namespace and name.
    bool twice(quint32 first) const {
        const std::vector<XmlTokens::Attribute>& all = tokens.attributes_;
        for (size_t i = first; i < all.size(); ++i) {
            for (size_t j = i + 1; j < all.size(); ++j) {
                if (all[i].uri == all[j].uri &&
                    tokens.view(all[i].name) == tokens.view(all[j].name)) {
                    return true;
                }
            }
        }
        return false;
    }

    static void end(void* data, const XML_Char*) {
        auto& self = *static_cast<XmlTokensParser*>(data);
        XmlTokens::Token token = self.tokens.tokens_[self.open.back().token];
        self.bindings.resize(self.open.back().bindings);
        self.open.pop_back();
        token.type = QXmlStreamReader::EndElement;
        token.attributeCount = 0;
        self.tokens.tokens_.push_back(token);
    }

    static void characters(void* data, const XML_Char* text, int size) {
        auto& self = *static_cast<XmlTokensParser*>(data);
        std::vector<XmlTokens::Token>& tokens = self.tokens.tokens_;
        const XmlTokens::Piece piece = self.append(text, static_cast<size_t>(size));
        if (tokens.back().type == QXmlStreamReader::Characters) {
            tokens.back().name.size += piece.size;  // nothing came between: they are one
            return;
        }
        tokens.push_back(XmlTokens::Token::of(QXmlStreamReader::Characters));
        tokens.back().name = piece;
    }

    static void declaration(void* data, const XML_Char* version, const XML_Char* encoding, int) {
        auto& self = *static_cast<XmlTokensParser*>(data);
        if ((version && std::strcmp(version, "1.0") != 0) ||
            (encoding && qstricmp(encoding, "UTF-8") != 0)) {
            self.refuse();
        }
    }

    static void documentType(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        static_cast<XmlTokensParser*>(data)->refuse();
    }

    static void entity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                       const XML_Char*, const XML_Char*, const XML_Char*) {
        static_cast<XmlTokensParser*>(data)->refuse();
    }
};

namespace {

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// Whether the bytes may be read as UTF-8 alone: no mark of UTF-16 or 32 and
// no zero byte, which would be one's.
bool mayBeUtf8(QByteArrayView bytes) {
    return !bytes.startsWith("\xFE\xFF") && !bytes.startsWith("\xFF\xFE") && !bytes.contains('\0');
}

}  // namespace

XmlTokens::XmlTokens(QByteArrayView bytes) {
    uris_.emplace_back();
    if (bytes.size() > INT_MAX / 2 || !mayBeUtf8(bytes)) {
        return;
    }
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate("UTF-8"));
    if (!parser) {
        return;
    }
    XmlTokensParser reading{*this, parser.get()};
    tokens_.reserve(static_cast<size_t>(bytes.size() / 16));
    text_.reserve(bytes.size());
    tokens_.push_back(Token::of(QXmlStreamReader::StartDocument));
    XML_SetUserData(parser.get(), &reading);
    XML_SetElementHandler(parser.get(), &XmlTokensParser::start, &XmlTokensParser::end);
    XML_SetCharacterDataHandler(parser.get(), &XmlTokensParser::characters);
    XML_SetXmlDeclHandler(parser.get(), &XmlTokensParser::declaration);
    XML_SetStartDoctypeDeclHandler(parser.get(), &XmlTokensParser::documentType);
    XML_SetEntityDeclHandler(parser.get(), &XmlTokensParser::entity);
    const XML_Status status =
        XML_Parse(parser.get(), bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
    read_ = status == XML_STATUS_OK && !reading.refused;
    if (!read_) {
        tokens_.clear();
        attributes_.clear();
        text_.clear();
        return;
    }
    tokens_.push_back(Token::of(QXmlStreamReader::EndDocument));
}

const XmlTokens::Token* XmlTokens::current() const {
    return next_ == 0 ? nullptr : &tokens_[next_ - 1];
}

XmlTokens::TokenType XmlTokens::tokenType() const {
    if (hasError()) {
        return QXmlStreamReader::Invalid;
    }
    const Token* token = current();
    return token ? token->type : QXmlStreamReader::NoToken;
}

bool XmlTokens::atEnd() const {
    const TokenType type = tokenType();
    return type == QXmlStreamReader::EndDocument || type == QXmlStreamReader::Invalid;
}

XmlTokens::TokenType XmlTokens::readNext() {
    if (!read_ && !hasError()) {
        raiseError(QStringLiteral("libexpat does not read the document"));
    }
    if (hasError()) {
        return QXmlStreamReader::Invalid;
    }
    if (next_ == tokens_.size()) {
        raiseError(QStringLiteral("Premature end of document."));  // as Qt's reader, after its end
        return QXmlStreamReader::Invalid;
    }
    return tokens_[next_++].type;
}

bool XmlTokens::readNextStartElement() {
    while (readNext() != QXmlStreamReader::Invalid) {
        if (isEndElement()) {
            return false;  // not at the end of the document: Qt's reader reads on, to an error
        }
        if (isStartElement()) {
            return true;
        }
    }
    return false;
}

void XmlTokens::skipCurrentElement() {
    int depth = 1;
    while (depth > 0 && readNext() != QXmlStreamReader::Invalid) {
        if (isEndElement()) {
            --depth;
        } else if (isStartElement()) {
            ++depth;
        }
    }
}

QString XmlTokens::readElementText(QXmlStreamReader::ReadElementTextBehaviour behaviour) {
    if (!isStartElement()) {
        return QString();
    }
    QString result;
    int depth = 1;  // Qt's reader calls itself for each element inside: a loop here
    while (readNext() != QXmlStreamReader::Invalid) {
        if (isCharacters()) {
            result += text();
        } else if (isEndElement()) {
            if (--depth == 0) {
                return result;
            }
        } else if (isStartElement()) {
            if (behaviour == QXmlStreamReader::SkipChildElements) {
                skipCurrentElement();
            } else if (behaviour == QXmlStreamReader::IncludeChildElements) {
                ++depth;
            } else {
                raiseError(QStringLiteral("Expected character data."));
                return result;
            }
        }
    }
    return result;
}

QStringView XmlTokens::name() const {
    const Token* token = current();
    return token && (token->type == QXmlStreamReader::StartElement ||
                     token->type == QXmlStreamReader::EndElement)
               ? view(token->name)
               : QStringView();
}

QStringView XmlTokens::namespaceUri() const {
    const Token* token = current();
    return token && (token->type == QXmlStreamReader::StartElement ||
                     token->type == QXmlStreamReader::EndElement)
               ? QStringView(uris_[token->uri])
               : QStringView();
}

XmlTokenAttributes XmlTokens::attributes() const {
    XmlTokenAttributes attributes;
    attributes.tokens_ = this;
    const Token* token = current();
    if (token && token->type == QXmlStreamReader::StartElement) {
        attributes.first_ = token->firstAttribute;
        attributes.count_ = token->attributeCount;
    }
    return attributes;
}

QStringView XmlTokens::text() const {
    const Token* token = current();
    return token && token->type == QXmlStreamReader::Characters ? view(token->name) : QStringView();
}

void XmlTokens::raiseError(const QString& message) {
    error_ = message.isEmpty() ? QStringLiteral("-") : message;
}

QStringView XmlTokenAttribute::name() const {
    return tokens_->view(tokens_->attributes_[index_].name);
}

QStringView XmlTokenAttribute::namespaceUri() const {
    return tokens_->uris_[tokens_->attributes_[index_].uri];
}

QStringView XmlTokenAttribute::value() const {
    return tokens_->view(tokens_->attributes_[index_].value);
}

XmlTokenAttribute XmlTokenAttributes::Iterator::operator*() const { return {tokens_, index_}; }

XmlTokenAttributes::Iterator XmlTokenAttributes::begin() const {
    Iterator i;
    i.tokens_ = tokens_;
    i.index_ = first_;
    return i;
}

XmlTokenAttributes::Iterator XmlTokenAttributes::end() const {
    Iterator i;
    i.tokens_ = tokens_;
    i.index_ = first_ + count_;
    return i;
}

QStringView XmlTokenAttributes::value(QStringView namespaceUri, QLatin1StringView name) const {
    for (const XmlTokenAttribute a : *this) {
        if (a.name() == name && a.namespaceUri() == namespaceUri) {
            return a.value();
        }
    }
    return QStringView();
}

QStringView XmlTokenAttributes::value(QLatin1StringView name) const {
    return value(QStringView(), name);
}

bool XmlTokenAttributes::hasAttribute(QStringView namespaceUri, QLatin1StringView name) const {
    for (const XmlTokenAttribute a : *this) {
        if (a.name() == name && a.namespaceUri() == namespaceUri) {
            return true;
        }
    }
    return false;
}

bool XmlTokenAttributes::hasAttribute(QLatin1StringView name) const {
    return hasAttribute(QStringView(), name);
}

}  // namespace formats
