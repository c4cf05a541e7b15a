#include "xmltokens.h"

#include <QStringDecoder>

#include <expat.h>

#include <climits>
#include <cstring>
#include <memory>
#include <tuple>

namespace formats {

// libexpat's names come as "namespace\1local" (or "local" in none).
constexpr char namespaceEnd = '\1';

struct XmlTokensParser {
    XmlTokensParser(XmlTokens& t, XML_Parser p) : tokens(t), parser(p) {}

    XmlTokens& tokens;
    XML_Parser parser;
    std::vector<QByteArray> uris;  // tokens.uris_ as the document spells them
    QStringDecoder utf8{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    std::vector<quint32> open;  // the start tokens of the open elements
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

    // The namespace's number and the local name of an element's or attribute's name.
    std::pair<quint16, XmlTokens::Piece> name(const char* expanded) {
        const char* local = std::strchr(expanded, namespaceEnd);
        quint16 uri = 0;
        if (local) {
            const QByteArrayView space(expanded, local - expanded);
            uri = internedUri(space);
            ++local;
        } else {
            local = expanded;
        }
        const size_t size = std::strlen(local);
        for (size_t i = 0; i < size; ++i) {
            if (static_cast<unsigned char>(local[i]) >= 0x80) {
                refuse();  // what Qt's reader takes in a name is its own to say
                break;
            }
        }
        return {uri, append(local, size)};
    }

    quint16 internedUri(QByteArrayView space) {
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

    static void start(void* data, const XML_Char* element, const XML_Char** attributes) {
        auto& self = *static_cast<XmlTokensParser*>(data);
        XmlTokens::Token token = XmlTokens::Token::of(QXmlStreamReader::StartElement);
        std::tie(token.uri, token.name) = self.name(element);
        token.firstAttribute = static_cast<quint32>(self.tokens.attributes_.size());
        for (const XML_Char** a = attributes; *a; a += 2) {
            XmlTokens::Attribute attribute;
            std::tie(attribute.uri, attribute.name) = self.name(a[0]);
            attribute.value = self.append(a[1], std::strlen(a[1]));
            self.tokens.attributes_.push_back(attribute);
            ++token.attributeCount;
        }
        self.open.push_back(static_cast<quint32>(self.tokens.tokens_.size()));
        self.tokens.tokens_.push_back(token);
    }

    static void end(void* data, const XML_Char*) {
        auto& self = *static_cast<XmlTokensParser*>(data);
        XmlTokens::Token token = self.tokens.tokens_[self.open.back()];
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
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(
        XML_ParserCreateNS("UTF-8", namespaceEnd));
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
