// SPDX-License-Identifier: GPL-3.0-or-later

#include "windows/ShoppingListWindow.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "dialogs/Listing.h"
#include "dialogs/PlainTextPrinter.h"
#include "dialogs/ShoppingAddDlg.h"
#include "store/Categories.h"
#include "store/Messages.h"
#include "store/Records.h"
#include "widgets/CategoryText.h"
#include "widgets/CommandBar.h"
#include "widgets/Icons.h"
#include "widgets/MessageDialog.h"
#include "widgets/PrintFont.h"
#include "widgets/StatusLine.h"
#include "widgets/TextLimits.h"
#include "windows/CategoryWindows.h"
#include "windows/PartFactsFile.h"
#include "windows/RecordWindow.h"
#include "windows/ShoppingListModel.h"

namespace {
// Set on the client widget under HelpContextProperty in BuildControls, so the number travels with
// the widget as a dynamic property and not through a call.
constexpr int ShoppingHelpContext = 6;
const char* const HelpContextProperty = "helpContext";

// The Quantity and Notes cells are typed in a line edit; a quantity that is not
// a whole number from 1 to 32767 is refused with a message and the cell keeps
// what it had.
class TCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The column picks the editor's limits: Notes gets its own, and whatever other column the
    // model lets the user edit falls to the quantity branch. Both branches make a QLineEdit, and
    // setEditorData and setModelData cast to that type without a check, so a new kind of editor
    // here means changing those two as well.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (index.column() == TShoppingListModel::NotesColumn) {
            edit->setObjectName(QStringLiteral("NotesEditor"));
            edit->setAccessibleName(QStringLiteral("Notes"));
            LimitLineEdit(edit, NotesLimit, false);
        } else {
            edit->setObjectName(QStringLiteral("QuantityEditor"));
            edit->setAccessibleName(QStringLiteral("Quantity"));
            // Ten characters leave room for more than the five digits of 32767. Typing 40000
            // therefore arrives whole in setModelData and is refused with a message, where a limit
            // of five or less could cut a wrong number into one that looks right.
            edit->setMaxLength(10);
        }
        return edit;
    }

    // Reads EditRole, the same role setModelData writes, so that the text offered for editing is
    // the stored value and not a display form of it.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
    }

    // Qt calls this when the editor commits. The quantity is parsed here only to accept or refuse
    // it; the model is handed the text itself either way the column goes.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        if (index.column() == TShoppingListModel::QuantityColumn &&
            !TShoppingListModel::ParseQuantity(text)) {
            // Told once the editor has gone, so that its losing the keyboard to
            // the message cannot commit the same text a second time.
            if (!refusalPending) {
                // Stays true from the refusal until the queued call starts, so a second commit in
                // between adds no second box. The call clears it before the box opens, which lets
                // a later wrong quantity be reported again.
                refusalPending = true;
                // The delegate is made with the table as its parent, so this is the table. It is
                // also the timer's context object: should the window be closed before the timer
                // fires, the call is dropped and the captured pointers are not used.
                QPointer<QWidget> view = parent() ? qobject_cast<QWidget*>(parent()) : nullptr;
                QTimer::singleShot(0, view, [this, view, text] {
                    refusalPending = false;
                    QMessageBox box(QMessageBox::Warning, QStringLiteral("Shopping List"),
                                    QStringLiteral("\"%1\" is not a quantity.\n%2")
                                        .arg(text, TShoppingListModel::QuantityRefusal()),
                                    QMessageBox::Ok, view ? view->window() : nullptr);
                    box.setObjectName(QStringLiteral("QuantityRefused"));
                    box.exec();
                });
            }
            // Leaving without setData is what keeps the cell at its former value.
            return;
        }
        // The model passed in is the sorting proxy, and the index belongs to it; the proxy hands
        // the change on to the matching row of the list.
        model->setData(index, text, Qt::EditRole);
    }

private:
    // Mutable because Qt declares setModelData const, while the refusal has to be remembered
    // between calls.
    mutable bool refusalPending = false;
};

