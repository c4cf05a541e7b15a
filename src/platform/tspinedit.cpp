#include "tspinedit.h"

#include "platform/accessibility.h"
#include "platform/keys.h"
#include "platform/refusal.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// A held arrow, button or key, steps again after the delay, then at the rate.
constexpr int repeatDelayMs = 400;
constexpr int repeatRateMs = 100;

// Qt's spin box reads the repeat of a held arrow button from these hints.
// Otherwise the field looks as the application's style draws it.
class ArrowRepeatStyle : public QProxyStyle {
public:
    ArrowRepeatStyle() : QProxyStyle(QApplication::style()->name()) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        switch (hint) {
            case SH_SpinBox_ClickAutoRepeatThreshold:
                return repeatDelayMs;
            case SH_SpinBox_ClickAutoRepeatRate:
                return repeatRateMs;
            default:
                return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }
};

// One style for all spin fields, owned by the application, so that it
// outlives every field that uses it.
QStyle* arrowRepeatStyle() {
    static QPointer<ArrowRepeatStyle> style;
    if (!style) {
        style = new ArrowRepeatStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool isAcceptedCharacter(QChar c) {
    return isDigit(c) || c == u'+' || c == u'-' || QLocale().decimalPoint().contains(c);
}

bool isAcceptedText(const QString& text) {
    return std::all_of(text.begin(), text.end(), isAcceptedCharacter);
}

// Whether the whole text is a signed decimal integer, of any size: an optional
// sign, then digits; no blanks.
bool isIntegerText(const QString& text) {
    QStringView digits(text);
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-')) {
        digits = digits.sliced(1);
    }
    return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), isDigit);
}

// The whole text as a signed decimal integer of 32 bits.
std::optional<qint32> integerFromText(const QString& text) {
    bool inRange = false;
    const int value = isIntegerText(text) ? text.toInt(&inRange, 10) : 0;
    return inRange ? std::optional<qint32>(value) : std::nullopt;
}

bool pastesRefusedText(const QKeyEvent* event) {
    return event->matches(QKeySequence::Paste) &&
           !isAcceptedText(QGuiApplication::clipboard()->text());
}

// The field holds a number: the note names what is none of its characters.
QString refusalNote(QStringView text) {
    const QString refused = refusal::characters(
        text, [](char32_t c) { return c <= 0xFFFF && isAcceptedCharacter(QChar(c)); });
    return refused.isEmpty() ? QString()
                             : refused + QStringLiteral(" нельзя ввести в числовое поле");
}

// Says what the text left in the field becomes: "«1.5» не целое число: записан будет 0",
// "«7» вне пределов: записан будет 6". An integer too large for 32 bits is out of bounds
// too, though it reads as the minimum.
QString leftTextNote(const QString& text, qint32 value) {
    const QString becomes = QStringLiteral("записан будет %1").arg(value);
    if (text.isEmpty()) {
        return QStringLiteral("Поле пусто: ") + becomes;
    }
    if (isIntegerText(text)) {
        return QStringLiteral("«%1» вне пределов: ").arg(text) + becomes;
    }
    return QStringLiteral("«%1» не целое число: ").arg(text) + becomes;
}

void refuse(QWidget* field, QEvent* event, const QString& note) {
    refusal::refuse(field, note);
    event->accept();
}

}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent)
    : TWinControl<QAbstractSpinBox>(parent), stepRepeat_(new QTimer(this)) {
    setStyle(arrowRepeatStyle());
    // The wheel does not step (see wheelEvent), so it does not take the focus.
    setFocusPolicy(Qt::StrongFocus);
    // No context menu: its Paste would go round the check of pasted characters.
    setContextMenuPolicy(Qt::PreventContextMenu);
    lineEdit()->installEventFilter(this);  // for the middle-button paste
    stepRepeat_->setObjectName(QStringLiteral("stepRepeat"));
    connect(stepRepeat_, &QTimer::timeout, this, &TSpinEdit::repeatStep);
    connect(lineEdit(), &QLineEdit::textChanged, this,
            [this] { accessibility::valueChanged(this, Value()); });
    SetValue(0);
}

qint32 TSpinEdit::Value() const { return integerFromText(Text()).value_or(minValue_); }

void TSpinEdit::SetValue(qint32 value) { SetText(QString::number(withinRange(value))); }

void TSpinEdit::SetMinValue(qint32 value) { minValue_ = value; }

void TSpinEdit::SetMaxValue(qint32 value) { maxValue_ = value; }

QString TSpinEdit::Text() const { return lineEdit()->text(); }

