// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// "Parts List: <file name>": a board's parts list checked against the stock
// (store/PartsCheck.h), one MDI child per file. The number of boards can be
// changed and the states follow at once; Enter or a double click opens the
// matched record in its category window, or lets the user pick among the
// candidates (the choice is remembered for the file, windows/PartsChoices.h).
// From here the shortages go to the shopping list, a pick list is printed,
// the parts are taken from stock (and put back while the window is open) and
// the checked table is exported as CSV.

#include <QMdiSubWindow>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/PartsCheck.h"
#include "store/StockChange.h"

class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QSpinBox;
class QTableView;
class TCategoryLists;
class TPartFacts;
class TPartsListModel;
class TShoppingListModel;

// The help context of the window and of its menu command.
inline constexpr int PartsListHelpContext = 85;

class TPartsListWindow : public QMdiSubWindow
{
    Q_OBJECT
public:
    // Opens the window of a category (the frame's category command).
    using TOpenCategory = std::function<void(uint8_t category)>;

    // Reads the parts list at `path`; on failure tells the user over `parent`
    // (file, line and reason) and returns nothing.
    static std::optional<TPartsList> ReadWithMessage(const QString& path, QWidget* parent);

    // Checks `list` against the stock: the open windows' lists of `lists`, the
    // data files of the others. `shopping` (may be null) takes the shortages.
    TPartsListWindow(const QString& path, TPartsList list, TCategoryLists& lists,
                     TOpenCategory openCategory, TShoppingListModel* shopping,
                     QWidget* parent = nullptr);
    ~TPartsListWindow() override;

    const QString& Path() const { return path; }
    const TPartsCheck& Check() const;
    const TPartsListModel& Model() const { return *model; }

    // The commands of the buttons, for the keyboard and for tests.
    void SetBoards(int boards);
    // Opens the record of view row `row`, or asks which candidate it is.
    void ActivateRow(int row);
    // Picks candidate `candidate` for check line `line` and remembers it.
    void ChooseCandidate(size_t line, size_t candidate);
    void CheckAgain();
    // Lets the user say which column holds what, then reads the list again.
    void ChooseColumns();
    void AddShortages();
    void PrintPickList();
    void TakeFromStock();
    void PutBack();
    void Export();
    // Writes the table as CSV to `file`; false after telling the user why not.
    bool ExportTo(const QString& file);
    bool CanPutBack() const { return !taken.empty(); }

private:
    // Says over `parent` why the parts list was refused (file, line, reason).
    static void TellRefused(QWidget* parent, const QString& title, const EPartsList& error);
    // The "Columns" dialog for the file's first lines `head`, line `header`
    // of them chosen as its header; the mapping chosen (and remembered for
    // `path`), or nothing when the user cancelled.
    static std::optional<TPartsMapping> AskColumns(const QString& path,
                                                   std::vector<TPartsHeadLine> head, size_t header,
                                                   const TPartsColumns& current,
                                                   const QString& reason, QWidget* parent);
    void BuildControls();
    void ShowSummary();
    std::array<const TRecordList*, CategoryCount> OpenLists();
    // The amounts to take per record: one change per record, lines of the same
    // record added, never more than it holds.
    std::vector<TAmountChange> Takes() const;
    bool ChangeStock(const std::vector<TAmountChange>& changes);

    QString path;
    TCategoryLists& lists;
    TOpenCategory openCategory;
    TShoppingListModel* shopping;
    std::unique_ptr<TPartFacts> facts;
    TPartsListModel* model = nullptr;
    QSortFilterProxyModel* sorted = nullptr;
    std::vector<TAmountChange> taken; // what Put Back gives back

    QSpinBox* BoardsSpin = nullptr;
    QTableView* PartsTable = nullptr;
    QLabel* SummaryLabel = nullptr;
    QLabel* NotesLabel = nullptr;
    QPushButton* ShortagesButton = nullptr;
    QPushButton* PickListButton = nullptr;
    QPushButton* TakeButton = nullptr;
    QPushButton* PutBackButton = nullptr;
    QPushButton* ExportButton = nullptr;
    QPushButton* CheckAgainButton = nullptr;
    QPushButton* ColumnsButton = nullptr;
};
