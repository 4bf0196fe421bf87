// SPDX-License-Identifier: GPL-3.0-or-later

#include "windows/ShoppingListModel.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QWidget>
#include <stdexcept>
#include <utility>

#include "store/Categories.h"
#include "store/Records.h"
#include "widgets/CategoryText.h"
#include "widgets/MessageDialog.h"
#include "widgets/StatusLine.h"
#include "widgets/StoredText.h"

namespace {
// What Current() returns. Each constructor puts its own model here, so a later one takes the place
// of an earlier one.
TShoppingListModel* Newest = nullptr;

// The skipped lines named in the message itself; the rest are in its details.
constexpr std::size_t LinesInMessage = 12;

QString Text(std::string_view bytes)
{
    return StoredToText(bytes);
}

// A note on one line: a line break stored in the file shows as a blank.
QString OneLine(QString text)
{
    // Works on a copy, so the stored note keeps its breaks. Each control character becomes one
    // blank: a carriage return with a line feed shows as two.
    for (QChar& c : text)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    return text;
}

QString SkippedLine(const TCsvProblem& problem)
{
    QString line = QStringLiteral("Line %1").arg(problem.Line);
    if (!problem.Column.empty())
        line += QStringLiteral(" (%1)").arg(Text(problem.Column));
    return line + QStringLiteral(": ") + Text(problem.Reason);
}
} // namespace

TShoppingListModel::TShoppingListModel(const std::string& path, QObject* parent)
    : QAbstractTableModel(parent), list(std::make_unique<TShoppingList>(path))
{
    Newest = this;
}

TShoppingListModel::~TShoppingListModel()
{
    // An older model that goes away after a newer one was made must leave the newer one in place.
    if (Newest == this)
        Newest = nullptr;
}

TShoppingListModel* TShoppingListModel::Current()
{
    return Newest;
}

void TShoppingListModel::EnsureLoaded(QWidget* parent)
{
    if (loaded)
        return;
    beginResetModel();
    const TShoppingLoadReport& report = list->Load();
    // Set before the reset ends: rowCount answers 0 until then, and views that ask again at
    // endResetModel would find an empty table.
    loaded = true;
    endResetModel();
    // The message comes after the reset has ended because exec runs an event loop, in which the
    // views may already ask for rows.
    const QString told = LoadReportText(report, QString::fromStdString(list->Path()));
    if (told.isEmpty())
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Shopping List"), told, QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("ShoppingLoadReport"));
    // The details repeat all skipped lines, including the twelve in the message, so that they can
    // be read as one list.
    if (report.Skipped.size() > LinesInMessage) {
        QStringList all;
        for (const TCsvProblem& problem : report.Skipped)
            all << SkippedLine(problem);
        box.setDetailedText(all.join(QLatin1Char('\n')));
    }
    box.exec();
}

QString TShoppingListModel::LoadReportText(const TShoppingLoadReport& report,
                                           const QString& fileName)
{
    // An empty text is the sign for EnsureLoaded to show no message.
    if (report.Complete())
        return {};
    QString text;
    // An unreadable file is reported alone: the list starts empty, so a count of skipped lines
    // would say nothing.
    if (!report.FileError.empty()) {
        text = QStringLiteral("The shopping list could not be read: %1\n\nIt starts empty. "
                              "The first change keeps the file as it was in a backup beside it.")
                   .arg(Text(report.FileError));
        return text;
    }
    const std::size_t count = report.Skipped.size();
    // The count is filled in before the name, so that a percent sign and digit in a file name are
    // not taken for a placeholder.
    text =
        count == 1
            ? QStringLiteral("One line of %1 could not be read and was skipped:\n\n").arg(fileName)
            : QStringLiteral("%1 lines of %2 could not be read and were skipped:\n\n")
                  .arg(count)
                  .arg(fileName);
    for (std::size_t i = 0; i < std::min(count, LinesInMessage); ++i)
        text += SkippedLine(report.Skipped[i]) + QLatin1Char('\n');
    // With 14 skipped lines the loop above names 12 and this adds "... and 2 more".
    if (count > LinesInMessage)
        text += QStringLiteral("... and %1 more (see the details).\n").arg(count - LinesInMessage);
    text += QStringLiteral("\nEvery other line is on the list. The first change keeps the file as "
                           "it was in a backup beside it (%1.bak).")
                .arg(fileName);
    return text;
}

