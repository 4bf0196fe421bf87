// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The table of a parts list's check (store/PartsCheck.h) for a view: one row
// per line, the columns of PartsTableColumns, a colour and an accessible
// description per row that say its state.

#include <QAbstractTableModel>

#include <memory>

#include "store/PartsCheck.h"

class TPartFacts;

class TPartsListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The sort key of a cell: numbers for Line, Needed and In stock.
    static constexpr int SortRole = Qt::UserRole + 1;
    // The TPartState of a row, as an int, in any column.
    static constexpr int StateRole = Qt::UserRole + 2;

    // `facts` gives the locations (nullptr: none); it must outlive the model.
    TPartsListModel(std::unique_ptr<TPartsCheck> check, TPartFacts* facts,
                    QObject* parent = nullptr);
    ~TPartsListModel() override;

    TPartsCheck& Check() { return *check; }
    const TPartsCheck& Check() const { return *check; }
    // After the check changed (boards, a choice, amounts): every row again.
    void Refresh();
    // Another check in place of this one (the list read again): every row anew.
    void SetCheck(std::unique_ptr<TPartsCheck> other);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::unique_ptr<TPartsCheck> check;
    TPartFacts* facts;
    std::vector<std::vector<QString>> rows; // the table's texts, made once per change
};
