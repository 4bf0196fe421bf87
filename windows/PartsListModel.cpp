// SPDX-License-Identifier: GPL-3.0-or-later

#include "windows/PartsListModel.h"

#include <QColor>

namespace {
// Serves a checked parts list to Qt views as a table of ready-made texts, with colours and states
// taken from the checked lines themselves. Refresh turns the check into rows, and data reads both
// by the same row number, so Refresh must follow each change to the check. SetCheck swaps the
// whole check and then fills the rows again. The enum's positions must agree with the cells
// PartsTableRow returns.
enum Column { LineColumn = 0, NeededColumn = 3, InStockColumn = 4, StateColumn = 6 };

// Light backgrounds that keep black text readable, one per state.
QColor StateColour(TPartState state)
{
    // Without a default, a compiler can warn when a state is added and given no colour.
    switch (state) {
    case TPartState::Enough:
        return {0xd9, 0xf2, 0xd9};
    case TPartState::Short:
        return {0xff, 0xec, 0xb3};
    case TPartState::Missing:
        return {0xf8, 0xd0, 0xd0};
    case TPartState::Choose:
        return {0xd6, 0xe4, 0xf8};
    case TPartState::NotUnderstood:
        return {0xe6, 0xe6, 0xe6};
    case TPartState::NotPlaced:
        break;
    }
    // An invalid colour means no background of its own: data then returns an empty QVariant and
    // the view paints as usual.
    return {};
}
} // namespace

TPartsListModel::TPartsListModel(std::unique_ptr<TPartsCheck> check, TPartFacts* facts,
                                 QObject* parent)
    : QAbstractTableModel(parent), check(std::move(check)), facts(facts)
{
    Refresh();
}

TPartsListModel::~TPartsListModel() = default;

void TPartsListModel::SetCheck(std::unique_ptr<TPartsCheck> other)
{
    beginResetModel();
    check = std::move(other);
    // Emptied inside the reset. Were the old texts kept, a new list of equal length would look
    // like the same rows to Refresh, and the selection would stay on an unrelated line.
    rows.clear();
    endResetModel();
    Refresh();
}

void TPartsListModel::Refresh()
{
    // Only the texts change: rows keep their places, the view its selection.
    std::vector<std::vector<QString>> texts;
    texts.reserve(check->Lines().size());
    for (const TCheckedLine& line : check->Lines()) {
        std::vector<QString> row;
        for (const std::string& cell : PartsTableRow(line, facts))
            row.push_back(QString::fromStdString(cell));
        texts.push_back(std::move(row));
    }
    const bool sameRows = texts.size() == rows.size();
    // The reset must be announced before rows is replaced, as when the first filling goes from 0
    // to 12 rows.
    if (!sameRows)
        beginResetModel();
    rows = std::move(texts);
    if (!sameRows)
        endResetModel();
    else if (!rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int TPartsListModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(rows.size());
}

int TPartsListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(PartsTableColumns.size());
}

QVariant TPartsListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= rows.size())
        return {};
    const TCheckedLine& line = check->Lines()[size_t(index.row())];
    const QString& text = rows[size_t(index.row())][size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return text;
    case SortRole:
        // As numbers, 9 sorts before 10, which texts would reverse. An empty cell gives -1 and so
        // comes before 0.
        if (index.column() == LineColumn || index.column() == NeededColumn ||
            index.column() == InStockColumn)
            return text.isEmpty() ? -1 : text.toInt();
        return text;
    case StateRole:
        return int(line.State);
    case Qt::BackgroundRole: {
        const QColor colour = StateColour(line.State);
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case Qt::ForegroundRole:
        // Black is set on the light backgrounds because a dark theme's light text would be hard to
        // read there. A NotPlaced row has no background and gets grey text.
        return line.State == TPartState::NotPlaced || StateColour(line.State).isValid()
                   ? QVariant(
                         QColor(line.State == TPartState::NotPlaced ? Qt::darkGray : Qt::black))
                   : QVariant();
    case Qt::TextAlignmentRole:
        if (index.column() == LineColumn || index.column() == NeededColumn ||
            index.column() == InStockColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::AccessibleDescriptionRole:
        // The state is said with every cell, not only seen as a colour.
        return rows[size_t(index.row())][StateColumn];
    case Qt::ToolTipRole:
        // A long designator list, value or location is cut off in its cell.
        if (text.isEmpty() || index.column() == LineColumn || index.column() == NeededColumn ||
            index.column() == InStockColumn)
            return {};
        return text;
    default:
        return {};
    }
}

QVariant TPartsListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        size_t(section) >= PartsTableColumns.size())
        return {};
    const std::string_view name = PartsTableColumns[size_t(section)];
    // The size is passed along because a string_view need not end in a zero byte.
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}
