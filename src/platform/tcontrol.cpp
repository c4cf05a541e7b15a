/*
 * Stores a widget's tab order and tab stop as dynamic properties and derives from the order,
 * visibility and enabled state whether it can take the focus.
 */
#include "tcontrol.h"

#include <QVariant>

namespace taborder {
namespace {
constexpr const char* orderKey = "tstwriterTabOrder";
constexpr const char* stopKey = "tstwriterTabStop";
}  // namespace

void setTabOrder(QWidget* widget, int order) {
    widget->setProperty(orderKey, order);
}

int tabOrder(const QWidget* widget) {
    const QVariant order = widget->property(orderKey);
    // An unset property would convert to 0, a valid order, hence the explicit -1.
    return order.isValid() ? order.toInt() : -1;
}

void setTabStop(QWidget* widget, bool stop) {
    widget->setProperty(stopKey, stop);
}

bool tabStop(const QWidget* widget) {
    return widget->property(stopKey).toBool();
}

bool canFocus(const QWidget* widget) {
    return tabOrder(widget) >= 0 && widget->isVisibleTo(widget->window()) && widget->isEnabled();
}

}  // namespace taborder
