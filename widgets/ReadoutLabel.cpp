// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/ReadoutLabel.h"

#include "widgets/Accessible.h"

TReadoutLabel::TReadoutLabel(const QString& c, QWidget* parent) : QLabel(parent), caption(c)
{
    // No fixed accessible name: QLabel then announces each new text as a change
    // of name, and the name itself comes from ReadoutName().
    InstallAccessibleInterfaces();
}

QString TReadoutLabel::ReadoutName() const
{
    const QString value = text().trimmed();
    return value.isEmpty() ? caption : caption + QLatin1Char(' ') + value;
}
