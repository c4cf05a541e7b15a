#pragma once

#include "questionlayout/designfont.h"

#include <QRect>
#include <QSize>
#include <QWidget>

// The form definition's font and the places of its fields, for the tests that
// put the layer's fields where the window puts them without the window.
namespace formplaces {

inline constexpr QSize client{436, 320};
inline constexpr QRect questionField{8, 24, 417, 89};  // Memo1
inline constexpr QRect optionField{64, 120, 257, 21};  // Edit3, the first option
inline constexpr QRect scoreField{376, 120, 57, 22};   // the first option's score

// Gives a test window the form's font and client size.
inline void dressAsTheForm(QWidget& window) {
    window.setFont(designFont(QStringLiteral("MS Sans Serif"), 11));
    window.resize(client);
}

template <class Field>
void place(Field* field, const QRect& where) {
    field->SetBounds(where.x(), where.y(), where.width(), where.height());
}

}  // namespace formplaces
