// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The one listing window: a grid of all records of a category, printable as plain
// text. Created hidden at start-up and reused by every browser window's listing;
// its controls are built when it is first shown or filled.

#include <QPrinter>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "widgets/LazyDialog.h"

class QFrame;
class QPushButton;
class QTableView;
class TRecordList;
class TListingModel;

class TListing : public TLazyDialog
{
    Q_OBJECT
public:
    explicit TListing(QWidget* parent = nullptr);
    ~TListing() override;

    // The texts of all cells, row by row, header row first, in the order appended.
    QStringList ListingCells;

    // The grid's column layout; it persists from one listing to the next.
    int ColCount() const { return int(columnWidths.size()); }
    void SetColCount(int count);
    int ColWidth(int column) const;
    void SetColWidth(int column, int width);

    // Copies ListingCells into the grid: the first ColCount() texts are the header row.
    // Builds the controls first if they are not built yet.
    void FillGrid();
    // Prints the caption and one block of "header:  text" lines per record.
    // Returns false (and says why in a message) when the printer failed.
    bool PrintListing(QPrinter& printer, const QFont& font);

    // The printer the print dialog sets up; it keeps its settings between prints.
    // Made on first use: a printer loads the system's print support, which would
    // otherwise slow every start-up.
    QPrinter& Printer();

protected:
    bool event(QEvent* event) override;
    void BuildContents() override;

private:
    void BitBtn1Click();
    void ApplyColumnWidths();
    void KeepOuterSize();

    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<TListingModel> model;
    QTableView* grid = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* closeButton = nullptr;
    std::vector<int> columnWidths;
    bool applyingWidths = false;
    // The window-system frame's share of the outer size that the client's size
    // already allows for.
    QSize frameAllowance{0, 0};
};

extern TListing* Listing;

// Whether the listing of record kind `kind` shows the browser window's fields as
// typed, so that the window stores its current record into the list first.
bool ListingStoresCurrentRecord(uint8_t kind);

// The listing of a category: fills the listing window with all records of `list`
// and shows it modally. The list's cursor and edit buffer are the same afterwards.
void ListRecords(TRecordList& list);
