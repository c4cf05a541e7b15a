#include "tbuttons.h"

#include "platform/keys.h"
#include "platform/tspinedit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>

namespace {

// Up and Left go back, Right and Down forward; false for any other key.
bool arrowDirection(const QKeyEvent* event, bool* forward) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            *forward = false;
            return true;
        case Qt::Key_Right:
        case Qt::Key_Down:
            *forward = true;
            return true;
        default:
            return false;
    }
}

bool handleArrow(QWidget* widget, QKeyEvent* event) {
    bool forward = true;
    if (event->modifiers() != Qt::NoModifier || !arrowDirection(event, &forward)) {
        return false;
    }
    taborder::moveToSibling(widget, forward);
    return true;
}

}  // namespace

TButton::TButton(QWidget* parent) : TWinControl<QPushButton>(parent) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        // However the button is pressed, a spin field's value is taken as if
        // the focus had left it: within its range.
        if (auto* spin = qobject_cast<TSpinEdit*>(QApplication::focusWidget())) {
            spin->ClampToRange();
        }
        fire(OnClick, this);
    });
}

void TButton::keyPressEvent(QKeyEvent* event) {
    if (keys::isPlainEnter(event)) {
        click();
        return;
    }
    if (!handleArrow(this, event)) {
        QPushButton::keyPressEvent(event);
    }
}

namespace {

// The OK glyph: a green check mark. Drawn here rather than taken from the
// style, whose icons make Qt load every image plugin at start.
QIcon okGlyph() {
    QPixmap glyph(16, 16);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 128, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    return QIcon(glyph);
}

}  // namespace

TBitBtn::TBitBtn(QWidget* parent) : TButton(parent) { setIcon(okGlyph()); }

TCheckBox::TCheckBox(QWidget* parent) : TWinControl<QCheckBox>(parent) {}

void TCheckBox::keyPressEvent(QKeyEvent* event) {
    if (!handleArrow(this, event)) {
        QCheckBox::keyPressEvent(event);
    }
}