// Runs one change of the store's list and turns what it throws into a TFailure; nullopt means it
// went through. The changes hand their results out through captured variables, which an exception
// leaves unassigned, so callers look at the failure first.
template <typename Change>
std::optional<TShoppingListModel::TFailure> TShoppingListModel::Attempt(Change change)
{
    // invalid_argument is itself a std::exception, so its handler has to come first. The other way
    // round, a refused input would be reported as an error.
    try {
        change();
    } catch (const std::invalid_argument& refused) {
        return TFailure{true, QString::fromUtf8(refused.what())};
    } catch (const std::exception& error) {
        return TFailure{false, QString::fromUtf8(error.what())};
    }
    return std::nullopt;
}

// The common end of every change: the caller runs Attempt, signals the views, then calls this. The
// order matters, because the message boxes run an event loop and ListChanged lets others read the
// model, and both need views that match the list.
bool TShoppingListModel::Tell(const std::optional<TFailure>& failure, QWidget* parent)
{
    if (!failure) {
        // Callers such as AddPart and setData have signalled only the row they touched, which is
        // too little after a fresh read. The data has changed already, so an empty reset is enough
        // to make the views ask for everything.
        if (list->ReadAgain()) {
            // Rows may have come, gone or moved anywhere: the views start again.
            beginResetModel();
            endResetModel();
            SetStatusText(WithReadAgain({}));
        }
        TellBackup();
        // Goes out on success only; a refused or failed change returns false without it.
        emit ListChanged();
        return true;
    }
    // A refusal concerns what the user entered and gets a warning over the calling window; any
    // other failure goes to the general error message.
    if (failure->Refused) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Shopping List"), failure->Text,
                        QMessageBox::Ok, parent);
        box.setObjectName(QStringLiteral("ShoppingRefusal"));
        box.exec();
    } else {
        ShowExceptionMessage(failure->Text);
    }
    return false;
}

QString TShoppingListModel::WithReadAgain(const QString& done) const
{
    // Tell passes an empty text and gets the note alone; AddToShoppingList passes its own sentence
    // and gets both, with a blank between.
    if (!list->ReadAgain())
        return done;
    const QString note =
        QStringLiteral("%1 had been changed by another program: the list was read again first, "
                       "and the change applied to it.")
            .arg(QString::fromStdString(list->Path()));
    return done.isEmpty() ? note : done + QLatin1Char(' ') + note;
}

void TShoppingListModel::TellBackup()
{
    // The user was told at the load that this save keeps the file as it was;
    // the status line says where.
    const std::string& backup = list->LastBackupPath();
    // Nothing was backed up, or this path was named before. Remembering the path keeps later saves
    // from repeating the message.
    if (backup.empty() || backup == backupTold)
        return;
    backupTold = backup;
    SetStatusText(QStringLiteral("The shopping list as it was is kept in %1.")
                      .arg(QString::fromStdString(backup)));
}

int TShoppingListModel::AddPart(uint8_t category, const std::string& part, int quantity,
                                const std::string& notes, QWidget* parent)
{
    EnsureLoaded(parent);
    // Counted after EnsureLoaded, since rowCount is 0 before the load and every row of the file
    // would then pass for a new one.
    const int before = rowCount();
    std::size_t row = 0;
    // Whether the add appends or grows a row is known only afterwards, so the views are signalled
    // after the change, not around it.
    const std::optional<TFailure> failure =
        Attempt([&] { row = list->Add(category, part, quantity, notes); });
    if (!failure) {
        // An add appends a row or grows the one already there.
        if (int(list->Count()) > before) {
            // With 5 rows before and 6 now, this reports rows 5 to 5 as inserted.
            beginInsertRows({}, before, int(list->Count()) - 1);
            endInsertRows();
        } else {
            emit dataChanged(index(int(row), 0), index(int(row), ColumnCount - 1));
        }
    }
    return Tell(failure, parent) ? int(row) : -1;
}

