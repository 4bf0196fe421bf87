// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The wattage flags as the windows and add dialogs show them: a group box with a
// check box per power rating, "1/8 W" (bit 0, CheckBox1) to ">20 W" (bit 7,
// CheckBox8), three to a column.

#include <QGroupBox>
#include <array>
#include <cstdint>

class QCheckBox;
class QGridLayout;

class TWattageBoxes : public QGroupBox
{
    Q_OBJECT
public:
    // `caption` may hold an accelerator mark (" &Wattage "); screen readers hear
    // it without.
    TWattageBoxes(const QString& caption, QWidget* parent);

    uint8_t Flags() const;
    void SetFlags(uint8_t flags);
    // Bit 0 first, the order of their tab stops.
    const std::array<QCheckBox*, 8>& Boxes() const { return boxes; }
    // The grid the boxes stand in, for the margins and spacing of a layout.
    QGridLayout* Grid() const { return grid; }

private:
    std::array<QCheckBox*, 8> boxes{};
    QGridLayout* grid = nullptr;
};
