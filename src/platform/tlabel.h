#pragma once

#include "platform/tcontrol.h"

#include <QLabel>

// A label sizes itself to its caption and never takes the focus.
class TLabel : public TControl<QLabel> {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
};
