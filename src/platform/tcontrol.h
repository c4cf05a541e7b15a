#pragma once

#include "platform/taborder.h"

#include <QWidget>

// What every component offers the window module: its place, its size, and
// whether it is shown.
template <class QtWidget>
class TControl : public QtWidget {
public:
    using QtWidget::QtWidget;

    int Left() const { return this->x(); }
    int Top() const { return this->y(); }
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