// The categories' rows in the order the list shows them, grouped by category in
// the order of the category table.
std::map<int, QList<int>> RowsByCategory(const QAbstractItemModel& model)
{
    // The map orders the groups by category number and the loop keeps the row order inside each
    // group. Rows of categories 3, 1, 3 give 1: [1] and 3: [0, 2]. The row numbers are those of
    // the model passed in, so a caller must use them with that same model.
    std::map<int, QList<int>> groups;
    for (int row = 0; row < model.rowCount(); ++row)
        groups[model.index(row, 0).data(TShoppingListModel::CategoryRole).toInt()].append(row);
    return groups;
}
} // namespace

// The model is held by reference and is not owned, so it has to outlive the window.
TShoppingListWindow::TShoppingListWindow(TShoppingListModel& list, QWidget* parent)
    : QMdiSubWindow(parent), model(list)
{
    // Closing destroys the window and with it ownPrinter, the proxy and the table, so it must be
    // created with new and pointers to it end with the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ShoppingListWindow"));
    setWindowTitle(QStringLiteral("Shopping List"));
    setWindowIcon(IconByName(QStringLiteral("shopping")));
    BuildControls();
    resize(620, 340);
}

TShoppingListWindow::~TShoppingListWindow() = default;

// The order matters in several places: the proxy exists before the table shows it, the table has
// its model before its selection model is connected, and the buttons and actions exist before the
// final UpdateButtons touches them.
void TShoppingListWindow::BuildControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    client->setProperty(HelpContextProperty, ShoppingHelpContext);
    auto* outer = new QVBoxLayout(client);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    QList<QToolButton*> buttons;
    outer->addWidget(MakeCommandBar(
        client,
        {
            {"AddBtn", "&Add", "glyph-add", "Add a component to buy"},
            {"RemoveBtn", "Re&move", "glyph-delete",
             "Remove the selected rows from the list (Ctrl+Z brings them back)"},
            {"BoughtBtn", "&Bought", "glyph-bought", "Put the selected rows into stock"},
            {"PrintBtn", "&Print", "glyph-print", "Print the shopping list"},
            // Alt+B is Bought's already.
            {"AddBelowBtn", "Add Below M&inimum", "glyph-add",
             "Order the difference for every part whose amount is below its minimum"},
        },
        buttons));
    // The buttons come back in the order of the entries above, so adding or moving an entry means
    // changing these indexes too.
    AddBtn = buttons[0];
    RemoveBtn = buttons[1];
    BoughtBtn = buttons[2];
    PrintBtn = buttons[3];
    AddBelowBtn = buttons[4];

    // From here on there are two row numberings: the table's follow the sort, the model's do not.
    // Whatever passes between them goes through mapToSource or mapFromSource; mixing them up would
    // act on the wrong part as soon as a heading has been clicked.
    sorted = new QSortFilterProxyModel(this);
    sorted->setSourceModel(&model);
    sorted->setSortRole(TShoppingListModel::SortRole);
    sorted->setSortCaseSensitivity(Qt::CaseInsensitive);

    table = new QTableView(client);
    table->setObjectName(QStringLiteral("ShoppingTable"));
    table->setAccessibleName(QStringLiteral("Components to buy"));
    table->setStatusTip(QStringLiteral(
        "Components to buy: click a heading to sort, type in Quantity or Notes to change them"));
    table->setModel(sorted);
    // The view does not take ownership of its delegate, so the table is made its parent. The
    // delegate also uses that parent to place its refusal message.
    table->setItemDelegate(new TCellDelegate(table));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    table->setSortingEnabled(true);
    // Enabling sorting sorts at once by the header's current section. Column -1 undoes that and
    // shows the list in the model's own order until a heading is clicked, so this line has to come
    // second.
    table->sortByColumn(-1, Qt::AscendingOrder);
    table->setWordWrap(false);
    // With this off, Tab leaves the table for the buttons in the order set below and does not step
    // from cell to cell.
    table->setTabKeyNavigation(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    QHeaderView* header = table->horizontalHeader();
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // One width for each model column, in column order. The loop reads ColumnCount entries, so a
    // new column needs a new width here.
    const int widths[] = {150, 110, 72, 150, 90};
    for (int column = 0; column < TShoppingListModel::ColumnCount; ++column)
        header->resizeSection(column, widths[column]);
    // Notes takes the spare width. This must follow the call that makes all sections Interactive,
    // which would otherwise take the stretch away again.
    header->setSectionResizeMode(TShoppingListModel::NotesColumn, QHeaderView::Stretch);
    outer->addWidget(table, 1);

    QWidget::setTabOrder(table, AddBtn);
    QWidget::setTabOrder(AddBtn, RemoveBtn);
    QWidget::setTabOrder(RemoveBtn, BoughtBtn);
    QWidget::setTabOrder(BoughtBtn, PrintBtn);
    QWidget::setTabOrder(PrintBtn, AddBelowBtn);

    // Delete and Ctrl+Z while the keyboard is in the window; an open cell editor
    // keeps both keys for its own text.
    deleteAction = new QAction(QStringLiteral("Remove"), client);
    deleteAction->setObjectName(QStringLiteral("DeleteRowsAction"));
    deleteAction->setShortcut(QKeySequence::Delete);
    deleteAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    client->addAction(deleteAction);
    // UpdateButtons does not switch this action off when there is nothing to undo; UndoRemoveClick
    // asks the model instead.
    undoAction = new QAction(QStringLiteral("Undo remove"), client);
    undoAction->setObjectName(QStringLiteral("UndoRemoveAction"));
    undoAction->setShortcut(QKeySequence::Undo);
    undoAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    client->addAction(undoAction);

    connect(AddBtn, &QToolButton::clicked, this, &TShoppingListWindow::AddClick);
    connect(RemoveBtn, &QToolButton::clicked, this, &TShoppingListWindow::RemoveClick);
    connect(BoughtBtn, &QToolButton::clicked, this, &TShoppingListWindow::BoughtClick);
    connect(PrintBtn, &QToolButton::clicked, this, &TShoppingListWindow::PrintClick);
    connect(AddBelowBtn, &QToolButton::clicked, this, &TShoppingListWindow::AddBelowMinimumClick);
    connect(deleteAction, &QAction::triggered, this, &TShoppingListWindow::RemoveClick);
    connect(undoAction, &QAction::triggered, this, &TShoppingListWindow::UndoRemoveClick);
    // This is the selection model that setModel created. Giving the table another model later
    // would replace it and leave the buttons deaf to the selection until it is connected again.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TShoppingListWindow::UpdateButtons);
    // The list can change without the selection changing, for example when a first row makes Print
    // possible. The proxy was connected to the model earlier and Qt calls slots in the order of
    // connection, so the proxy is up to date when UpdateButtons runs.
    connect(&model, &QAbstractItemModel::modelReset, this, &TShoppingListWindow::UpdateButtons);
    connect(&model, &QAbstractItemModel::rowsInserted, this, &TShoppingListWindow::UpdateButtons);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &TShoppingListWindow::UpdateButtons);

    setWidget(client);
    UpdateButtons();
}

