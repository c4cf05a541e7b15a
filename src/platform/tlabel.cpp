#include "tlabel.h"

#include "platform/accessibility.h"

TLabel::TLabel(QWidget* parent) : TControl<QLabel>(parent) { setFocusPolicy(Qt::NoFocus); }

void TLabel::SetCaption(const QString& caption) {
    setText(caption);
    adjustSize();
    // The field the label stands for is named by its caption.
    if (buddy()) {
        accessibility::nameChanged(buddy());
    }
}
