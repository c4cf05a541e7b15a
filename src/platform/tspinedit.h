#pragma once

#include "platform/tcontrol.h"

#include <QAbstractSpinBox>

class QTimer;

// An integer spin field. What it shows is exactly what the author typed; its
// value is that text read as a 32-bit integer, or the minimum when the text is
// none. The range holds values that are set, stepped or left behind when the
// focus goes elsewhere; equal minimum and maximum mean no limit. Once the focus
// leaves, a number outside the range becomes the nearest bound, and text that is
// no 32-bit integer the minimum, each with a note. Only digits,
// signs and the decimal separator can be typed; every other character, Enter
// included, is refused with a beep, so Enter never reaches the form.
class TSpinEdit : public TWinControl<QAbstractSpinBox> {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent);

    qint32 Value() const;
    void SetValue(qint32 value);  // shown within the range
    qint32 MinValue() const { return minValue_; }
    void SetMinValue(qint32 value);  // the text stays as it is
    qint32 MaxValue() const { return maxValue_; }
    void SetMaxValue(qint32 value);  // the text stays as it is
    QString Text() const;
    void SetText(const QString& text);  // shown as it is, number or not
    // Forgets the edits that Ctrl+Z would undo; the text stays.
    void ClearUndo();

    // What leaving the field does: a number outside the range becomes the
    // nearest bound, and text that is no 32-bit integer the value it reads as
    // (the minimum), with the beep and a note that says what the file gets.
    void ClampToRange();

    // One step up or down, whatever the count Qt asks for; held in the range
    // and at the ends of the 32-bit integers.
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    qint32 withinRange(qint32 value) const;
    void pressStepKey(const QKeyEvent* event);
    void repeatStep();

    qint32 minValue_ = 0;
    qint32 maxValue_ = 0;
    QTimer* stepRepeat_;  // paces a held Up or Down key
    int heldDirection_ = 0;
};
