// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A whole-number field with a typing range and a typing length.
//
// - A typed number outside the range stands for the nearest end of it (40000 in a
//   16-bit voltage field is 32767), and is shown so once the field is left.
// - A text that is not a whole number (empty, a lone minus sign) keeps the field
//   at its last valid number; letters cannot be typed at all.
// - A stored number outside the range (an amount of 1200 reached by merges) is
//   shown and handed back as it is, until the user changes the field; new typing
//   and the arrows keep to the range.

#include <QHash>
#include <QSpinBox>
#include <optional>

class TLazyLineEdit;

// The typing ranges of the two number fields of every window and add dialog.
inline constexpr int AmountMin = -99;
inline constexpr int AmountMax = 999;
inline constexpr int AmountChars = 3;
// The voltage is a 16-bit field in every kind; its field has room for the sign
// as well, so that the whole range can be typed.
inline constexpr int VoltageMin = -32768;
inline constexpr int VoltageMax = 32767;
inline constexpr int VoltageChars = 6;

class TSpinField : public QSpinBox
{
    Q_OBJECT
public:
    TSpinField(int minimum, int maximum, int maxChars, QWidget* parent = nullptr);

    // Shows `number`, which may lie outside the typing range.
    void ShowNumber(int number);
    // The number the field's text stands for now.
    int Number() const;
    // Numbers shown while the keyboard is elsewhere are painted, not laid out
    // (see TLazyLineEdit): for a field that shows a new number at every record.
    void ShowLazily();

    void stepBy(int steps) override;

protected:
    void changeEvent(QEvent* event) override;
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    // The number `text` stands for, or nothing when it is not a whole number.
    std::optional<int> Interpret(const QString& text) const;
    // The arrows that step from `number`.
    StepEnabled StepsAt(int number) const;
    // The text of `number` as the field writes it.
    QString TextOf(int number);

    int lowest;
    int highest;
    int maxChars;
    std::optional<int> held; // a shown number outside the typing range
    TLazyLineEdit* lazy = nullptr;
    QHash<int, QString> texts; // of the numbers painted, in the field's locale
};

// The amount field (SpinEdit1) and the voltage field (SpinEdit2), showing `value`.
TSpinField* NewAmountField(int value, QWidget* parent);
TSpinField* NewVoltageField(int value, QWidget* parent);
