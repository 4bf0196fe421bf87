// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Opening a category's record browser window from its menu command.

#include <cstdint>

// Opens the window of `category` (0..17) in the frame unless it is open already;
// an open one is left exactly as it is (not activated, not raised). The category
// counts as open from before its window's creation begins, and CurrentCategory
// names it while that window is created, so a command that runs during the
// creation (the window's status text lets queued events run) can neither open it
// twice nor change which category the new window gets.
void OpenCategoryWindow(uint8_t category);
