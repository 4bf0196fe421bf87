// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/CategoryText.h"

#include <QComboBox>

#include "store/Categories.h"
#include "widgets/Icons.h"

// Turns rows of the Categories table into Qt strings and icons, and fills combo boxes with them.
// The item data ties the list functions together: each item carries its category index, so a
// selection doesn't depend on the order of the items.
QString CategoryName(uint8_t category)
{
    const std::string_view name = Categories.at(category).Name;
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QIcon CategoryIcon(uint8_t category)
{
    const std::string_view icon = Categories.at(category).Icon;
    return IconByName(QString::fromLatin1(icon.data(), static_cast<qsizetype>(icon.size())));
}

void AddCategoryItems(QComboBox* box)
{
    for (const uint8_t category : CategoryMenuOrder)
        box->addItem(CategoryIcon(category), CategoryName(category), int(category));
}

uint8_t SelectedCategory(const QComboBox* box)
{
    // Without a current item the data is an invalid QVariant, which toInt() turns into 0, so the
    // result is then category 0.
    return static_cast<uint8_t>(box->currentData().toInt());
}

void SelectCategory(QComboBox* box, uint8_t category)
{
    const int index = box->findData(int(category));
    // findData gives -1 for a category that isn't listed; the selection then stays as it was.
    if (index >= 0)
        box->setCurrentIndex(index);
}
