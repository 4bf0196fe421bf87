// The listing of each record kind: one procedure, a table of what differs.

#include <QString>
#include <array>
#include <vector>

#include "dialogs/Listing.h"
#include "store/Categories.h"
#include "store/RecordList.h"
#include "store/ValueCodec.h"
#include "widgets/CategoryText.h"
#include "widgets/StoredText.h"

namespace {
// One text per bit of the wattage flags, bit 0 first: the check box captions,
// each but the last followed by a blank so that the texts can be run together.
constexpr std::array<const char*, 8> WattageTexts = {"1/8 W ", "1/4 W ", "1/2 W ", "1 W ",
                                                     "2 W ",   "5 W ",   "10 W ",  ">20 W"};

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
QString WattageText(const TCellSource& s)
{
    QString text;
    for (int bit = 0; bit < 8; ++bit)
        if (s.list.EditWattage & (1u << bit))
            text += QLatin1String(WattageTexts[size_t(bit)]);
    return text;
}

struct TColumn
{
    const char* Header; // leading blanks are part of the text
    CellText Cell;
};

struct TListingVariant
{
    bool NamedCaption;    // "Listing " and the category's name, else "Listing"
    bool StoresFirst;     // store the screen's edits before listing
    bool SetsColumnCount; // sets its own column count rather than using the grid's 3
    std::vector<TColumn> Columns;
};

const std::array<TListingVariant, 7> Variants = {{
    {true, true, true, {{" Type", TypeText}, {" Amount", AmountText}, {" Notes", NotesLine}}},
    {false, true, false, {{"Value", ValueText}, {"Amount", AmountText}, {"Power", WattageText}}},
    {true, true, false, {{"Type", TypeText}, {"Amount", AmountText}, {"Power", WattageText}}},
    {false,
     true,
     false,
     {{"Value", ValueText}, {"Amount", AmountText}, {"Voltage (V)", VoltageText}}},
    {false, true, false, {{" Value", ValueText}, {" Amount", AmountText}, {" Notes", NotesLine}}},
    {true,
     true,
     true,
     {{" Type", TypeText},
      {" Amount", AmountText},
      {" Voltage (V)", VoltageText},
      {" Wattage", WattageText}}},
    // A schematic being typed in is neither finished nor listed; its texts show
    // as stored, line breaks included.
    {true,
     false,
     false,
     {{"Name", NameText}, {"Description", DescriptionText}, {"Notes", NotesText}}},
}};

constexpr uint8_t WideKind = 6;
} // namespace

bool ListingStoresCurrentRecord(uint8_t kind)
{
    return Variants[size_t(kind - 1)].StoresFirst;
}

void ListRecords(TRecordList& list)
{
    const TListingVariant& variant = Variants[size_t(list.Kind() - 1)];
    const int16_t remembered = list.CurrentIndex;

    QString caption = QStringLiteral("Listing");
    if (variant.NamedCaption)
        caption += QLatin1Char(' ') + CategoryName(list.CategoryIndex);
    Listing->setWindowTitle(caption);

    if (variant.SetsColumnCount)
        Listing->SetColCount(int(variant.Columns.size()));
    if (list.Kind() == WideKind) {
        Listing->SetColWidth(2, 90);
        Listing->SetColWidth(3, 600);
    }

    QStringList& cells = Listing->ListingCells;
    cells.clear();
    const int count = list.Count();
    cells.reserve(qsizetype(count + 1) * qsizetype(variant.Columns.size()));
    for (const TColumn& column : variant.Columns)
        cells.append(QString::fromLatin1(column.Header));
    const TCellSource source{list, CategoryNotation(list.CategoryIndex)};
    for (int i = 0; i < count; ++i) {
        list.CurrentIndex = int16_t(i);
        list.LoadCurrentRecord();
        for (const TColumn& column : variant.Columns)
            cells.append(column.Cell(source));
    }
    list.CurrentIndex = remembered;
    if (count > 0)
        list.LoadCurrentRecord();

    Listing->FillGrid();
    Listing->exec();

    if (list.Kind() == WideKind) {
        // Every other kind expects the grid's designed three columns.
        Listing->SetColWidth(0, 140);
        Listing->SetColWidth(2, 600);
        Listing->SetColCount(3);
    }
}
