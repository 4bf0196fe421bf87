// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The records that a search across categories found, as a table for a view:
// category, key as the category shows it, amount, its storage location, and
// the text that matched (notes, description or file name on one line).

#include <QAbstractTableModel>
#include <functional>

#include "store/CategorySearch.h"

class TSearchResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        CategoryColumn,
        KeyColumn,
        AmountColumn,
        LocationColumn,
        TextColumn,
        ColumnCount
    };

    explicit TSearchResultModel(QObject* parent = nullptr);

    // Where a hit's part is kept, asked only for the rows a view shows.
    std::function<QString(const TSearchHit&)> LocationOf;

    // Shows `result` in place of what was shown.
    void SetResult(TSearchResult result);
    const TSearchResult& Result() const { return result; }
    // The hit of `row` with what it shows, or nullptr when there is no such
    // row. Built when asked for; it holds until the next call.
    const TSearchHit* Hit(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    TSearchResult result;
    // The row a view asks about, cell after cell.
    mutable int builtRow = -1;
    mutable TSearchHit built;
};
