// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/SpinField.h"

#include <algorithm>
#include <limits>

#include "widgets/LazyLineEdit.h"

namespace {
// Digits with an optional minus sign in front, read in the same pass: asked at
// every number shown and every key typed, and a record shown asks it several
// times. A number too long for 64 bits stays at `far` (any number that long is
// beyond every field's range).
std::optional<qlonglong> WholeNumber(QStringView text)
{
    constexpr qlonglong far = qlonglong{1} << 62;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text = text.sliced(1);
    if (text.isEmpty())
        return std::nullopt;
    qlonglong number = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        if (number < far / 10)
            number = number * 10 + (c.unicode() - u'0');
        else
            number = far;
    }
    return negative ? -number : number;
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
    lazy->ShowText(TextOf(number));
    if (StepsAt(number) != steps)
        update();
}

QString TSpinField::TextOf(int number)
{
    // The numbers a field shows record after record are mostly a few (the
    // minimums of a category), and the locale's digits take a while to make.
    if (const auto known = texts.constFind(number); known != texts.cend())
        return *known;
    if (texts.size() >= 64)
        texts.clear();
    return *texts.insert(number, textFromValue(number));
}

void TSpinField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        texts.clear();
    QSpinBox::changeEvent(event);
}

void TSpinField::ShowLazily()
{
    lazy = new TLazyLineEdit(this);
    lazy->SetPut([this](const QString& text) { setValue(valueFromText(text)); });
    setLineEdit(lazy);
}

std::optional<int> TSpinField::Interpret(const QString& text) const
{
    const std::optional<qlonglong> number = WholeNumber(QStringView(text).trimmed());
    if (!number)
        return std::nullopt;
    if (held && *number == *held)
        return *held;
    return static_cast<int>(std::clamp<qlonglong>(*number, lowest, highest));
}

int TSpinField::Number() const
{
    return Interpret(lazy ? lazy->ShownText() : cleanText()).value_or(value());
}

QAbstractSpinBox::StepEnabled TSpinField::stepEnabled() const
{
    if (!lazy || !lazy->Painting())
        return QSpinBox::stepEnabled();
    return StepsAt(Number());
}

QAbstractSpinBox::StepEnabled TSpinField::StepsAt(int number) const
{
    if (isReadOnly())
        return StepNone;
    if (wrapping())
        return StepUpEnabled | StepDownEnabled;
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
    const QStringView trimmed = QStringView(input).trimmed();
    if (trimmed.isEmpty() || (trimmed == QLatin1String("-") && lowest < 0))
        return QValidator::Intermediate;
    const std::optional<qlonglong> number = WholeNumber(trimmed);
    if (!number)
        return QValidator::Invalid;
    const bool inInt =
        *number >= std::numeric_limits<int>::min() && *number <= std::numeric_limits<int>::max();
    if (inInt && held && *number == *held)
        return QValidator::Acceptable;
    if (!inInt || trimmed.size() > maxChars)
        return QValidator::Invalid;
    return *number >= lowest && *number <= highest ? QValidator::Acceptable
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