void TSpinEdit::SetText(const QString& text) { lineEdit()->setText(text); }

// The line edit keeps every edit until its text is set; setting the same text
// changes nothing else.
void TSpinEdit::ClearUndo() { lineEdit()->setText(lineEdit()->text()); }

void TSpinEdit::ClampToRange() {
    // The field shows what the file gets, and says so when that is not what was typed.
    const std::optional<qint32> typed = integerFromText(Text());
    const qint32 value = typed ? withinRange(*typed) : minValue_;
    if (!typed || value != *typed) {
        const QString text = Text();
        SetText(QString::number(value));
        refusal::refuse(this, leftTextNote(text, value));
    }
}

qint32 TSpinEdit::withinRange(qint32 value) const {
    if (minValue_ == maxValue_) {
        return value;  // no limit
    }
    if (value < minValue_) {
        return minValue_;
    }
    if (value > maxValue_) {
        return maxValue_;
    }
    return value;
}

void TSpinEdit::stepBy(int steps) {
    if (steps == 0) {
        return;
    }
    const qint64 next = qint64{Value()} + (steps > 0 ? 1 : -1);
    SetValue(static_cast<qint32>(std::clamp<qint64>(next, std::numeric_limits<qint32>::min(),
                                                    std::numeric_limits<qint32>::max())));
    selectAll();  // typing then replaces the stepped value
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
    // Always both: a step from a number outside the range brings it back in.
    return StepUpEnabled | StepDownEnabled;
}

QValidator::State TSpinEdit::validate(QString& /*input*/, int& /*pos*/) const {
    return QValidator::Acceptable;  // any text may stand; the keys are checked instead
}

void TSpinEdit::fixup(QString& /*input*/) const {}

bool TSpinEdit::event(QEvent* event) {
    if (event->type() == QEvent::InputMethod &&
        !isAcceptedText(static_cast<QInputMethodEvent*>(event)->commitString())) {
        refuse(this, event, refusalNote(static_cast<QInputMethodEvent*>(event)->commitString()));
        return true;
    }
    return TWinControl<QAbstractSpinBox>::event(event);
}

bool TSpinEdit::eventFilter(QObject* watched, QEvent* event) {
    // A middle click pastes the selection of the window system.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
        !isAcceptedText(QGuiApplication::clipboard()->text(QClipboard::Selection))) {
        refuse(this, event, refusalNote(QGuiApplication::clipboard()->text(QClipboard::Selection)));
        return true;
    }
    return TWinControl<QAbstractSpinBox>::eventFilter(watched, event);
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
    if (keys::isEnter(event)) {
        // And so the form never presses its default button.
        refuse(this, event, QStringLiteral("Клавиша Enter в числовом поле не действует"));
        return;
    }
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            event->accept();
            pressStepKey(event);
            return;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            event->ignore();  // no steps of ten
            return;
        default:
            break;
    }
    if (pastesRefusedText(event)) {
        refuse(this, event, refusalNote(QGuiApplication::clipboard()->text()));
        return;
    }
    if (keys::typesText(event) && !isAcceptedText(event->text())) {
        refuse(this, event, refusalNote(event->text()));
        return;
    }
    TWinControl<QAbstractSpinBox>::keyPressEvent(event);
}

void TSpinEdit::pressStepKey(const QKeyEvent* event) {
    if (event->isAutoRepeat() && stepRepeat_->isActive()) {
        return;  // the field's own timer paces a held key
    }
    heldDirection_ = event->key() == Qt::Key_Up ? 1 : -1;
    stepBy(heldDirection_);
    stepRepeat_->start(repeatDelayMs);
}

void TSpinEdit::repeatStep() {
    stepRepeat_->setInterval(repeatRateMs);
    stepBy(heldDirection_);
}

void TSpinEdit::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        if (!event->isAutoRepeat()) {
            stepRepeat_->stop();
        }
        event->accept();
        return;
    }
    TWinControl<QAbstractSpinBox>::keyReleaseEvent(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
    stepRepeat_->stop();
    // While another window or a menu is active, the field stays its window's
    // focus; the author has not left it yet.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        ClampToRange();
    }
    TWinControl<QAbstractSpinBox>::focusOutEvent(event);
}

void TSpinEdit::hideEvent(QHideEvent* event) {
    stepRepeat_->stop();
    TWinControl<QAbstractSpinBox>::hideEvent(event);
}

void TSpinEdit::wheelEvent(QWheelEvent* event) {
    // Scrolling over the window must not change a score by accident.
    event->ignore();
}
