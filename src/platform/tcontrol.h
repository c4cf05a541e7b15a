#pragma once

#include <QWidget>

// Tab order and tab stop of a component that can take the focus, kept on the
// widget so that the form can walk its components without knowing their kinds.
namespace taborder {

void setTabOrder(QWidget* widget, int order);
int tabOrder(const QWidget* widget);  // -1 for a component that takes no focus
void setTabStop(QWidget* widget, bool stop);
bool tabStop(const QWidget* widget);
// Shown with all its parents, enabled, and one that takes the focus.
bool canFocus(const QWidget* widget);

}  // namespace taborder

// What every component offers the window module: its place, its size, and
// whether it is shown.
template <class QtWidget>
class TControl : public QtWidget {
public:
    using QtWidget::QtWidget;

    int Left() const { return this->x(); }
    int Top() const { return this->y(); }
    int Width() const { return this->width(); }
    int Height() const { return this->height(); }
    void SetTop(int top) { this->move(this->x(), top); }
    void SetBounds(int left, int top, int width, int height) {
        this->setGeometry(left, top, width, height);
    }
    void Show() { this->show(); }
    void Hide() { this->hide(); }
    bool Visible() const { return !this->isHidden(); }
};

// A component that can take the focus: it has a place in the tab order.
template <class QtWidget>
class TWinControl : public TControl<QtWidget> {
public:
    explicit TWinControl(QWidget* parent) : TControl<QtWidget>(parent) {
        taborder::setTabOrder(this, 0);
        taborder::setTabStop(this, true);
    }

    int TabOrder() const { return taborder::tabOrder(this); }
    void SetTabOrder(int order) { taborder::setTabOrder(this, order); }
    bool TabStop() const { return taborder::tabStop(this); }
    void SetTabStop(bool stop) { taborder::setTabStop(this, stop); }
};

namespace taborder {

// The components of parent that can take the focus, in tab order; with
// nested, each container is followed by its own components.
QList<QWidget*> tabOrderList(QWidget* parent, bool nested);

// The component after (or before) current in parent's tab order that can take
// the focus, tab stop or only when stopsOnly is false; wraps around. Null
// when there is none.
QWidget* findNext(QWidget* parent, QWidget* current, bool forward, bool stopsOnly, bool nested);

// Arrow keys on a component that has no use for them: the focus moves to the
// next or previous component of the same parent, tab stop or not.
void moveToSibling(QWidget* current, bool forward);

}  // namespace taborder
