// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The shopping-list window: one MDI child showing the components to buy in a
// sortable table, with Add, Remove, Bought and Print. A thin view: the list and
// its file belong to TShoppingListModel, which lives as long as the frame.

#include <QList>
#include <QMdiSubWindow>
#include <cstdint>
#include <memory>

class QAction;
class QPrinter;
class QSortFilterProxyModel;
class QTableView;
class QToolButton;
class TRecordWindow;
class TShoppingListModel;

class TShoppingListWindow : public QMdiSubWindow
{
    Q_OBJECT
public:
    explicit TShoppingListWindow(TShoppingListModel& model, QWidget* parent = nullptr);
    ~TShoppingListWindow() override;

    // Reads the list at first use (a damaged file is reported) once the window shows.
    void Open();

    TShoppingListModel& Model() const { return model; }
    QTableView* Table() const { return table; }

    // The list's rows (model rows) that the table has selected, top to bottom.
    QList<int> SelectedRows() const;

    void AddClick();
    void RemoveClick();
    void BoughtClick();
    void AddBelowMinimumClick();
    void PrintClick();
    void UndoRemoveClick();

    // Prints the list, grouped by category, in `font`; false (and a message) when the
    // printer failed.
    bool PrintList(QPrinter& printer, const QFont& font);

private:
    void BuildControls();
    void UpdateButtons();
    void SelectModelRow(int row);
    // The browser window of `category` in this window's MDI area, or nullptr.
    TRecordWindow* OpenRecordWindow(uint8_t category) const;

    TShoppingListModel& model;
    QSortFilterProxyModel* sorted = nullptr;
    QTableView* table = nullptr;
    QToolButton* AddBtn = nullptr;
    QToolButton* RemoveBtn = nullptr;
    QToolButton* BoughtBtn = nullptr;
    QToolButton* PrintBtn = nullptr;
    QToolButton* AddBelowBtn = nullptr;
    QAction* deleteAction = nullptr;
    QAction* undoAction = nullptr;
    std::unique_ptr<QPrinter> ownPrinter;
};
