#pragma once

#include <QList>

class QWidget;

// Tab order and tab stop of a component that can take the focus, kept on the
// widget so that the form can walk its components without knowing their kinds.
namespace taborder {

void setTabOrder(QWidget* widget, int order);
int tabOrder(const QWidget* widget);  // -1 for a component that takes no focus
void setTabStop(QWidget* widget, bool stop);
bool tabStop(const QWidget* widget);
// Shown with all its parents, enabled, and one that takes the focus.
bool canFocus(const QWidget* widget);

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
