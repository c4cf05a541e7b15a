#include "document.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <numeric>
#include <optional>
#include <set>

namespace formats {
namespace {

QString textOf(const Paragraph& paragraph) {
    QString text;
    for (const Run& run : paragraph.runs) {
        text += run.text;
    }
    return text;
}

// The marks that every visible character of the paragraph from `from` on
// carries; none where it has no visible character there.
Marks marksFrom(const Paragraph& paragraph, qsizetype from) {
    Marks marks{true, true, true};
    bool any = false;
    qsizetype at = 0;
    for (const Run& run : paragraph.runs) {
        // A run counts once it has one visible character from `from` on.
        const qsizetype start = std::clamp<qsizetype>(from - at, 0, run.text.size());
        at += run.text.size();
        const QStringView own = QStringView(run.text).sliced(start);
        if (std::all_of(own.begin(), own.end(), [](QChar c) { return c.isSpace(); })) {
            continue;
        }
        any = true;
        marks.bold = marks.bold && run.marks.bold;
        marks.underline = marks.underline && run.marks.underline;
        marks.highlight = marks.highlight && run.marks.highlight;
    }
    return any ? marks : Marks{};
}

// A typed option label: "а)", "А.", "a)", "-", a bullet, and before it or
// alone a "*" or "+" that marks the right one.
struct TypedOption {
    qsizetype length = 0;  // of the label and mark, with the blanks after them
    bool starred = false;
    bool labelled = false;
    Alphabet alphabet = Alphabet::Unknown;
};

// The first character that is no blank, or a null one.
QChar firstVisible(const QString& text) {
    for (const QChar c : text) {
        if (!c.isSpace()) {
            return c;
        }
    }
    return QChar();
}

// The first character that is no blank after the first visible one, or a
// null one.
QChar secondVisible(const QString& text) {
    bool first = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            continue;
        }
        if (first) {
            return c;
        }
        first = true;
    }
    return QChar();
}

TypedOption typedOption(const QString& text) {
    const QChar first = firstVisible(text);
    if (first.isLetterOrNumber() && !QStringLiteral("abcdefABCDEFабвгдеАБВГДЕ").contains(first)) {
        return {};  // the pattern below, for most paragraphs, without it
    }
    // A letter is a label only with ")" or "." after it: most words are none.
    const QChar second = first.isLetter() ? secondVisible(text) : QChar(u')');
    if (second != u')' && second != u'.') {
        return {};
    }
    static const QRegularExpression label(QStringLiteral(
        "^\\s*([*+])?\\s*(?:([a-fA-F\\x{0430}-\\x{0435}\\x{0410}-\\x{0415}])\\s*[).]|"
        "([-\\x{2013}\\x{2014}\\x{2022}\\x{00B7}\\x{25AA}\\x{25CF}\\x{25E6}])(?=\\s))?"
        "\\s*"));
    const QRegularExpressionMatch m = label.match(text);
    TypedOption typed;
    typed.starred = !m.captured(1).isEmpty();
    typed.labelled = !m.captured(2).isEmpty() || !m.captured(3).isEmpty();
    if (typed.starred || typed.labelled) {
        typed.length = m.capturedLength(0);
    }
    const QString letter = m.captured(2).toLower();
    if (!letter.isEmpty()) {
        typed.alphabet = letter.at(0) >= QChar(0x0430) ? Alphabet::Russian : Alphabet::Latin;
    }
    return typed;
}

// A typed question number: "1.", "12)", "Вопрос 3:"; its length, or 0.
// Whether the text, its blanks at the start left out, begins with one of the
// words, in any case.
bool beginsWithWord(const QString& text, std::initializer_list<const char16_t*> words) {
    qsizetype at = 0;
    while (at < text.size() && text.at(at).isSpace()) {
        ++at;
    }
    const QStringView rest = QStringView(text).sliced(at);
    return std::any_of(words.begin(), words.end(), [&rest](const char16_t* word) {
        return rest.startsWith(QStringView(word), Qt::CaseInsensitive);
    });
}

