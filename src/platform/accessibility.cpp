#include "accessibility.h"

#include "platform/tspinedit.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <limits>

namespace accessibility {
namespace {

// The spin field's value and range, and its text read through its line edit,
// which is no child of its own in the accessible tree. Equal minimum and
// maximum mean no limit, so then the range is all 32-bit integers. There is
// no editing through this interface: what enters the field comes through its
// keys, which check every character.
class SpinFieldAccessible : public QAccessibleWidget,
                            public QAccessibleValueInterface,
                            public QAccessibleTextInterface {
public:
    explicit SpinFieldAccessible(TSpinEdit* field)
        : QAccessibleWidget(field, QAccessible::SpinBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override {
        return type == QAccessible::Value ? field()->Text() : QAccessibleWidget::text(type);
    }

    QVariant currentValue() const override { return field()->Value(); }
    void setCurrentValue(const QVariant& value) override { field()->SetValue(value.toInt()); }
    QVariant maximumValue() const override {
        return unlimited() ? std::numeric_limits<qint32>::max() : field()->MaxValue();
    }
    QVariant minimumValue() const override {
        return unlimited() ? std::numeric_limits<qint32>::min() : field()->MinValue();
    }
    QVariant minimumStepSize() const override { return 1; }

    // The text as it stands; the caret and the selection are the line edit's.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index == 0 && editor()->hasSelectedText()) {
            *start = editor()->selectionStart();
            *end = editor()->selectionEnd();
        }
    }
    int selectionCount() const override { return editor()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int /*index*/) override { editor()->deselect(); }
    void setSelection(int /*index*/, int start, int end) override {
        editor()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return editor()->cursorPosition(); }
    void setCursorPosition(int position) override { editor()->setCursorPosition(position); }
    QString text(int start, int end) const override {
        return field()->Text().mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(field()->Text().size()); }
    QRect characterRect(int /*offset*/) const override { return QRect(); }
    int offsetAtPoint(const QPoint& /*point*/) const override { return -1; }
    void scrollToSubstring(int /*start*/, int /*end*/) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return QString();
    }

private:
    TSpinEdit* field() const { return static_cast<TSpinEdit*>(widget()); }
    bool unlimited() const { return field()->MinValue() == field()->MaxValue(); }

    QLineEdit* editor() const { return field()->findChild<QLineEdit*>(); }
};

// A top-level QWidget is a "filler" to a screen reader; the form is the
// program's main window, a frame.
QAccessibleInterface* componentInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("TSpinEdit")) {
        return new SpinFieldAccessible(static_cast<TSpinEdit*>(object));
    }
    if (className == QLatin1String("TForm")) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    // A QFrame is a frame to a screen reader, like a window; the panel only
    // holds the bottom button.
    if (className == QLatin1String("TPanel")) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Pane);
    }
    return nullptr;
}

// Keeps a label's buddy on the first shown of its fields, while it is shown.
class LabelLink : public QObject {
public:
    LabelLink(QLabel* label, const QList<QWidget*>& fields, const QString& description)
        : QObject(label), label_(label), description_(description) {
        label->installEventFilter(this);
        for (QWidget* field : fields) {
            fields_.append(field);
            field->installEventFilter(this);
        }
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
            update();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* standsFor() const {
        if (label_->isHidden()) {
            return nullptr;
        }
        for (const QPointer<QWidget>& field : fields_) {
            if (field && !field->isHidden()) {
                return field;
            }
        }
        return nullptr;
    }

    void update() {
        QWidget* const before = label_->buddy();
        QWidget* const after = standsFor();
        if (before == after) {
            return;
        }
        if (before && !description_.isEmpty()) {
            before->setAccessibleDescription(QString());
        }
        label_->setBuddy(after);
        if (after && !description_.isEmpty()) {
            after->setAccessibleDescription(description_);
        }
        for (QWidget* field : {before, after}) {
            if (field) {
                nameChanged(field);
            }
        }
    }

    QLabel* label_;
    QList<QPointer<QWidget>> fields_;
    QString description_;
};

}  // namespace

void install() {
    static const bool installed = [] {
        QAccessible::installFactory(componentInterface);
        return true;
    }();
    static_cast<void>(installed);
}

void labelFields(QLabel* label, const QList<QWidget*>& fields, const QString& description) {
    new LabelLink(label, fields, description);
}

// Only while a screen reader listens: an event makes the field's accessible
// interface, which nobody needs otherwise.
void nameChanged(QWidget* field) {
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleEvent renamed(field, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
}

void valueChanged(QWidget* field, int value) {
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleValueChangeEvent changed(field, value);
    QAccessible::updateAccessibility(&changed);
}

}  // namespace accessibility
