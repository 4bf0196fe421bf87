// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The shopping list as the windows see it: a table model over the store's list
// (store/ShoppingList.h), one per frame, read from its file at first use and
// written after every change. Find adds to it, the shopping-list window shows and
// edits it. Whatever goes wrong with its file is told to the user here.

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "store/ShoppingList.h"

class TPartFacts;

class QWidget;

class TShoppingListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { CategoryColumn, PartColumn, QuantityColumn, NotesColumn, AddedColumn };
    static constexpr int ColumnCount = 5;
    // The sort key of a cell (numbers for the quantity, the category's table order).
    static constexpr int SortRole = Qt::UserRole + 1;
    // The category index (0..17) of a row, in any column.
    static constexpr int CategoryRole = Qt::UserRole + 2;

    // A list kept in `path` (the data folder's Shopping.csv); nothing is read yet.
    explicit TShoppingListModel(const std::string& path = ShoppingFileName,
                                QObject* parent = nullptr);
    ~TShoppingListModel() override;

    // The list of the frame of this run (the newest living one), or nullptr.
    static TShoppingListModel* Current();

    // Reads the file unless it was read before. A damaged file loads every good
    // row; the user is told (over `parent`) which lines were skipped and why.
    void EnsureLoaded(QWidget* parent);
    bool Loaded() const { return loaded; }

    // Adds `quantity` of `part` (typed as the category's add dialog takes it) to
    // the list, or that much more to the row already there. Returns the row, or -1
    // when the part was refused or the list could not be saved (the user is told).
    int AddPart(uint8_t category, const std::string& part, int quantity, const std::string& notes,
                QWidget* parent);

    // Removes the rows (model rows); UndoRemove brings the last removed ones back
    // and returns where they are.
    void RemoveRows(const QList<int>& rows, QWidget* parent);
    bool CanUndoRemove() const;
    QList<int> UndoRemove(QWidget* parent);

    // The row `row` as the store keeps it.
    const TShoppingRow& Row(int row) const;

    // Bought: puts the rows into stock, through `openList` for a category whose
    // window is open (see BuyRows), and takes the rows that went in off the list.
    TBoughtResult Buy(const QList<int>& rows,
                      const std::function<TRecordList*(uint8_t category)>& openList,
                      QWidget* parent);

    // Add Below Minimum: a row for the difference for every part whose amount
    // is below its minimum in `facts`, an existing row raised to it (see
    // AddBelowMinimum in the store). nullopt when the list could not be saved
    // (the user is told).
    std::optional<TBelowMinimumResult>
    AddBelowMinimum(TPartFacts& facts,
                    const std::function<const TRecordList*(uint8_t category)>& openList,
                    QWidget* parent);
    // Makes sure each item is on the list at least its quantity (RaiseAll: a
    // row is raised, never lowered, or added), in one save. Nothing on failure
    // (the user is told over `parent`).
    std::optional<std::vector<TRaiseResult>> RaiseParts(const std::vector<TRaiseItem>& items,
                                                        QWidget* parent);

    TShoppingList& List() { return *list; }

    // The quantity a text in the Quantity column stands for, or nothing when it is
    // not a whole number from QuantityMin to QuantityMax.
    static std::optional<int> ParseQuantity(const QString& text);
    static QString QuantityRefusal();
    // `done` (what a change did, for the status line), followed by a word that the
    // change found Shopping.csv changed by another program and read it again first.
    QString WithReadAgain(const QString& done) const;
    // True when the last AddPart found its row at the most the list takes already.
    bool AddFoundFull() const;

    // What the user is told about a file that could not be read in full ("" when
    // it was read in full).
    static QString LoadReportText(const TShoppingLoadReport& report, const QString& fileName);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Quantity and Notes; a refused quantity returns false and changes nothing.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // The list changed and its file was written (or could not be).
    void ListChanged();

private:
    // What a change of the store's list that threw comes to: a refused input, or
    // an error (a save that failed: the list and its file are as they were).
    struct TFailure
    {
        bool Refused;
        QString Text;
    };
    template <typename Change> std::optional<TFailure> Attempt(Change change);
    // Tells the user of a failure, or where a save kept the file as it was; true
    // on success. Called once the views have been told of the change.
    bool Tell(const std::optional<TFailure>& failure, QWidget* parent);
    void TellBackup();

    std::unique_ptr<TShoppingList> list;
    bool loaded = false;
    // Where the rows of the last Remove were, for selecting them again.
    QList<int> lastRemoved;
    std::string backupTold;
};

// Find's Yes: puts one `typed` part of `category` on the frame's shopping list
// (one more when it is there) and says so in the status line.
void AddToShoppingList(uint8_t category, const QString& typed, QWidget* parent);