void TShoppingListModel::RemoveRows(const QList<int>& rows, QWidget* parent)
{
    // Leaves without a save, and an earlier removal can still be undone.
    if (rows.isEmpty())
        return;
    std::vector<std::size_t> indices(rows.begin(), rows.end());
    // The rows may lie apart, so one reset stands in for a removal signal for each run of rows. It
    // is ended on failure too, because Attempt catches the exception.
    beginResetModel();
    const std::optional<TFailure> failure = Attempt([&] { list->Remove(indices); });
    endResetModel();
    if (Tell(failure, parent)) {
        // Noted only once the removal succeeded. Sorted and without duplicates, a selection of 4,
        // 1, 4 becomes 1, 4.
        lastRemoved = rows;
        std::sort(lastRemoved.begin(), lastRemoved.end());
        lastRemoved.erase(std::unique(lastRemoved.begin(), lastRemoved.end()), lastRemoved.end());
    }
}

bool TShoppingListModel::CanUndoRemove() const
{
    return list->CanUndoRemove();
}

QList<int> TShoppingListModel::UndoRemove(QWidget* parent)
{
    // An empty answer means that there was nothing to undo or that the undo failed; in this case
    // no view is reset.
    if (!list->CanUndoRemove())
        return {};
    beginResetModel();
    const std::optional<TFailure> failure = Attempt([&] { list->UndoRemove(); });
    endResetModel();
    // Success hands the positions over and forgets them; a failure keeps them for another try.
    return Tell(failure, parent) ? std::exchange(lastRemoved, {}) : QList<int>();
}

// The reference leads into the list's own rows, so take what is needed from it before the next
// change of the list.
const TShoppingRow& TShoppingListModel::Row(int row) const
{
    return list->Rows().at(std::size_t(row));
}

std::optional<TBelowMinimumResult> TShoppingListModel::AddBelowMinimum(
    TPartFacts& facts, const std::function<const TRecordList*(uint8_t)>& openList, QWidget* parent)
{
    EnsureLoaded(parent);
    TBelowMinimumResult result;
    beginResetModel();
    // The leading colons pick the store's function; without them the name would find this member
    // itself. A returned result can hold nothing to add, which differs from nullopt for a failure.
    const std::optional<TFailure> failure =
        Attempt([&] { result = ::AddBelowMinimum(*list, facts, openList); });
    endResetModel();
    if (!Tell(failure, parent))
        return std::nullopt;
    return result;
}

// Does not load the list: the rows are model rows, and there are none before the load.
TBoughtResult TShoppingListModel::Buy(const QList<int>& rows,
                                      const std::function<TRecordList*(uint8_t)>& openList,
                                      QWidget* parent)
{
    TBoughtResult result;
    const std::vector<std::size_t> indices(rows.begin(), rows.end());
    beginResetModel();
    // A failed save of the list after the parts went in keeps them off the list
    // all the same (they are in stock); the user is told.
    const std::optional<TFailure> failure =
        Attempt([&] { result = BuyRows(*list, indices, openList); });
    endResetModel();
    // Buying can take rows off the list, so positions noted by an earlier RemoveRows may no longer
    // fit.
    lastRemoved.clear();
    Tell(failure, parent);
    return result;
}

std::optional<std::vector<TRaiseResult>>
TShoppingListModel::RaiseParts(const std::vector<TRaiseItem>& items, QWidget* parent)
{
    EnsureLoaded(parent);
    std::vector<TRaiseResult> results;
    beginResetModel();
    // All items go through a single call, so one failure decides for the whole batch and no
    // partial results are returned.
    const std::optional<TFailure> failure = Attempt([&] { results = list->RaiseAll(items); });
    endResetModel();
    lastRemoved.clear();
    if (!Tell(failure, parent))
        return std::nullopt;
    return results;
}

