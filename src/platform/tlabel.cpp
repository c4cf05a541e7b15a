#include "tlabel.h"

TLabel::TLabel(QWidget* parent) : TControl<QLabel>(parent) { setFocusPolicy(Qt::NoFocus); }

void TLabel::SetCaption(const QString& caption) {
    setText(caption);
    adjustSize();
}
