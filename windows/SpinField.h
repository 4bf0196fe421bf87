#pragma once
// A whole-number field with a typing range that can still show, and hand back,
// a stored number outside that range (an amount of 1200 reached by merges stays
// 1200 instead of being cut to 999). A text that is not a whole number, such as a
// lone minus sign, leaves the field at its last valid value.

#include <QSpinBox>

class TSpinField : public QSpinBox
{
    Q_OBJECT
public:
    TSpinField(int minimum, int maximum, QWidget* parent = nullptr);

    // Shows `number`; outside the typing range it is shown and kept as it is
    // until the user changes the field.
    void ShowNumber(int number);
    // The number the field stands for.
    int Number() const { return value(); }

    int TypingMinimum() const { return lowest; }
    int TypingMaximum() const { return highest; }

    void stepBy(int steps) override;

protected:
    QValidator::State validate(QString& input, int& pos) const override;

private:
    int lowest;
    int highest;
};
