#pragma once

#include "platform/tcontrol.h"

#include <QFrame>

// A raised panel that holds other components. It is no tab stop, but the
// arrow keys can still put the focus on it.
class TPanel : public TWinControl<QFrame> {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent);
};
