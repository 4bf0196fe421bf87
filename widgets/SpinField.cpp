// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/SpinField.h"

#include <algorithm>

#include "widgets/LazyLineEdit.h"

namespace {
// Digits with an optional minus sign in front. Asked at every number shown and
// every key typed, so no pattern engine: a record shown asks it several times.
bool IsWholeNumber(QStringView text)
{
    if (text.startsWith(QLatin1Char('-')))
        text = text.sliced(1);
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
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
    // A new range clears the field's size hints and asks its layout to run
    // again; most numbers shown keep the range as it is.
    const int bottom = std::min(lowest, number);
    const int top = std::max(highest, number);
    if (bottom != minimum() || top != maximum())
        setRange(bottom, top);
    if (!lazy) {
        setValue(number);
        return;
    }
    // The arrows follow the number painted.
    const StepEnabled steps = stepEnabled();
    lazy->ShowText(textFromValue(number));
    if (stepEnabled() != steps)
        update();
}

void TSpinField::ShowLazily()
{
    lazy = new TLazyLineEdit(this);
    lazy->SetPut([this](const QString& text) { setValue(valueFromText(text)); });
    setLineEdit(lazy);
}

std::optional<int> TSpinField::Interpret(const QString& text) const
{
    const QString trimmed = text.trimmed();
    if (!IsWholeNumber(trimmed))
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
    return Interpret(lazy ? lazy->ShownText() : cleanText()).value_or(value());
}

QAbstractSpinBox::StepEnabled TSpinField::stepEnabled() const
{
    if (!lazy || !lazy->Painting())
        return QSpinBox::stepEnabled();
    if (isReadOnly())
        return StepNone;
    if (wrapping())
        return StepUpEnabled | StepDownEnabled;
    const int number = Number();
    StepEnabled steps = StepNone;
    if (number < maximum())
        steps |= StepUpEnabled;
    if (number > minimum())
        steps |= StepDownEnabled;
    return steps;
}

void TSpinField::stepBy(int steps)
{
    if (lazy)
        lazy->Reveal(); // the step starts from the number the user sees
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
    if (!IsWholeNumber(trimmed))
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
