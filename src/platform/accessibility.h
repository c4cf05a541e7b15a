#pragma once

#include <QList>
#include <QString>

class QLabel;
class QWidget;

// What a screen reader learns of the program's components, beyond what Qt's
// own widgets tell it.
namespace accessibility {

// Installs the accessible interfaces of the program's own component kinds: a
// form is a frame, and a spin field reports its value, its range and its
// text as Qt's own spin box does. Once per program; again does nothing.
void install();

// Makes label stand for the first of fields that is shown, while the label is
// itself shown: that field takes the label's caption as its accessible name,
// and the two are related as label and labelled. While the label stands for
// a field, the field carries description, when one is given.
void labelFields(QLabel* label, const QList<QWidget*>& fields,
                 const QString& description = QString());

// Tells a screen reader that the field's name changed (its label's caption).
void nameChanged(QWidget* field);
// Tells a screen reader that a spin field's value changed.
void valueChanged(QWidget* field, int value);

}  // namespace accessibility
