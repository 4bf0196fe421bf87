// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/OpenCategory.h"

#include <QMdiArea>
#include <QPointer>

#include "shell/MainForm.h"
#include "store/Categories.h"
#include "widgets/CategoryText.h"
#include "windows/RecordWindow.h"

// Claims the category through its flag, creates a window of the row's kind, then has the frame
// adopt it before it is titled and shown. An exception or a null window gives the claim back, so a
// later command can try again.
void OpenCategoryWindow(uint8_t category)
{
    TMainForm* frame = MainForm();
    // The range test goes first because category indexes CategoryWindowOpen in this same
    // condition.
    if (category >= CategoryCount || !frame || CategoryWindowOpen[category])
        return;
    CategoryWindowOpen[category] = true;
    CurrentCategory = category;
    const TCategory& row = Categories[category];
    QPointer<TRecordWindow> window;
    try {
        window = CreateRecordWindow(row.Kind, frame->MdiArea());
    } catch (...) {
        // No window came to be: the category must not stay marked open for good.
        CategoryWindowOpen[category] = false;
        throw;
    }
    if (!window) {
        CategoryWindowOpen[category] = false;
        return;
    }
    frame->AddChildWindow(window);
    window->setWindowTitle(CategoryName(category));
    window->show();
}