// The blanks of the pattern below (\s without Unicode's properties).
bool isPatternBlank(QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The length the pattern below matches where the text, after its blanks,
// starts with a digit or with one of its words as they are mostly typed, or
// nothing where only the pattern can tell: a number found by hand, since
// the pattern's matching is most of the time a document's questions take.
std::optional<qsizetype> typedNumberByHand(const QString& text) {
    qsizetype at = 0;
    const auto blanks = [&] {
        while (at < text.size() && isPatternBlank(text.at(at))) {
            ++at;
        }
    };
    blanks();
    const QStringView rest = QStringView(text).sliced(at);
    const QChar first = rest.isEmpty() ? QChar() : rest.front();
    if (!(first >= u'0' && first <= u'9')) {
        bool word = false;
        for (const char16_t* spelled : {u"Вопрос", u"вопрос", u"ВОПРОС", u"Задание", u"задание",
                                        u"ЗАДАНИЕ", u"Question", u"question", u"QUESTION"}) {
            const QStringView w(spelled);
            if (rest.startsWith(w)) {
                at += w.size();
                word = true;
                break;
            }
        }
        if (!word) {
            return std::nullopt;
        }
        blanks();
        if (at < text.size() && text.at(at) == QChar(0x2116)) {
            ++at;
        }
        blanks();
    }
    const qsizetype digits = at;
    while (at < text.size() && text.at(at) >= u'0' && text.at(at) <= u'9') {
        ++at;
    }
    if (at == digits || at - digits > 3) {
        return 0;  // no digit, or more than three: the pattern cannot match
    }
    blanks();
    if (at == text.size() || !(text.at(at) == u'.' || text.at(at) == u')' || text.at(at) == u':')) {
        return 0;
    }
    ++at;
    if (at < text.size() && text.at(at) >= u'0' && text.at(at) <= u'9') {
        return 0;
    }
    blanks();
    return at;
}

qsizetype typedQuestion(const QString& text) {
    const QChar first = firstVisible(text);
    if (!first.isDigit() && !beginsWithWord(text, {u"вопрос", u"задание", u"question"})) {
        return 0;
    }
    if (const std::optional<qsizetype> length = typedNumberByHand(text)) {
        return *length < text.size() ? *length : 0;
    }
    static const QRegularExpression number(
        QStringLiteral(
            "^\\s*(?:(?:вопрос|задание|question)\\s*№?\\s*)?\\d{1,3}\\s*[.):](?!\\d)\\s*"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() && m.capturedLength() < text.size() ? m.capturedLength() : 0;
}

// The key of an answer line: "Ответ: Б", "Answer - B", "Правильный ответ: 2".
std::optional<QString> answerLine(const QString& text) {
    if (!beginsWithWord(text, {u"правильн", u"верн", u"ответ", u"correct", u"right", u"answer",
                               u"key", u"ключ"})) {
        return std::nullopt;
    }
    // Nor is an option that begins with one of the words ("ответ 1 ...") without a separator.
    const bool separated = std::any_of(text.begin(), text.end(), [](QChar c) {
        return c == u':' || c == u'-' || c == QChar(0x2013) || c == QChar(0x2014);
    });
    if (!separated) {
        return std::nullopt;
    }
    static const QRegularExpression answer(
        QStringLiteral(
            "^\\s*(?:правильн(?:ый|ые) ответы?|верн(?:ый|ые) ответы?|ответ|"
            "correct answers?|right answers?|answer|key|ключ)\\s*[:\\-\\x{2013}\\x{2014}]"
            "\\s*(\\S.*)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = answer.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    return m.captured(1).trimmed();
}

struct OptionDraft {
    QString text;
    Marks marks;
    bool starred = false;
    bool picture = false;
};

struct Draft {
    int paragraph = 0;
    bool numbered = true;  // false for loose text, which is a question only if options follow
    int listLevel = -1;    // of its automatic number
    bool typed = false;    // its number is typed
    bool numberedOptions = false;  // its options have automatic numbers
    QStringList text;
    std::vector<Picture> pictures;
    std::vector<OptionDraft> options;
    Alphabet alphabet = Alphabet::Unknown;
    QString key;
    int keyParagraph = 0;
};

// What a paragraph's text says of itself, whatever stands around it, and
// what it gives as a question's text or as an option, whichever it is taken as.
struct Look {
    bool visible = false;  // it has a character that is no blank
    TypedOption typed;
    qsizetype number = 0;  // of a typed question number
    std::optional<QString> key;
    QString text;        // after its typed number, trimmed
    QString optionText;  // after its label and mark, trimmed
    Marks optionMarks;
};

Look lookOf(const Paragraph& p) {
    Look look;
    const QString text = textOf(p);
    look.visible = !firstVisible(text).isNull();
    look.typed = typedOption(text);
    look.number = typedQuestion(text);
    look.key = answerLine(text);
    look.text = text.mid(look.number).trimmed();
    look.optionText = text.mid(look.typed.length).trimmed();
    look.optionMarks = marksFrom(p, look.typed.length);
    return look;
}

// work(k) for every k below count, on all cores, a batch of them to a task:
// one paragraph is far too little work for a task of its own.
template <typename Work>
void forEachBatch(size_t count, Work work) {
    constexpr size_t batch = 1024;
    std::vector<size_t> starts;
    for (size_t start = 0; start < count; start += batch) {
        starts.push_back(start);
    }
    QtConcurrent::blockingMap(starts, [&](size_t start) {
        for (size_t k = start; k < std::min(count, start + batch); ++k) {
            work(k);
        }
    });
}

class Questions {
public:
    Reading read(const std::vector<Paragraph>& paragraphs) {
        // Each paragraph's patterns on all cores; what they make together, in order.
        std::vector<Look> looks(paragraphs.size());
        forEachBatch(paragraphs.size(), [&](size_t k) { looks[k] = lookOf(paragraphs[k]); });
        for (size_t k = 0; k < paragraphs.size(); ++k) {
            numbered_ =
                numbered_ || paragraphs[k].list == ListKind::Numbered || looks[k].number > 0;
        }
        for (size_t k = 0; k < paragraphs.size(); ++k) {
            take(paragraphs[k], looks[k]);
        }
        releaseLooks(looks);
        finish();
        // Each question's item on all cores: a question's marks are its own.
        Reading reading;
        reading.items.resize(drafts_.size());
        forEachBatch(drafts_.size(), [&](size_t k) {
            reading.items[k] = itemOf(drafts_[k], static_cast<int>(k) + 1);
        });
        return reading;
    }

private:
    // Each paragraph's look is let go of on all cores: one after another
    // they take a good part of the time the questions take.
    static void releaseLooks(std::vector<Look>& looks) {
        forEachBatch(looks.size(), [&](size_t k) { looks[k] = Look(); });
    }

    void take(const Paragraph& p, Look& look) {
        if (!look.visible && p.pictures.empty()) {
            return;
        }
        if (draft_ && !draft_->options.empty() && draft_->key.isEmpty() && look.key) {
            draft_->key = *look.key;
            draft_->keyParagraph = p.number;
            return;
        }
        const TypedOption& typed = look.typed;
        // Automatic numbers below a question's own level, or after a typed
        // question number, number its options.
        const bool optionNumber =
            p.list == ListKind::Numbered && draft_ &&
            ((draft_->listLevel >= 0 && p.level > draft_->listLevel) ||
             (draft_->typed && (draft_->options.empty() || draft_->numberedOptions)));
        const bool option = p.list == ListKind::Lettered || p.list == ListKind::Bullet ||
                            optionNumber || typed.starred || typed.labelled;
        // Options with nothing before them are plain text, and so are those
        // after text before the first numbered question: a list in the
        // instructions. Once questions are numbered, text that options follow
        // is a question that lacks its number.
        if (option && draft_ && (draft_->numbered || !numbered_ || seenNumber_)) {
            addOption(p, look);
            return;
        }
        const qsizetype number = look.number;
        if (p.list == ListKind::Numbered || number > 0) {
            finish();
            seenNumber_ = true;
            draft_ = Draft();
            draft_->paragraph = p.number;
            draft_->listLevel = p.list == ListKind::Numbered ? p.level : -1;
            draft_->typed = p.list != ListKind::Numbered;
            addText(p, look);
            return;
        }
        if (!draft_ || !draft_->options.empty()) {
            finish();
            draft_ = Draft();
            draft_->paragraph = p.number;
            draft_->numbered = false;
        }
        addText(p, look);  // it has no typed number: its whole text
    }

    void addText(const Paragraph& p, Look& look) {
        if (!look.text.isEmpty()) {
            draft_->text << std::move(look.text);
        }
        draft_->pictures.insert(draft_->pictures.end(), p.pictures.begin(), p.pictures.end());
    }

    void addOption(const Paragraph& p, Look& look) {
        const TypedOption& typed = look.typed;
        if (draft_->options.empty()) {
            draft_->alphabet = p.list == ListKind::Lettered ? p.alphabet : typed.alphabet;
            draft_->numberedOptions = p.list == ListKind::Numbered;
        }
        OptionDraft option;
        option.text = std::move(look.optionText);
        option.marks = look.optionMarks;
        option.starred = typed.starred;
        option.picture = !p.pictures.empty();
        draft_->options.push_back(std::move(option));
    }

    // The question being gathered is complete: kept, unless it is loose text
    // that no options follow (a title, a heading, an instruction).
    void finish() {
        if (!draft_) {
            return;
        }
        if (draft_->numbered || !draft_->options.empty()) {
            drafts_.push_back(std::move(*draft_));
        }
        draft_.reset();
    }

    Item itemOf(const Draft& draft, int number) const {
        Item item;
        item.number = number;
        item.place = u'\u00B6' + QString::number(draft.paragraph);
        item.text = draft.text.join(u'\n');
        item.pictures = draft.pictures;
        for (const OptionDraft& option : draft.options) {
            item.options.push_back({option.text, 0});
        }
        item.refusal = refusalOf(draft, item);
        return item;
    }

    static QString labels(const std::set<int>& options, Alphabet alphabet) {
        QStringList named;
        for (const int k : options) {
            named << optionLabel(k, alphabet);
        }
        return named.join(QStringLiteral(", "));
    }

    // The ways an option is marked right, named only in what is said of them:
    // most questions never need their names.
    enum class Way { Bold, Underline, Highlight, Star, AnswerLine };

    static QString nameOf(Way way) {
        switch (way) {
            case Way::Bold:
                return QCoreApplication::translate("convert", "bold");
            case Way::Underline:
                return QCoreApplication::translate("convert", "underlined");
            case Way::Highlight:
                return QCoreApplication::translate("convert", "highlighted");
            case Way::Star:
                return QCoreApplication::translate("convert", "a leading * or +");
            case Way::AnswerLine:
                break;
        }
        return QCoreApplication::translate("convert", "the answer line");
    }

    // Marks the right options of the item, or says why they cannot be told.
    static QString refusalOf(const Draft& draft, Item& item) {
        if (draft.options.empty()) {
            return QCoreApplication::translate("convert", "no options follow it");
        }
        for (const OptionDraft& option : draft.options) {
            if (option.picture) {
                return QCoreApplication::translate(
                    "convert", "an option holds a picture, which a question file cannot hold");
            }
        }
        const auto count = static_cast<int>(draft.options.size());
        std::vector<std::pair<Way, std::set<int>>> ways;
        auto formatting = [&](Way way, bool Marks::*mark) -> QString {
            std::set<int> marked;
            for (int k = 0; k < count; ++k) {
                if (draft.options[static_cast<size_t>(k)].marks.*mark) {
                    marked.insert(k);
                }
            }
            if (marked.empty() || static_cast<int>(marked.size()) == count) {
                return QString();  // the style of all options, or of none
            }
            if (marked.size() > 1) {
                return QCoreApplication::translate(
                           "convert", "options %1 are %2, and which one is right is not guessed")
                    .arg(labels(marked, draft.alphabet), nameOf(way));
            }
            ways.emplace_back(way, marked);
            return QString();
        };
        for (const auto& [way, mark] :
             {std::pair{Way::Bold, &Marks::bold}, std::pair{Way::Underline, &Marks::underline},
              std::pair{Way::Highlight, &Marks::highlight}}) {
            const QString why = formatting(way, mark);
            if (!why.isEmpty()) {
                return why;
            }
        }
        std::set<int> starred;
        for (int k = 0; k < count; ++k) {
            if (draft.options[static_cast<size_t>(k)].starred) {
                starred.insert(k);
            }
        }
        if (!starred.empty()) {
            ways.emplace_back(Way::Star, starred);
        }
        if (!draft.key.isEmpty()) {
            const std::optional<std::set<int>> key = answerKey(draft.key, draft.alphabet);
            if (!key || *key->rbegin() >= count) {
                item.place = QStringLiteral("¶%1").arg(draft.keyParagraph);
                return QCoreApplication::translate(
                           "convert", "the answer line \"%1\" names no option of the question")
                    .arg(draft.key);
            }
            ways.emplace_back(Way::AnswerLine, *key);
        }
        if (ways.empty()) {
            return QCoreApplication::translate(
                "convert",
                "no option is marked right (bold, underline or highlight on it, a leading * or +, "
                "or an answer line)");
        }
        for (const auto& way : ways) {
            if (way.second != ways.front().second) {
                QStringList said;
                for (const auto& [named, marked] : ways) {
                    said << QStringLiteral("%1 %2").arg(nameOf(named),
                                                        labels(marked, draft.alphabet));
                }
                return QCoreApplication::translate("convert", "its marks disagree: %1")
                    .arg(said.join(QStringLiteral(", ")));
            }
        }
        for (const int k : ways.front().second) {
            item.options[static_cast<size_t>(k)].value = 1;
        }
        return QString();
    }

    std::vector<Draft> drafts_;
    std::optional<Draft> draft_;
    bool numbered_ = false;    // the document numbers its questions
    bool seenNumber_ = false;  // a numbered question has come
};

}  // namespace

Reading itemsOfDocument(const std::vector<Paragraph>& paragraphs) {
    return Questions().read(paragraphs);
}

}  // namespace formats
