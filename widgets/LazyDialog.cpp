// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/LazyDialog.h"

// Puts off BuildContents until the dialog is first shown or EnsureBuilt is called directly.
void TLazyDialog::EnsureBuilt()
{
    if (built)
        return;
    // Set before building, so that a call to EnsureBuilt from within BuildContents returns at once
    // instead of building again.
    built = true;
    BuildContents();
}

void TLazyDialog::setVisible(bool visible)
{
    if (visible)
        EnsureBuilt();
    QDialog::setVisible(visible);
}
