// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/SpinField.h"

#include <QRegularExpression>
#include <algorithm>

namespace {
const QRegularExpression& WholeNumber()
{
    static const QRegularExpression pattern(QStringLiteral("^-?[0-9]+$"));
    return pattern;
}
} // namespace

TSpinField::TSpinField(int minimum, int maximum, int chars, QWidget* parent)
    : QSpinBox(parent), lowest(minimum), highest(maximum), maxChars(chars)
{
    setRange(lowest, highest);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setAccelerated(true);
}

void TSpinField::ShowNumber(int number)
{
    if (number < lowest || number > highest)
        held = number;
    else
        held.reset();
    setRange(std::min(lowest, number), std::max(highest, number));
    setValue(number);
}

std::optional<int> TSpinField::Interpret(const QString& text) const
{
    const QString trimmed = text.trimmed();
    if (!WholeNumber().match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong number = trimmed.toLongLong(&ok);
    if (!ok)
        return trimmed.startsWith(QLatin1Char('-')) ? lowest : highest;
    if (held && number == *held)
        return *held;
    return static_cast<int>(std::clamp<qlonglong>(number, lowest, highest));
}

int TSpinField::Number() const
{
    return Interpret(cleanText()).value_or(value());
}

void TSpinField::stepBy(int steps)
{
    const int next = std::clamp(Number() + steps, lowest, highest);
    held.reset();
    setRange(lowest, highest);
    setValue(next);
    selectAll();
}

QValidator::State TSpinField::validate(QString& input, int& /*pos*/) const
{
    const QString trimmed = input.trimmed();
    if (trimmed.isEmpty() || (trimmed == QLatin1String("-") && lowest < 0))
        return QValidator::Intermediate;
    if (!WholeNumber().match(trimmed).hasMatch())
        return QValidator::Invalid;
    bool ok = false;
    const int number = trimmed.toInt(&ok);
    if (ok && held && number == *held)
        return QValidator::Acceptable;
    if (!ok || trimmed.size() > maxChars)
        return QValidator::Invalid;
    return number >= lowest && number <= highest ? QValidator::Acceptable
                                                 : QValidator::Intermediate;
}

void TSpinField::fixup(QString& input) const
{
    input = textFromValue(Interpret(input).value_or(value()));
}

namespace {
TSpinField* NewNumberField(const char* name, int minimum, int maximum, int chars, int value,
                           QWidget* parent)
{
    auto* field = new TSpinField(minimum, maximum, chars, parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setValue(value);
    field->setMinimumWidth(80);
    return field;
}
} // namespace

TSpinField* NewAmountField(int value, QWidget* parent)
{
    return NewNumberField("SpinEdit1", AmountMin, AmountMax, AmountChars, value, parent);
}

TSpinField* NewVoltageField(int value, QWidget* parent)
{
    return NewNumberField("SpinEdit2", VoltageMin, VoltageMax, VoltageChars, value, parent);
}
