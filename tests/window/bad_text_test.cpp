// Text the question file cannot hold, typed and pasted into every field of the
// window: each field takes all of it, part of it or none, and what it then
// shows is what the file gets.
#include "support/file_model.h"
#include "window_fixture.h"

#include "platform/refusal.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <ostream>
#include <tuple>

namespace {

struct BadText {
    const char* name;
    QString text;
};

const std::vector<BadText> badTexts{
    {"Emoji", QStringLiteral("a\U0001F600b")},
    {"EmojiAlone", QStringLiteral("\U0001F600")},
    {"Cjk", QStringLiteral("\u4E2D\u6587")},
    {"CjkAmongCyrillic", QStringLiteral("да\u4E2Dнет")},
    {"AccentedLatin", QStringLiteral("caf\u00E9")},
    {"Tab", QStringLiteral("a\tb")},
    {"ControlA", QStringLiteral("a\u0001b")},
    {"Delete", QStringLiteral("a\u007Fb")},
    {"NextLine", QStringLiteral("a\u0085b")},
    {"Nul", QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b")},
    {"LeftToRightMark", QStringLiteral("a\u200Eb")},
    {"LoneSurrogate", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")},
    {"LineFeed", QStringLiteral("a\nb")},
    {"CrLf", QStringLiteral("a\r\nb")},
    {"CarriageReturn", QStringLiteral("a\rb")},
    {"LineSeparator", QStringLiteral("a\u2028b")},
    {"ParagraphSeparator", QStringLiteral("a\u2029b")},
    {"TrailingLineFeed", QStringLiteral("ab\n")},
    // Text that Windows-1251 holds, as a contrast: it goes through whole.
    {"Windows1251Signs", QStringLiteral("\u20AC\u2116\u00AB\u00BB\u00A0\u0451")},
    {"Digits", QStringLiteral("12")},
};

// Typed: each character (a surrogate pair being one) is the text of one key
// press, as a keyboard layout delivers it. Pasted: the clipboard and Ctrl+V.
// Composed: the commit of an input method.
enum class Entry { Typed, Pasted, Composed };

enum class FieldKind { QuestionText, SingleLine, Spin };

// What a field holds after the entry, by the rules of the file: the text
// taken in, and whether anything was refused (which the field signals with a
// beep).
struct Taken {
    QString text;
    bool refused = false;
};

bool spinCharacter(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

bool fieldTakes(FieldKind kind, const QString& text) {
    if (kind == FieldKind::Spin) {
        return std::all_of(text.begin(), text.end(), spinCharacter);
    }
    return filemodel::isFieldText(text);
}

// The keys of typed text, as the test support types them: one per character,
// a surrogate pair being one.
QStringList keysOf(const QString& text) {
    QStringList keys;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        keys << text.mid(i, length);
        i += length - 1;
    }
    return keys;
}

// A paste into the question field: every kind of line break becomes a
// paragraph break ("\n"); a line separator stays one.
QString pastedParagraphs(const QString& text) {
    QString taken = text;
    taken.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    taken.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    taken.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return taken;
}

Taken expectedEntry(FieldKind kind, Entry entry, const QString& text) {
    Taken taken;
    if (entry == Entry::Typed) {
        // Each key is taken or refused on its own.
        for (const QString& key : keysOf(text)) {
            if (fieldTakes(kind, key)) {
                taken.text += key;
            } else {
                taken.refused = true;
            }
        }
        return taken;
    }
    QString pasted = text;
    QString checked = text;
    if (kind == FieldKind::QuestionText) {
        pasted = pastedParagraphs(text);
        checked = pasted;
        checked.remove(QLatin1Char('\n'));
        checked.remove(QChar::LineSeparator);
    }
    // A paste or a commit is taken whole or not at all.
    if (fieldTakes(kind, checked)) {
        taken.text = pasted;
    } else {
        taken.refused = true;
    }
    return taken;
}

// The question field's text as it shows it: paragraphs joined by "\n", line
// separators kept.
QString shownQuestionText(const TMemo* memo) {
    QStringList paragraphs;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        paragraphs << block.text();
    }
    return paragraphs.join(QLatin1Char('\n'));
}

// The lines the question field shows for its text (it is short: no wrapping).
QStringList shownLines(const QString& text) {
    QString breaks = text;
    breaks.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return filemodel::typedLines(breaks);
}

// What the file gets for a score field's text: the number it shows, or the
// field's minimum, 0, for text that is no number.
qint32 shownScore(const QString& text) { return filemodel::integerText(text).value_or(0); }

class BadTextTest : public WindowTest,
                    public ::testing::WithParamInterface<std::tuple<BadText, Entry>> {
protected:
    const QString& badText() const { return std::get<0>(GetParam()).text; }
    Entry entry() const { return std::get<1>(GetParam()); }

    QString shown(FieldKind kind, QWidget* field) const {
        switch (kind) {
            case FieldKind::QuestionText:
                return shownQuestionText(form->Memo1);
            case FieldKind::SingleLine:
                return static_cast<TEdit*>(field)->Text();
            case FieldKind::Spin:
                return static_cast<TSpinEdit*>(field)->Text();
        }
        return QString();
    }

    // Types prefix into the field, then enters the bad text the case's way,
    // and checks what the field took.
    void enterBadText(FieldKind kind, QWidget* field, const QString& prefix) {
        SCOPED_TRACE(field->metaObject()->className() + std::string(" ") +
                     std::to_string(field->y()));
        typeInto(field, prefix);
        ASSERT_EQ(shown(kind, field), prefix);
        const int beepsBefore = refusal::beepCount();
        switch (entry()) {
            case Entry::Typed:
                typeText(form.get(), badText());
                break;
            case Entry::Pasted:
                QGuiApplication::clipboard()->setText(badText());
                typeKey(form.get(), Qt::Key_V, Qt::ControlModifier);
                break;
            case Entry::Composed: {
                QInputMethodEvent commit;
                commit.setCommitString(badText());
                QCoreApplication::sendEvent(QGuiApplication::focusObject(), &commit);
                break;
            }
        }
        const Taken expected = expectedEntry(kind, entry(), badText());
        EXPECT_EQ(shown(kind, field), prefix + expected.text);
        EXPECT_EQ(refusal::beepCount() > beepsBefore, expected.refused)
            << "a beep for every refusal, and only then";
    }

    // The question's options as the fields show them when the program asks
    // for another question, that is, when it has read them.
    void recordOptionsWhenAsked(std::vector<filemodel::Question>* questions) {
        host.messageFallback = [this, questions](const MessageRequest&) {
            filemodel::Question& q = questions->back();
            for (int k = 1; k <= 6 && form->optionText(k)->isVisible(); ++k) {
                q.options << form->optionText(k)->Text();
                q.scores << shownScore(form->optionScore(k)->Text());
            }
            return questions->size() < 2 ? TModalResult::mrYes : TModalResult::mrNo;
        };
    }
};

TEST_P(BadTextTest, WhatAFieldShowsIsWhatTheFileGets) {
    const QString file = path(QStringLiteral("bad.tst"));
    std::vector<filemodel::Question> questions;
    recordOptionsWhenAsked(&questions);
    chooseFile(file);

    // The question page: the question text and the count.
    enterBadText(FieldKind::QuestionText, form->Memo1, QStringLiteral("Вопрос "));
    enterBadText(FieldKind::Spin, form->SpinEdit1, QStringLiteral("4"));
    click(form->Memo1->viewport());  // the count field is left
    const QString count = form->SpinEdit1->Text();
    questions.push_back({shownLines(shownQuestionText(form->Memo1)), {}, {}, {}});
    click(form->BitBtn1);
    int shownOptions = 0;
    while (shownOptions < 6 && form->optionText(shownOptions + 1)->isVisible()) {
        ++shownOptions;
    }
    EXPECT_EQ(shownOptions, filemodel::integerText(count).value_or(2))
        << "the count field showed " << count.toStdString();
    click(form->BitBtn1);

    // The answers page of six options.
    typeInto(form->Memo1, QStringLiteral("Q2"));
    typeInto(form->SpinEdit1, QStringLiteral("6"));
    questions.push_back({{QStringLiteral("Q2")}, {}, {}, {}});
    click(form->BitBtn1);
    for (int k = 1; k <= 6; ++k) {
        enterBadText(FieldKind::SingleLine, form->optionText(k), QStringLiteral("ok"));
        enterBadText(FieldKind::Spin, form->optionScore(k), QStringLiteral("3"));
    }
    click(form->BitBtn1);

    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1].options.size(), 6);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(filemodel::sameBytes(filebytes::readBytes(file), filemodel::fileBytes(questions)));
}

void PrintTo(const BadText& text, std::ostream* os) { *os << text.name; }

void PrintTo(Entry entry, std::ostream* os) {
    *os << (entry == Entry::Typed ? "Typed" : entry == Entry::Pasted ? "Pasted" : "Composed");
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadTextTest,
                         ::testing::Combine(::testing::ValuesIn(badTexts),
                                            ::testing::Values(Entry::Typed, Entry::Pasted,
                                                              Entry::Composed)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    ::testing::PrintToString(std::get<1>(info.param));
                         });

}  // namespace
