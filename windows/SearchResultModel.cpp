// SPDX-License-Identifier: GPL-3.0-or-later

#include "windows/SearchResultModel.h"

#include <utility>

#include "store/Categories.h"
#include "store/Records.h"
#include "widgets/CategoryText.h"

namespace {
// Schematics keep no amount: their cell stays empty rather than showing 0.
bool HasAmount(uint8_t category)
{
    return KindInfo(Categories.at(category).Kind).Load.Has(Field::Amount);
}

QString FromUtf8(std::string_view text)
{
    // The length is passed along because a string_view need not end in a zero byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

TSearchResultModel::TSearchResultModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void TSearchResultModel::SetResult(TSearchResult newResult)
{
    beginResetModel();
    result = std::move(newResult);
    // The cached hit came from the old result. If its row number stayed, Hit would take the same
    // row of the new result for already built and show the old record.
    builtRow = -1;
    endResetModel();
}

// Keeps a copy of one row, so a view that asks for the five cells of row 3 copies that hit once.
// Asking for row 4 overwrites the same copy, and a pointer returned earlier then shows row 4.
const TSearchHit* TSearchResultModel::Hit(int row) const
{
    // An invalid index has row -1, so data() gets nullptr here and answers with an empty value.
    if (row < 0 || row >= static_cast<int>(result.Hits.size()))
        return nullptr;
    if (row != builtRow) {
        built = result.Hits[static_cast<size_t>(row)];
        builtRow = row;
    }
    return &built;
}

int TSearchResultModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(result.Hits.size());
}

int TSearchResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TSearchResultModel::data(const QModelIndex& index, int role) const
{
    const TSearchHit* hit = Hit(index.row());
    if (!hit)
        return {};
    // This must come before the role check below, which turns away everything but the displayed
    // text.
    if (role == Qt::TextAlignmentRole && index.column() == AmountColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case CategoryColumn:
        return CategoryName(hit->Category);
    case KeyColumn:
        return FromUtf8(hit->Key);
    case AmountColumn:
        return HasAmount(hit->Category) ? QVariant(static_cast<int>(hit->Amount)) : QVariant();
    case LocationColumn:
        // Calling an empty std::function throws, so the column stays blank until LocationOf is
        // set.
        return LocationOf ? LocationOf(*hit) : QString();
    case TextColumn:
        return FromUtf8(hit->Text);
    default:
        return {};
    }
}

QVariant TSearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The base class numbers the rows from 1 in the vertical header.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case CategoryColumn:
        return tr("Category");
    case KeyColumn:
        return tr("Key");
    case AmountColumn:
        return tr("Amount");
    case LocationColumn:
        return tr("Location");
    case TextColumn:
        return tr("Text");
    default:
        return {};
    }
}
