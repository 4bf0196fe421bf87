// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where dialogs appear.

class QWidget;

// Puts `window` (its frame, where the window system has given it one) in the
// middle of the usable area of its screen. Call it when the window is shown.
void CentreOnScreen(QWidget* window);
