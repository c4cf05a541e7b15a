#include "tedit.h"

#include "platform/keys.h"
#include "platform/refusal.h"
#include "questionfile/codepage.h"

#include <QKeyEvent>
#include <QValidator>

#include <limits>

namespace {

// Finds Invalid every text with a non-field character, and every text longer
// than the field holds. The line edit then undoes the edit that made it (a
// paste, a drop, a typed or composed text) and reports it as rejected; the
// note of the last such text says why.
class FieldTextValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& /*pos*/) const override {
        if (input.size() > TEdit::longestText) {
            refusalNote_ =
                QStringLiteral("Строка не может быть длиннее %1 символов").arg(TEdit::longestText);
            return Invalid;
        }
        if (codepage::isFieldText(input)) {
            return Acceptable;
        }
        refusalNote_ = refusal::notInFile(input);
        return Invalid;
    }

    const QString& refusalNote() const { return refusalNote_; }

private:
    mutable QString refusalNote_;
};

}  // namespace

TEdit::TEdit(QWidget* parent) : TWinControl<QLineEdit>(parent) {
    // Longer texts are refused whole by the validator; the line edit's own
    // bound (32767) would cut them instead.
    setMaxLength(std::numeric_limits<int>::max());
    auto* validator = new FieldTextValidator(this);
    setValidator(validator);
    connect(this, &QLineEdit::inputRejected, this, [this, validator] {
        if (!settingText_) {
            refusal::refuse(this, validator->refusalNote());
        }
    });
}

void TEdit::SetText(const QString& text) {
    settingText_ = true;
    setText(text);
    settingText_ = false;
}

void TEdit::keyPressEvent(QKeyEvent* event) {
    // The line edit itself drops a typed control character without a word;
    // the author hears every refusal.
    if (keys::typesText(event) && !codepage::isFieldText(event->text())) {
        refusal::refuse(this, refusal::notInFile(event->text()));
        event->accept();
        return;
    }
    // Enter and Return are ignored by the line edit, so they reach the form.
    QLineEdit::keyPressEvent(event);
}