void TShoppingListWindow::Open()
{
    // Comes first, as the rows below exist only once the list has been read.
    model.EnsureLoaded(this);
    if (sorted->rowCount() > 0)
        table->setCurrentIndex(sorted->index(0, 0));
    // setCurrentIndex selects the row as well. Clearing the selection keeps the current cell, so
    // the arrow keys start at the first row while Remove and Bought stay disabled until the user
    // picks something.
    table->clearSelection();
    UpdateButtons();
    table->setFocus();
}

// Remove, Bought and the Delete key depend on the selection, Print on the list having rows at all.
// Add and Add Below Minimum stay enabled.
void TShoppingListWindow::UpdateButtons()
{
    const bool any = table->selectionModel()->hasSelection();
    RemoveBtn->setEnabled(any);
    BoughtBtn->setEnabled(any);
    PrintBtn->setEnabled(model.rowCount() > 0);
    deleteAction->setEnabled(any);
}

QList<int> TShoppingListWindow::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows.append(sorted->mapToSource(index).row());
    // The selection comes in no useful order, and mapping through the sort mixes it further. If
    // the table shows model rows 7 and 2 at the top and both are selected, the result is 2, 7.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Takes a model row, finds where the sort has put it, and makes it the one selected row. A row
// that the proxy cannot map leaves the selection as it was.
void TShoppingListWindow::SelectModelRow(int row)
{
    const QModelIndex index = sorted->mapFromSource(model.index(row, 0));
    if (!index.isValid())
        return;
    table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    table->scrollTo(index);
}

