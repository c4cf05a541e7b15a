#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

#include <vector>

// An XML document read at once with libexpat, two to three times faster than
// Qt's reader, and handed out token by token as QXmlStreamReader hands it
// out: the same token types, local names, namespaces, attributes and text,
// and the same readNext, readNextStartElement, skipCurrentElement and
// readElementText, so that a reader written for one reads with the other.
//
// It takes only what it gives exactly as Qt's reader would: a document it
// does not read (an error, a document type or an entity declared, another
// encoding than UTF-8 or version than 1.0, a name that is not ASCII) gives
// isRead() false, and its first readNext() an error. A reader then reads the
// document with Qt's reader, so that every error it reports, with its line,
// and every refusal stays Qt's. Hence it keeps no line numbers: lineNumber()
// is 0.
//
// Differences a reader does not see through the calls above: text between
// two tags is one Characters token (comments, instructions and CDATA
// sections in it are no tokens of their own), and there are no Comment,
// ProcessingInstruction or DTD tokens.
//
// Everything is held at once (about three times the document), so it is meant
// for a slice of a part (xmlslices.h), not for a whole large part.
namespace formats {

class XmlTokens;

class XmlTokenAttribute {
public:
    XmlTokenAttribute(const XmlTokens* tokens, quint32 index) : tokens_(tokens), index_(index) {}
    QStringView name() const;
    QStringView namespaceUri() const;
    QStringView value() const;

private:
    const XmlTokens* tokens_;
    quint32 index_;
};

// The attributes of a start element, in the document's order, namespace
// declarations left out, as QXmlStreamAttributes.
class XmlTokenAttributes {
public:
    class Iterator {
    public:
        XmlTokenAttribute operator*() const;
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return index_ != other.index_; }

    private:
        friend class XmlTokenAttributes;
        const XmlTokens* tokens_ = nullptr;
        quint32 index_ = 0;
    };

    Iterator begin() const;
    Iterator end() const;
    // The value of the attribute of that namespace and local name; empty if none.
    QStringView value(QStringView namespaceUri, QLatin1StringView name) const;
    // The value of the attribute of that name in no namespace; empty if none.
    QStringView value(QLatin1StringView name) const;
    bool hasAttribute(QStringView namespaceUri, QLatin1StringView name) const;
    bool hasAttribute(QLatin1StringView name) const;

private:
    friend class XmlTokens;
    const XmlTokens* tokens_ = nullptr;
    quint32 first_ = 0;
    quint32 count_ = 0;
};

class XmlTokens {
public:
    using TokenType = QXmlStreamReader::TokenType;

    explicit XmlTokens(QByteArrayView bytes);

    // Whether the document is read: else read it with Qt's reader.
    bool isRead() const { return read_; }

    TokenType readNext();
    bool readNextStartElement();
    void skipCurrentElement();
    QString readElementText(QXmlStreamReader::ReadElementTextBehaviour behaviour =
                                QXmlStreamReader::ErrorOnUnexpectedElement);

    TokenType tokenType() const;
    bool isStartElement() const { return tokenType() == QXmlStreamReader::StartElement; }
    bool isEndElement() const { return tokenType() == QXmlStreamReader::EndElement; }
    bool isCharacters() const { return tokenType() == QXmlStreamReader::Characters; }
    bool atEnd() const;

    // Of the start or end element the reader is at.
    QStringView name() const;
    QStringView namespaceUri() const;
    XmlTokenAttributes attributes() const;
    // Of the characters the reader is at.
    QStringView text() const;

    bool hasError() const { return !error_.isEmpty(); }
    QString errorString() const { return error_; }
    void raiseError(const QString& message);
    qint64 lineNumber() const { return 0; }

private:
    friend class XmlTokenAttribute;
    friend class XmlTokenAttributes;
    friend struct XmlTokensParser;

    struct Piece {
        quint32 at = 0;  // in text_
        quint32 size = 0;
    };
    struct Token {
        TokenType type = QXmlStreamReader::NoToken;
        quint16 uri = 0;  // in uris_; 0 is no namespace
        Piece name;       // the local name, or the characters
        quint32 firstAttribute = 0;
        quint32 attributeCount = 0;

        static Token of(TokenType type) {
            Token token;
            token.type = type;
            return token;
        }
    };
    struct Attribute {
        quint16 uri = 0;
        Piece name;
        Piece value;
    };

    QStringView view(Piece piece) const {
        return QStringView(text_.constData() + piece.at, piece.size);
    }
    const Token* current() const;

    bool read_ = false;
    std::vector<Token> tokens_;
    std::vector<Attribute> attributes_;
    std::vector<QString> uris_;
    QString text_;  // every name, value and text, one after another
    size_t next_ = 0;
    QString error_;
};

// read(xml) of a slice: on its tokens, or on Qt's reader where libexpat does
// not read it as Qt's reader would.
template <typename Read>
auto readSlice(const QByteArray& slice, Read read) {
    XmlTokens tokens(slice);
    if (tokens.isRead()) {
        return read(tokens);
    }
    QXmlStreamReader xml(slice);
    return read(xml);
}

}  // namespace formats
