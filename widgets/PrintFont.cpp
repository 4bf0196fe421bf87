// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/PrintFont.h"

#include <QApplication>
#include <optional>

namespace {
constexpr int SystemPixelSize = 13;

std::optional<QFont>& ConfirmedFont()
{
    static std::optional<QFont> font;
    return font;
}
} // namespace

QFont SystemFont()
{
    QFont font = QApplication::font();
    // Changes a copy; the application's own font keeps its size.
    font.setPixelSize(SystemPixelSize);
    return font;
}

QFont CurrentPrintFont()
{
    const std::optional<QFont>& font = ConfirmedFont();
    // Without a confirmed font the application font is read again at each call, so a later change
    // of it is followed.
    return font ? *font : SystemFont();
}

void SetPrintFont(const QFont& font)
{
    ConfirmedFont() = font;
}
