// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The font that printed listings use. It lives only in memory: the Options
// command sets it, nothing stores it between runs.

#include <QFont>

// The font of the "System" mapping: the application font at a 13-pixel height.
// The frame, the Options dialog's first run and an unconfirmed print font use it.
QFont SystemFont();

// The font last confirmed in the Options dialog, or SystemFont() when none was.
QFont CurrentPrintFont();

// Makes `font` the print font (the Options dialog's confirm).
void SetPrintFont(const QFont& font);
