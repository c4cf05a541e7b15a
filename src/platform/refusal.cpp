/*
 * Signals a refused edit with a beep and a short-lived tool tip, and words the text of that tip.
 * characters() gets from codepage the characters that a predicate turns down, names them and joins
 * the distinct names into a phrase, which notInFile() completes to a sentence fit for refuse().
 * shownNote points to the current note, and show() closes that one before it builds the next. A
 * note also ends itself, through its timer or the event filters it sets on the application and the
 * field.
 */
#include "refusal.h"

#include "questionfile/codepage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace refusal {
namespace {

int beeps = 0;

constexpr qsizetype namesListed = 4;

// Relies on the order of Qt's category values: marks, numbers, separators and the control-like
// group, then letters, punctuation and symbols. A combining mark therefore counts as invisible and
// is named by its code.
bool isVisible(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return (category >= QChar::Number_DecimalDigit && category <= QChar::Number_Other) ||
           category >= QChar::Letter_Uppercase;
}

QString nameOf(char32_t c) {
    if (codepage::isLineBreak(c)) {
        return QStringLiteral("перевод строки");
    }
    switch (c) {
        case u'\t':
            return QStringLiteral("табуляция");
        case u' ':
            return QStringLiteral("пробел");
        default:
            break;
    }
    if (isVisible(c)) {
        return QString::fromUcs4(&c, 1);
    }
    return QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
}

// Needs at least one name, as takeLast() and front() fail on an empty list. Four names give three
// joined by commas and the fourth after "и"; five give the first four and "и другие".
QString listed(const QStringList& names) {
    QStringList quoted;
    for (qsizetype i = 0; i < names.size() && i < namesListed; ++i) {
        quoted.append(QStringLiteral("«%1»").arg(names.at(i)));
    }
    if (names.size() == 1) {
        return QStringLiteral("Символ ") + quoted.front();
    }
    if (names.size() > namesListed) {
        return QStringLiteral("Символы ") + quoted.join(QStringLiteral(", ")) +
               QStringLiteral(" и другие");
    }
    const QString last = quoted.takeLast();
    return QStringLiteral("Символы ") + quoted.join(QStringLiteral(", ")) + QStringLiteral(" и ") +
           last;
}

// A tool tip of its own, as QToolTip hides at the release of the very key
// whose press it reports. It belongs to the field's window.
class Note : public QLabel {
public:
    Note(QWidget* field, const QString& text)
        : QLabel(text, field->window(), Qt::ToolTip | Qt::BypassGraphicsProxyWidget),
          field_(field) {
        setObjectName(QStringLiteral("refusalNote"));
        setAttribute(Qt::WA_DeleteOnClose);
        setForegroundRole(QPalette::ToolTipText);
        setBackgroundRole(QPalette::ToolTipBase);
        setAutoFillBackground(true);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setMargin(2);
        adjustSize();
        // The note is the timer's context object, so a note deleted earlier cancels the call.
        QTimer::singleShot(shownMs, this, &QWidget::close);
        qApp->installEventFilter(this);
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                if (!isModifier(static_cast<QKeyEvent*>(event)->key())) {
                    close();
                }
                break;
            case QEvent::MouseButtonPress:
            case QEvent::WindowDeactivate:
                close();
                break;
            case QEvent::FocusOut:
            case QEvent::Hide:
                // The filter on the application sees these events for every widget, so without
                // this test a focus change or hide elsewhere would close the note.
                if (watched == field_) {
                    close();
                }
                break;
            default:
                break;
        }
        return QLabel::eventFilter(watched, event);
    }

private:
    // The range covers Shift, Control, Meta, Alt and the three lock keys: pressing one of them,
    // perhaps to start a combination, leaves the note readable.
    static bool isModifier(int key) { return key >= Qt::Key_Shift && key <= Qt::Key_ScrollLock; }

    QPointer<QWidget> field_;
};

QPointer<Note> shownNote;

// Just below the caret, in the widget that edits: a spin field's line edit.
QPoint belowCaret(QWidget* field) {
    QWidget* editor = field->focusProxy() ? field->focusProxy() : field;
    const QRect caret = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // Without a valid caret rectangle the note goes to the editor's lower left corner.
    return editor->mapToGlobal(caret.isValid() ? caret.bottomLeft() + QPoint(0, 2)
                                               : QPoint(0, editor->height()));
}

}  // namespace

QString characters(QStringView text, const std::function<bool(char32_t)>& accepted) {
    QStringList names;
    for (const char32_t c : codepage::refusedCharacters(text, accepted)) {
        const QString name = nameOf(c);
        if (!names.contains(name)) {
            names.append(name);  // the line breaks share one name
        }
    }
    return names.isEmpty() ? QString() : listed(names);
}

QString notInFile(QStringView text) { return notInFile(text, codepage::isFieldCharacter); }

QString notInFile(QStringView text, const std::function<bool(char32_t)>& accepted) {
    const QString refused = characters(text, accepted);
    return refused.isEmpty() ? QString()
                             : refused + QStringLiteral(" нельзя записать в файл вопросов");
}

void refuse(QWidget* field, const QString& note) {
    beep();
    show(field, note);
}

void beep() {
    ++beeps;
    QApplication::beep();
}

int beepCount() { return beeps; }

void show(QWidget* field, const QString& note) {
    // Closing comes before the test for an empty note, so a refusal that only beeps still removes
    // the note of an earlier one. The pointer clears itself once a closed note is deleted.
    if (shownNote) {
        shownNote->close();
    }
    if (note.isEmpty()) {
        return;
    }
    shownNote = new Note(field, note);
    shownNote->move(belowCaret(field));
    shownNote->show();
}

}  // namespace refusal