std::optional<int> TShoppingListModel::ParseQuantity(const QString& text)
{
    // Lets only digits through, with blanks around them: " 12 " gives 12, while "1.5", "-3" and an
    // empty text give nothing. toInt alone would also take a sign.
    static const QRegularExpression digits(QStringLiteral("^\\s*[0-9]+\\s*$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int quantity = text.trimmed().toInt(&ok);
    // ok is false when the digits do not fit an int, as with 99999999999.
    if (!ok || quantity < 1 || quantity > ShoppingQuantityMax)
        return std::nullopt;
    return quantity;
}

QString TShoppingListModel::QuantityRefusal()
{
    return QStringLiteral("The quantity must be a whole number from 1 to %1.")
        .arg(ShoppingQuantityMax);
}

int TShoppingListModel::rowCount(const QModelIndex& parent) const
{
    // Answering 0 until the load also makes data and setData turn down every index before then.
    return parent.isValid() || !loaded ? 0 : int(list->Rows().size());
}

int TShoppingListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TShoppingListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TShoppingRow& row = Row(index.row());
    switch (role) {
    // Answered before the column is looked at, so any cell of a row tells its category.
    case CategoryRole:
        return int(row.Category);
    case Qt::TextAlignmentRole:
        return index.column() == QuantityColumn ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                : int(Qt::AlignLeft | Qt::AlignVCenter);
    // These three roles differ by column and go on to the switch below.
    case Qt::DisplayRole:
    case Qt::EditRole:
    case SortRole:
        break;
    default:
        return {};
    }
    switch (index.column()) {
    case CategoryColumn:
        if (role == SortRole)
            return int(row.Category);
        return CategoryName(row.Category);
    case PartColumn:
        return Text(row.Part);
    case QuantityColumn:
        // Sorting needs the number: as text, "10" would come before "9".
        return role == SortRole ? QVariant(int(row.Quantity))
                                : QVariant(QString::number(row.Quantity));
    case NotesColumn:
        // An editor gets the note with its line breaks; given the one-line form, it would write
        // the blanks back over them.
        return role == Qt::DisplayRole ? OneLine(Text(row.Notes)) : Text(row.Notes);
    case AddedColumn:
        return Text(row.Added);
    default:
        return {};
    }
}

QVariant TShoppingListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Indexed by Column, so the names must keep the order of the enum, and a new column needs its
    // name here and a higher ColumnCount.
    static const char* const Headers[ColumnCount] = {"Category", "Part", "Quantity", "Notes",
                                                     "Added"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(Headers[section])
                                                 : QVariant();
}

Qt::ItemFlags TShoppingListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // An invalid index has column -1 and so never becomes editable.
    if (index.column() == QuantityColumn || index.column() == NotesColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TShoppingListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount())
        return false;
    const std::size_t row = std::size_t(index.row());
    const QString text = value.toString();
    std::optional<TFailure> failure;
    if (index.column() == QuantityColumn) {
        const std::optional<int> quantity = ParseQuantity(text);
        if (!quantity)
            return false;
        // An unchanged quantity counts as accepted but causes no save and no signals.
        if (*quantity == Row(index.row()).Quantity)
            return true;
        failure = Attempt([&] { list->SetQuantity(row, *quantity); });
    } else if (index.column() == NotesColumn) {
        const std::string& original = Row(index.row()).Notes;
        const std::string notes = TextToStored(text, original, NotesLimit);
        // Compared in the stored form, which is what SetNotes receives, so leaving the editor
        // without a change does not write the file.
        if (notes == original)
            return true;
        failure = Attempt([&] { list->SetNotes(row, notes); });
    } else {
        return false;
    }
    // The parameter hides the method index, hence this->. The row is signalled before Tell, which
    // may reset the whole model.
    if (!failure)
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    // setData is given no window, so a refusal is shown without a parent.
    return Tell(failure, nullptr);
}

bool TShoppingListModel::AddFoundFull() const
{
    return list->AddFoundFull();
}

// Adds a quantity of 1 without notes through AddPart, which loads the list if need be. Without a
// living model it does nothing.
void AddToShoppingList(uint8_t category, const QString& typed, QWidget* parent)
{
    TShoppingListModel* model = TShoppingListModel::Current();
    if (!model)
        return;
    const QByteArray utf8 = typed.toUtf8();
    const int row = model->AddPart(
        category, std::string(utf8.constData(), std::size_t(utf8.size())), 1, {}, parent);
    // AddPart has told the user the reason already.
    if (row < 0)
        return;
    const TShoppingRow& added = model->Row(row);
    // A row already at the most the list takes did not grow: "Added" would be untrue.
    const bool wasFull = model->AddFoundFull();
    const QString part = StoredToText(added.Part);
    // Tell may just have put the note about a fresh read in the status line. This text is set
    // after it, so the note is joined to it once more.
    SetStatusText(model->WithReadAgain(
        wasFull ? QStringLiteral("%1 is on the shopping list %2 times already, the most it takes.")
                      .arg(part)
                      .arg(ShoppingQuantityMax)
                : QStringLiteral("Added %1 to the shopping list.").arg(part)));
}