void TShoppingListWindow::AddClick()
{
    TShoppingAddDlg* dialog = ShoppingAddDialog(this);
    uint8_t category = 0;
    std::string part;
    int16_t quantity = 0;
    std::string notes;
    // A false result means that nothing is to be added, so the four values are not used.
    if (!dialog->Execute(category, part, quantity, notes))
        return;
    // AddPart returns a model row, and SelectModelRow brings it into view wherever the current
    // sort places it.
    SelectModelRow(model.AddPart(category, part, quantity, notes, this));
    table->setFocus();
}

// Serves both the Remove button and the Delete key. The rows are collected before the model
// removes them, because the selection goes with them; the status text then counts the collected
// rows.
void TShoppingListWindow::RemoveClick()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    model.RemoveRows(rows, this);
    SetStatusText(model.WithReadAgain(
        rows.size() == 1
            ? QStringLiteral("Removed 1 row; Ctrl+Z brings it back.")
            : QStringLiteral("Removed %1 rows; Ctrl+Z brings them back.").arg(rows.size())));
}

void TShoppingListWindow::UndoRemoveClick()
{
    if (!model.CanUndoRemove())
        return;
    // The result holds model rows, so each one is mapped through the sort before it is selected.
    const QList<int> rows = model.UndoRemove(this);
    table->clearSelection();
    for (int row : rows) {
        const QModelIndex index = sorted->mapFromSource(model.index(row, 0));
        // Select adds to what is selected, so the loop ends with all the restored rows marked.
        // ClearAndSelect would leave just the last one.
        table->selectionModel()->select(index,
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Scrolls to the first row returned, which need not be the topmost of them in a sorted table.
    if (!rows.isEmpty())
        table->scrollTo(sorted->mapFromSource(model.index(rows.front(), 0)));
}

namespace {
// One line per reason, naming its parts, the first few of many and how many more:
// a Bought of hundreds of rows into a full category still fits the screen.
QString RefusedText(const TBoughtResult::TCategoryResult& done)
{
    constexpr qsizetype MaxNamed = 12;
    // A vector searched from the front keeps the reasons in the order in which they first occur; a
    // map would sort them by their text.
    std::vector<std::pair<QString, QStringList>> byReason;
    for (size_t i = 0; i < done.Outcome.Refused.size(); ++i) {
        const QString reason = QString::fromStdString(done.Outcome.Refused[i].Reason);
        auto group = std::find_if(byReason.begin(), byReason.end(),
                                  [&](const auto& g) { return g.first == reason; });
        if (group == byReason.end()) {
            byReason.push_back({reason, {}});
            // push_back may move the elements, so the iterator is taken anew from the end before
            // it is used below.
            group = byReason.end() - 1;
        }
        // RefusedParts runs parallel to Outcome.Refused, one name for each refusal; at() throws
        // should the two ever differ in length.
        group->second << QString::fromStdString(done.RefusedParts.at(i));
    }
    QStringList lines;
    for (const auto& [reason, parts] : byReason) {
        // With 15 parts for one reason, the first 12 are named, then " and 3 more" follows, while
        // the number in brackets gives the full 15. With exactly 12, all are named and nothing is
        // added.
        QString named = parts.mid(0, MaxNamed).join(QStringLiteral(", "));
        if (parts.size() > MaxNamed)
            named += QStringLiteral(" and %1 more").arg(parts.size() - MaxNamed);
        lines << QStringLiteral("%1 (%2): %3.").arg(reason).arg(parts.size()).arg(named);
    }
    return QStringLiteral("%1 could not take every part; these stay on the list.\n\n%2")
        .arg(CategoryName(done.Category), lines.join('\n'));
}
} // namespace

// The model does the work and calls openList to get at the lists of open windows. Afterwards the
// results are walked by category to refresh those windows and tell what went wrong, and the totals
// are told last.
void TShoppingListWindow::BoughtClick()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    // The open category windows take the parts into their lists: each stores its
    // screen first and shows its record again afterwards.
    std::map<uint8_t, QPointer<TRecordWindow>> windows;
    // Returns nullptr for a category whose window is not open and throws when a window is open but
    // its list cannot be used. It writes to the local map by reference, so it must not be kept
    // beyond this method.
    const auto openList = [&](uint8_t category) -> TRecordList* {
        if (!CategoryWindowOpen.at(category))
            return nullptr;
        TRecordWindow* window = OpenRecordWindow(category);
        if (!window || window->LoadFailed())
            throw std::runtime_error(QStringLiteral("The window of %1 %2; close it and try again")
                                         .arg(CategoryName(category),
                                              window
                                                  ? QStringLiteral("could not read its data file")
                                                  : QStringLiteral("is still opening or closing"))
                                         .toStdString());
        // Puts what is typed on the window's screen into its list before the list is handed out;
        // otherwise the ShowRecord after buying would replace that text with the older record.
        window->StoreRecord();
        if (window->NewSchematicMode())
            window->ShowRecord();
        // Remembered so that the window can be refreshed after Buy. The QPointer turns null if the
        // window goes away while one of the message boxes below is open.
        windows[category] = window;
        return &window->List();
    };
    const TBoughtResult result = model.Buy(rows, openList, this);

    bool passedLimit = false;
    for (const TBoughtResult::TCategoryResult& done : result.Categories) {
        // Done before the error check, so a window is shown afresh even when its category failed.
        if (const auto found = windows.find(done.Category); found != windows.end() && found->second)
            found->second->ShowRecord();
        if (!done.Error.empty()) {
            ShowExceptionMessage(QString::fromStdString(done.Error));
            // A failed category is told by its error alone; its refusals and backup path are
            // skipped and the other categories still get their turn.
            continue;
        }
        // Collected over all categories so that the record limit is told once, after the loop, and
        // not once for each category.
        passedLimit = passedLimit || done.Outcome.PassedRecordLimit;
        if (!done.Outcome.Refused.empty())
            QMessageBox::warning(this, windowTitle(), RefusedText(done));
        if (!done.Outcome.BackupPath.empty())
            QMessageBox::information(
                this, CategoryName(done.Category),
                QStringLiteral("This data file could not be read in full, so the records that "
                               "could not be read are not in the saved file.\n\nA copy of the "
                               "file as it was is kept in:\n%1")
                    .arg(QString::fromStdString(done.Outcome.BackupPath)));
    }
    if (passedLimit)
        ShowErrorMessage(TMessage::RecordLimit);
    if (result.RowsStocked > 0)
        SetStatusText(model.WithReadAgain(
            result.RowsStocked == 1
                ? QStringLiteral("Put 1 row into stock.")
                : QStringLiteral("Put %1 rows into stock.").arg(result.RowsStocked)));
    UpdateButtons();
}

// Unlike BoughtClick, an open window that failed to load does not raise an error here; openList
// returns nullptr for it, just as for a category without a window.
void TShoppingListWindow::AddBelowMinimumClick()
{
    // The open windows' lists as they stand, their screens stored first; the
    // other categories are read from their data files and never written.
    const auto openList = [this](uint8_t category) -> const TRecordList* {
        TRecordWindow* window = OpenRecordWindow(category);
        if (!window || window->LoadFailed())
            return nullptr;
        // A window in new-schematic mode is left as it is: its list is used without storing the
        // screen.
        if (!window->NewSchematicMode())
            window->StoreRecord();
        return &window->List();
    };
    const std::optional<TBelowMinimumResult> result =
        model.AddBelowMinimum(PartFacts(), openList, this);
    // Without a result there are no counts to tell, so the status line keeps its text.
    if (!result)
        return;
    QString text;
    if (result->Added == 0 && result->Raised == 0)
        text = tr("No part is below its minimum that the list does not already hold.");
    else
        text = tr("Below minimum: %1 added, %2 raised.")
                   .arg(result->Added == 1 ? tr("1 row") : tr("%1 rows").arg(result->Added))
                   .arg(result->Raised == 1 ? tr("1 row") : tr("%1 rows").arg(result->Raised));
    if (!result->Unread.empty()) {
        QStringList names;
        // The status line names the categories; the reason that comes with each is left out.
        for (const auto& [category, reason] : result->Unread)
            names << CategoryName(category);
        text += QLatin1Char(' ') + tr("Not read: %1.").arg(names.join(QStringLiteral(", ")));
    }
    SetStatusText(model.WithReadAgain(text));
    UpdateButtons();
    table->setFocus();
}

TRecordWindow* TShoppingListWindow::OpenRecordWindow(uint8_t category) const
{
    return CategoryWindowIn(mdiArea(), category);
}

void TShoppingListWindow::PrintClick()
{
    // The button is disabled for an empty list, but the method is public and can be called without
    // it.
    if (model.rowCount() == 0)
        return;
    // The listing's printer where there is one, so that both print where the
    // user chose last.
    QPrinter* printer = Listing ? &Listing->Printer() : nullptr;
    if (!printer) {
        // Made at the first print and kept for the life of the window, so a second print starts
        // from the printer and settings chosen before.
        if (!ownPrinter)
            ownPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = ownPrinter.get();
    }
    if (ChoosePrinter(*printer, this))
        PrintList(*printer, CurrentPrintFont());
}

bool TShoppingListWindow::PrintList(QPrinter& printer, const QFont& font)
{
    const auto write = [this](TPlainTextPrinter& channel) {
        // Reading through the proxy prints the rows of each category in the order the table shows
        // them.
        const QAbstractItemModel& shown = *sorted;
        channel.WriteLine(windowTitle());
        channel.WriteLine();
        const QString headers[] = {
            model.headerData(TShoppingListModel::PartColumn, Qt::Horizontal, Qt::DisplayRole)
                .toString(),
            model.headerData(TShoppingListModel::QuantityColumn, Qt::Horizontal, Qt::DisplayRole)
                .toString(),
            model.headerData(TShoppingListModel::NotesColumn, Qt::Horizontal, Qt::DisplayRole)
                .toString(),
            model.headerData(TShoppingListModel::AddedColumn, Qt::Horizontal, Qt::DisplayRole)
                .toString(),
        };
        // Runs parallel to headers above: entry i of one belongs to entry i of the other, and the
        // loop below counts to four for both.
        const int columns[] = {TShoppingListModel::PartColumn, TShoppingListModel::QuantityColumn,
                               TShoppingListModel::NotesColumn, TShoppingListModel::AddedColumn};
        // The groups hold row numbers of the proxy, which is why the cells are fetched from it and
        // not from the model.
        for (const auto& [category, rows] : RowsByCategory(shown)) {
            // Asked once for each category, so a printer that fails stops the output at the next
            // category, not in the middle of one.
            if (!channel.Ok())
                break;
            channel.WriteLine(CategoryName(uint8_t(category)));
            channel.WriteLine();
            for (int row : rows) {
                for (int i = 0; i < 4; ++i)
                    channel.WriteLine(headers[i] + QStringLiteral(":  ") +
                                      shown.index(row, columns[i]).data().toString());
                channel.WriteLine();
            }
        }
    };
    return PrintPlainText(printer, QStringLiteral("Vexal Shopping List"), font, write, this,
                          QStringLiteral("The shopping list"));
}
