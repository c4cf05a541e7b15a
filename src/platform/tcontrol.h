#pragma once

#include "platform/taborder.h"
#include "questionlayout/designfont.h"

#include <QString>
#include <QWidget>

// What every component offers the window module: its place, its size,
// whether it is shown and takes input, and its font.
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
    bool Enabled() const { return this->isEnabled(); }
    void SetEnabled(bool enabled) { this->setEnabled(enabled); }
    // A font of the form definition: its name and character height in pixels, as designed.
    void SetFont(const QString& name, int height) { this->setFont(designFont(name, height)); }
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
