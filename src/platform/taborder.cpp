/*
 * Keeps tab order and tab stop as dynamic properties on the widgets and walks a parent's children
 * by them. tabOrderList() collects and sorts the children that have an order, findNext() searches
 * that list as a ring for one that canFocus() accepts, and moveToSibling() focuses the result.
 */
#include "taborder.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace taborder {
namespace {
constexpr const char* orderKey = "tstwriterTabOrder";
constexpr const char* stopKey = "tstwriterTabStop";
}  // namespace

void setTabOrder(QWidget* widget, int order) { widget->setProperty(orderKey, order); }

int tabOrder(const QWidget* widget) {
    const QVariant order = widget->property(orderKey);
    return order.isValid() ? order.toInt() : -1;
}

void setTabStop(QWidget* widget, bool stop) { widget->setProperty(stopKey, stop); }

bool tabStop(const QWidget* widget) { return widget->property(stopKey).toBool(); }

bool canFocus(const QWidget* widget) {
    // Visibility is judged only up to the window, so components of a window not shown yet can
    // qualify.
    return tabOrder(widget) >= 0 && widget->isVisibleTo(widget->window()) && widget->isEnabled();
}

QList<QWidget*> tabOrderList(QWidget* parent, bool nested) {
    QList<QWidget*> children;
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (tabOrder(child) >= 0) {
            children.append(child);
        }
    }
    // Equal orders keep the order of the parent's child list, which a plain sort would not
    // promise.
    std::stable_sort(children.begin(), children.end(),
                     [](QWidget* a, QWidget* b) { return tabOrder(a) < tabOrder(b); });
    if (!nested) {
        return children;
    }
    QList<QWidget*> all;
    for (QWidget* child : children) {
        all.append(child);
        all.append(tabOrderList(child, true));
    }
    return all;
}

QWidget* findNext(QWidget* parent, QWidget* current, bool forward, bool stopsOnly, bool nested) {
    const QList<QWidget*> list = tabOrderList(parent, nested);
    const qsizetype count = list.size();
    if (count == 0) {
        return nullptr;
    }
    qsizetype start = list.indexOf(current);
    if (start < 0) {
        start = forward ? count - 1 : 0;  // from outside the list: its first or last one
    }
    for (qsizetype step = 1; step <= count; ++step) {
        // Adding count - step steps back without going negative. With four entries and start 1,
        // forward tries 2, 3, 0, 1 and backward 0, 3, 2, 1, so current itself is tried last.
        const qsizetype i = (start + (forward ? step : count - step)) % count;
        QWidget* candidate = list.at(i);
        if (canFocus(candidate) && (!stopsOnly || tabStop(candidate))) {
            return candidate;
        }
    }
    return nullptr;
}

void moveToSibling(QWidget* current, bool forward) {
    if (QWidget* parent = current->parentWidget()) {
        if (QWidget* next = findNext(parent, current, forward, false, false)) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        }
    }
}

}  // namespace taborder
