// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/WattageBoxes.h"

#include <QCheckBox>
#include <QGridLayout>

#include "store/Records.h"
#include "widgets/Accessible.h"

// Shows a byte of flags as a group of check boxes and reads it back from them. A box's index in
// `boxes` is its bit number, and building, reading and setting all rely on that.
TWattageBoxes::TWattageBoxes(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent), grid(new QGridLayout(this))
{
    setAccessibleName(AccessibleCaption(caption));
    grid->setVerticalSpacing(2);
    for (size_t bit = 0; bit < boxes.size(); ++bit) {
        const QString text = QString::fromLatin1(WattageCaptions[bit]);
        auto* box = new QCheckBox(text, this);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(bit + 1));
        box->setAccessibleName(text);
        // Fills columns of three from the top: bit 4 lands in row 1, column 1, counted from 0.
        grid->addWidget(box, int(bit % 3), int(bit / 3));
        boxes[bit] = box;
    }
}

uint8_t TWattageBoxes::Flags() const
{
    uint8_t flags = 0;
    for (size_t bit = 0; bit < boxes.size(); ++bit) {
        // Boxes 0 and 2 checked give 1 + 4 = 5.
        if (boxes[bit]->isChecked())
            flags |= static_cast<uint8_t>(1u << bit);
    }
    return flags;
}

void TWattageBoxes::SetFlags(uint8_t flags)
{
    for (size_t bit = 0; bit < boxes.size(); ++bit)
        boxes[bit]->setChecked((flags >> bit) & 1u);
}
