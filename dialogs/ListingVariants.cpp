// SPDX-License-Identifier: GPL-3.0-or-later

// The listing of each record kind: one procedure, a table of what differs.

#include <QString>
#include <array>
#include <vector>

#include "dialogs/Listing.h"
#include "store/Categories.h"
#include "store/RecordList.h"
#include "store/Records.h"
#include "store/ValueCodec.h"
#include "widgets/CategoryText.h"
#include "widgets/StoredText.h"

namespace {
struct TCellSource
{
    const TRecordList& list;
    int notation;
};
using CellText = QString (*)(const TCellSource&);

QString TypeText(const TCellSource& s)
{
    return StoredToText(s.list.EditType);
}
QString NameText(const TCellSource& s)
{
    return StoredToText(s.list.EditName);
}
QString DescriptionText(const TCellSource& s)
{
    return StoredToText(s.list.EditDescription);
}
QString NotesText(const TCellSource& s)
{
    return StoredToText(s.list.EditNotes);
}
QString NotesLine(const TCellSource& s)
{
    return StoredToText(PCharToLine(s.list.EditNotes));
}
QString AmountText(const TCellSource& s)
{
    return QString::number(s.list.EditAmount);
}
QString VoltageText(const TCellSource& s)
{
    return QString::number(s.list.EditVoltage);
}
QString ValueText(const TCellSource& s)
{
    return QString::fromStdString(ValueCodeToStr(s.list.EditValue, s.notation));
}
// The captions of the ticked flags run together, each but that of the last
// rating followed by a blank.
QString WattageText(const TCellSource& s)
{
    QString text;
    for (size_t bit = 0; bit < WattageCaptions.size(); ++bit) {
        if (!(s.list.EditWattage & (1u << bit)))
            continue;
        text += QLatin1String(WattageCaptions[bit]);
        if (bit + 1 < WattageCaptions.size())
            text += QLatin1Char(' ');
    }
    return text;
}

struct TColumn
{
    const char* Header; // leading blanks are part of the text
    CellText Cell;
};

// A listing shows the fields of its kind in file order (Records.h), all but a
// schematic's file name; what else differs is here.
struct TListingVariant
{
    bool NamedCaption;    // "Listing " and the category's name, else "Listing"
    bool SetsColumnCount; // sets its own column count rather than using the grid's 3
    bool NotesAsStored;   // notes with their line breaks, else flattened to one line
    std::array<const char*, 4> Headers;
};

const std::array<TListingVariant, 7> Variants = {{
    {true, true, false, {" Type", " Amount", " Notes"}},
    {false, false, false, {"Value", "Amount", "Power"}},
    {true, false, false, {"Type", "Amount", "Power"}},
    {false, false, false, {"Value", "Amount", "Voltage (V)"}},
    {false, false, false, {" Value", " Amount", " Notes"}},
    {true, true, false, {" Type", " Amount", " Voltage (V)", " Wattage"}},
    // A schematic's texts show as stored, line breaks included.
    {true, false, true, {"Name", "Description", "Notes"}},
}};

// The grid's designed columns, which every listing but a wider one keeps.
constexpr int GridColumns = 3;

CellText CellOf(Field field, const TListingVariant& variant)
{
    switch (field) {
    case Field::Type:
        return TypeText;
    case Field::Name:
        return NameText;
    case Field::Value:
        return ValueText;
    case Field::Amount:
        return AmountText;
    case Field::Notes:
        return variant.NotesAsStored ? NotesText : NotesLine;
    case Field::Description:
        return DescriptionText;
    case Field::Voltage:
        return VoltageText;
    case Field::Wattage:
        return WattageText;
    case Field::Filename:
        break;
    }
    return nullptr;
}

std::vector<TColumn> ColumnsOf(const TRecordList& list, const TListingVariant& variant)
{
    const TKindInfo& info = list.Info();
    std::vector<TColumn> columns;
    for (size_t i = 0; i < info.FieldCount; ++i) {
        if (const CellText cell = CellOf(info.FileFields[i], variant))
            columns.push_back({variant.Headers[columns.size()], cell});
    }
    return columns;
}
} // namespace

bool ListingStoresCurrentRecord(uint8_t kind)
{
    // A schematic being typed in is neither finished nor listed.
    return !KindInfo(kind).HasInPlaceAdd();
}

void ListRecords(TRecordList& list)
{
    const TListingVariant& variant = Variants[size_t(list.Kind() - 1)];
    const int16_t remembered = list.CurrentIndex;

    QString caption = QStringLiteral("Listing");
    if (variant.NamedCaption)
        caption += QLatin1Char(' ') + CategoryName(list.CategoryIndex);
    Listing->setWindowTitle(caption);

    const std::vector<TColumn> columns = ColumnsOf(list, variant);
    const bool wide = int(columns.size()) > GridColumns;
    if (variant.SetsColumnCount)
        Listing->SetColCount(int(columns.size()));
    if (wide) {
        Listing->SetColWidth(2, 90);
        Listing->SetColWidth(3, 600);
    }

    QStringList& cells = Listing->ListingCells;
    cells.clear();
    const int count = list.Count();
    cells.reserve(qsizetype(count + 1) * qsizetype(columns.size()));
    for (const TColumn& column : columns)
        cells.append(QString::fromLatin1(column.Header));
    const TCellSource source{list, CategoryNotation(list.CategoryIndex)};
    for (int i = 0; i < count; ++i) {
        list.CurrentIndex = int16_t(i);
        list.LoadCurrentRecord();
        for (const TColumn& column : columns)
            cells.append(column.Cell(source));
    }
    list.CurrentIndex = remembered;
    if (count > 0)
        list.LoadCurrentRecord();

    Listing->FillGrid();
    Listing->exec();

    if (wide) {
        // Every other kind expects the grid's designed three columns.
        Listing->SetColWidth(0, 140);
        Listing->SetColWidth(2, 600);
        Listing->SetColCount(GridColumns);
    }
}
