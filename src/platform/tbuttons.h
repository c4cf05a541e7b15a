#pragma once

#include "platform/tcontrol.h"
#include "platform/tevents.h"

#include <QCheckBox>
#include <QPushButton>

// A push button. Enter or Space on it while it has the focus presses it;
// the arrow keys move the focus among its siblings.
class TButton : public TWinControl<QPushButton> {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    TNotifyEvent OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int tag_ = 0;
};

// A bitmap button of the OK kind: the check-mark glyph beside its caption.
class TBitBtn : public TButton {
    Q_OBJECT
public:
    explicit TBitBtn(QWidget* parent);
};

// A check box. Enter is left to the form (its default button); the arrow keys
// move the focus among its siblings.
class TCheckBox : public TWinControl<QCheckBox> {
    Q_OBJECT
public:
    explicit TCheckBox(QWidget* parent);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }
    void SetCaption(const QString& caption) { setText(caption); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
