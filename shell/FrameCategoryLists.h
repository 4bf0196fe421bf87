// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The category windows of the frame as the export and import dialogs see them.

#include "dialogs/CategoryLists.h"

class QMdiArea;
class TRecordWindow;

class TFrameCategoryLists : public TCategoryLists
{
public:
    explicit TFrameCategoryLists(QMdiArea& area) : area(area) {}

    int ActiveCategory() const override;
    TRecordList* OpenList(uint8_t category) override;
    void ShowList(uint8_t category) override;
    TPartFacts* Facts(QWidget* parent) override;

private:
    // The shown window of `category`, or nullptr.
    TRecordWindow* Window(uint8_t category) const;

    QMdiArea& area;
};
