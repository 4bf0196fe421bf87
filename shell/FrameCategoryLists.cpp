// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/FrameCategoryLists.h"

#include <QMdiArea>
#include <stdexcept>

#include "store/Categories.h"
#include "widgets/CategoryText.h"
#include "windows/PartFactsFile.h"
#include "windows/RecordWindow.h"

int TFrameCategoryLists::ActiveCategory() const
{
    const auto* window = qobject_cast<TRecordWindow*>(area.activeSubWindow());
    return window && !window->isHidden() ? window->Category() : -1;
}

TRecordWindow* TFrameCategoryLists::Window(uint8_t category) const
{
    for (QMdiSubWindow* child : area.subWindowList()) {
        auto* window = qobject_cast<TRecordWindow*>(child);
        if (window && window->Category() == category && !window->isHidden())
            return window;
    }
    return nullptr;
}

TRecordList* TFrameCategoryLists::OpenList(uint8_t category)
{
    if (!CategoryWindowOpen.at(category))
        return nullptr;
    TRecordWindow* window = Window(category);
    // Its list would be written over its data file when it closes, so the data
    // file is no way round it.
    if (!window)
        throw std::runtime_error(
            QStringLiteral("The window of %1 is opening or closing; try again when it has")
                .arg(CategoryName(category))
                .toStdString());
    if (window->LoadFailed())
        throw std::runtime_error(
            QStringLiteral("The window of %1 could not read its data file; close it and try again")
                .arg(CategoryName(category))
                .toStdString());
    window->StoreRecord();
    // A schematic being typed in is finished first, as a listing finishes it.
    if (window->NewSchematicMode())
        window->ShowRecord();
    return &window->List();
}

void TFrameCategoryLists::ShowList(uint8_t category)
{
    if (TRecordWindow* window = Window(category))
        window->ShowRecord();
}

TPartFacts* TFrameCategoryLists::Facts(QWidget* parent)
{
    ReportPartFactsLoad(parent);
    return &PartFacts();
}
