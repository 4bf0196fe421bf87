/*
 * Keeps the spin box's own range apart from the typing range: ShowNumber widens the former to hold
 * a stored number, stepBy narrows it again, and validate holds typed text to the typing range
 * meanwhile.
 */
#include "windows/SpinField.h"

#include <algorithm>

TSpinField::TSpinField(int minimum, int maximum, QWidget* parent)
    : QSpinBox(parent), lowest(minimum), highest(maximum)
{
    setRange(lowest, highest);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setAccelerated(true);
}

void TSpinField::ShowNumber(int number)
{
    setRange(std::min(lowest, number), std::max(highest, number));
    setValue(number);
}

void TSpinField::stepBy(int steps)
{
    // With limits 0 to 999 and 1200 on show, a step either way gives 999.
    const int next = std::clamp(value() + steps, lowest, highest);
    setRange(lowest, highest);
    setValue(next);
    selectAll();
}

QValidator::State TSpinField::validate(QString& input, int& pos) const
{
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state != QValidator::Acceptable)
        return state;
    // Within the widened range only the number on show may stand; new numbers
    // keep to the typing range.
    const int typed = valueFromText(input);
    if ((typed >= lowest && typed <= highest) || typed == value())
        return QValidator::Acceptable;
    return QValidator::Intermediate;
}
