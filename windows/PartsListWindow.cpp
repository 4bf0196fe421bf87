// SPDX-License-Identifier: GPL-3.0-or-later

#include "windows/PartsListWindow.h"

#include <QAccessible>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "dialogs/CategoryLists.h"
#include "dialogs/PartsColumnsDlg.h"
#include "dialogs/PlainTextPrinter.h"
#include "store/CsvFile.h"
#include "store/Messages.h"
#include "store/PartFacts.h"
#include "store/RecordList.h"
#include "store/ShoppingList.h"
#include "store/TextBytes.h"
#include "widgets/Accessible.h"
#include "widgets/CategoryText.h"
#include "widgets/PrintFont.h"
#include "widgets/StatusLine.h"
#include "windows/Find.h"
#include "windows/PartsChoices.h"
#include "windows/PartsListModel.h"
#include "windows/RecordWindow.h"
#include "windows/ShoppingListModel.h"

namespace {
// Runs the window that checks a parts list against the stock: it shows each line's state and lets
// the user choose candidates, print, export, put shortages on the shopping list and take the parts
// out of stock. The model owns the check. An action that alters the check then has the model
// rebuild its texts and calls ShowSummary for the summary and the buttons. What was subtracted is
// held in taken; until PutBack clears it, the board count, the column mapping and a second take
// are switched off.
QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string ToUtf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// Others: where a part that no family names goes on the shopping list.
constexpr uint8_t OthersCategory = 6;

QPushButton* Button(const QString& name, const QString& caption, const QString& hint,
                    QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAccessibleName(AccessibleCaption(caption));
    button->setStatusTip(hint);
    button->setToolTip(hint);
    return button;
}
} // namespace

void TPartsListWindow::TellRefused(QWidget* parent, const QString& title, const EPartsList& error)
{
    QMessageBox::warning(parent, title,
                         tr("The parts list cannot be checked.\n\n%1").arg(FromUtf8(error.what())));
}

// Reads the list with the remembered columns or by its header's names. When that fails but the
// file is readable, the user maps the columns and it is read once more. An empty result means the
// user cancelled or has already been told the reason, so the caller need not report it.
std::optional<TPartsList> TPartsListWindow::ReadWithMessage(const QString& path, QWidget* parent)
{
    const std::string file = ToUtf8(path);
    try {
        return ReadPartsListAsMapped(path);
    } catch (const EPartsList& error) {
        const QString reason = FromUtf8(error.what());
        // Readable, but its header names no known column: let the user say which.
        // (Read with its first line as the header, a damaged file is refused.)
        std::vector<TPartsHeadLine> head;
        try {
            // The list read here is thrown away: the call only tests whether the file can be read
            // with a default mapping. If it throws, head stays empty and the first error is shown
            // below.
            ReadPartsList(file, TPartsMapping{});
            head = ReadPartsListHead(file);
        } catch (const EPartsList&) {
            // The reason above says why.
        }
        if (!head.empty()) {
            // Worked out in a statement of its own, because the next call moves head away.
            const TPartsColumns found = FindPartsColumns(head.front().Fields);
            const auto mapping = AskColumns(
                path, std::move(head), 0, found,
                tr("The parts list cannot be checked as it stands.\n\n%1").arg(reason), parent);
            if (!mapping)
                return std::nullopt;
            try {
                return ReadPartsList(file, *mapping);
            } catch (const EPartsList& again) {
                TellRefused(parent, tr("Check a Parts List"), again);
                return std::nullopt;
            }
        }
        TellRefused(parent, tr("Check a Parts List"), error);
    }
    return std::nullopt;
}

// Saves the mapping as soon as the dialog is accepted, before the file is read with it, so
// ReadPartsListAsMapped finds it next time. The callers do the reading and handle its failure.
std::optional<TPartsMapping>
TPartsListWindow::AskColumns(const QString& path, std::vector<TPartsHeadLine> head, size_t header,
                             const TPartsColumns& current, const QString& reason, QWidget* parent)
{
    TPartsColumnsDlg dialog(std::move(head), header, current, reason, PartsListHelpContext, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const TPartsMapping mapping = dialog.Mapping();
    SavePartsColumns(path, mapping);
    return mapping;
}

// The order of the steps matters: facts and stock come before the check and its model, the model
// before BuildControls, which hangs the table on it, and the labels before ShowSummary, which
// fills them.
TPartsListWindow::TPartsListWindow(const QString& path, TPartsList list, TCategoryLists& lists,
                                   TOpenCategory openCategory, TShoppingListModel* shopping,
                                   QWidget* parent)
    : QMdiSubWindow(parent), path(path), lists(lists), openCategory(std::move(openCategory)),
      shopping(shopping), facts(std::make_unique<TPartFacts>())
{
    setObjectName(QStringLiteral("PartsListWindow"));
    // Closing deletes the window and taken with it, so Put Back works only while this window stays
    // open.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Parts List: %1").arg(QFileInfo(path).fileName()));
    // Parts.csv unreadable: no locations, the check goes on.
    const bool haveFacts = facts->Load().FileError.empty();
    const TPartsStock stock(OpenLists());
    auto check = std::make_unique<TPartsCheck>(std::move(list), stock);
    // Choices go in before the model is made, as its constructor already turns the check into
    // texts.
    ApplyPartsChoices(path, *check);
    model = new TPartsListModel(std::move(check), haveFacts ? facts.get() : nullptr, this);
    BuildControls();
    QStringList notes;
    for (const std::string& note : stock.Notes())
        notes << FromUtf8(note);
    NotesLabel->setText(notes.join(QLatin1Char('\n')));
    NotesLabel->setVisible(!notes.isEmpty());
    ShowSummary();
}

TPartsListWindow::~TPartsListWindow() = default;

const TPartsCheck& TPartsListWindow::Check() const
{
    return model->Check();
}

// Called once, after the model is made: the sort proxy and the table take their rows from it while
// the controls are built.
void TPartsListWindow::BuildControls()
{
    auto* client = new QWidget(this);
    client->setProperty("helpContext", PartsListHelpContext);
    auto* column = new QVBoxLayout(client);

    auto* top = new QHBoxLayout;
    auto* boardsLabel = new QLabel(tr("Boar&ds:"), client);
    boardsLabel->setObjectName(QStringLiteral("BoardsLabel"));
    BoardsSpin = new QSpinBox(client);
    BoardsSpin->setObjectName(QStringLiteral("BoardsSpin"));
    // Raising the minimum to 1 moves the box from its default 0 and signals a new value. It comes
    // before the connect below, so SetBoards cannot run while the summary label does not exist
    // yet.
    BoardsSpin->setRange(1, MaxBoards);
    BoardsSpin->setAccessibleName(tr("Boards"));
    BoardsSpin->setStatusTip(tr("How many boards to build: every line is needed that many times"));
    boardsLabel->setBuddy(BoardsSpin);
    connect(BoardsSpin, &QSpinBox::valueChanged, this, &TPartsListWindow::SetBoards);
    top->addWidget(boardsLabel);
    top->addWidget(BoardsSpin);
    top->addStretch(1);
    CheckAgainButton = Button(QStringLiteral("CheckAgainButton"), tr("Check &Again"),
                              tr("Read the stock again and check every line"), client);
    connect(CheckAgainButton, &QPushButton::clicked, this, &TPartsListWindow::CheckAgain);
    top->addWidget(CheckAgainButton);
    ColumnsButton = Button(QStringLiteral("ColumnsButton"), tr("Co&lumns..."),
                           tr("Say which column of the file holds what, and check again"), client);
    connect(ColumnsButton, &QPushButton::clicked, this, &TPartsListWindow::ChooseColumns);
    top->addWidget(ColumnsButton);
    column->addLayout(top);

    // From here on a row in the table is a row of this proxy, not a line of the check; ActivateRow
    // maps it back.
    sorted = new QSortFilterProxyModel(this);
    sorted->setSourceModel(model);
    sorted->setSortRole(TPartsListModel::SortRole);
    PartsTable = new QTableView(client);
    PartsTable->setObjectName(QStringLiteral("PartsTable"));
    PartsTable->setAccessibleName(tr("Parts list lines"));
    PartsTable->setStatusTip(tr("Enter or a double click opens a line's record, or lets you "
                                "choose it when it is to choose"));
    PartsTable->setModel(sorted);
    PartsTable->setSortingEnabled(true);
    // Column 0 is the line number, so the table starts in the order of the lines.
    PartsTable->sortByColumn(0, Qt::AscendingOrder);
    PartsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    PartsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    PartsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control instead of stepping through its cells.
    PartsTable->setTabKeyNavigation(false);
    PartsTable->verticalHeader()->hide();
    PartsTable->horizontalHeader()->setStretchLastSection(true);
    connect(PartsTable, &QTableView::activated, this,
            [this](const QModelIndex& index) { ActivateRow(index.row()); });
    column->addWidget(PartsTable, 1);

    NotesLabel = new QLabel(client);
    NotesLabel->setObjectName(QStringLiteral("NotesLabel"));
    NotesLabel->setAccessibleName(tr("Notes"));
    NotesLabel->setWordWrap(true);
    NotesLabel->hide();
    column->addWidget(NotesLabel);

    SummaryLabel = new QLabel(client);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    // Plain text keeps a character such as < in the summary from being read as markup.
    SummaryLabel->setTextFormat(Qt::PlainText);
    column->addWidget(SummaryLabel);

    auto* buttons = new QHBoxLayout;
    ShortagesButton =
        Button(QStringLiteral("ShortagesButton"), tr("Add &Shortages to the Shopping List"),
               tr("Put what is short or missing on the shopping list"), client);
    PickListButton = Button(QStringLiteral("PickListButton"), tr("Print &Pick List"),
                            tr("Print what to take from stock, by location"), client);
    TakeButton = Button(QStringLiteral("TakeButton"), tr("&Take from Stock"),
                        tr("Subtract the needed parts from the stock"), client);
    PutBackButton = Button(QStringLiteral("PutBackButton"), tr("Put &Back"),
                           tr("Give back to the stock what Take from Stock took"), client);
    ExportButton = Button(QStringLiteral("ExportButton"), tr("E&xport..."),
                          tr("Write the checked table to a CSV file"), client);
    PutBackButton->setEnabled(false);
    // Without a shopping list the button stays off, and AddShortages returns at once as well.
    ShortagesButton->setEnabled(shopping != nullptr);
    connect(ShortagesButton, &QPushButton::clicked, this, &TPartsListWindow::AddShortages);
    connect(PickListButton, &QPushButton::clicked, this, &TPartsListWindow::PrintPickList);
    connect(TakeButton, &QPushButton::clicked, this, &TPartsListWindow::TakeFromStock);
    connect(PutBackButton, &QPushButton::clicked, this, &TPartsListWindow::PutBack);
    connect(ExportButton, &QPushButton::clicked, this, &TPartsListWindow::Export);
    for (QPushButton* button :
         {ShortagesButton, PickListButton, TakeButton, PutBackButton, ExportButton}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);

    QWidget::setTabOrder(BoardsSpin, CheckAgainButton);
    QWidget::setTabOrder(CheckAgainButton, ColumnsButton);
    QWidget::setTabOrder(ColumnsButton, PartsTable);
    QWidget::setTabOrder(PartsTable, ShortagesButton);
    setWidget(client);
    setFocusProxy(PartsTable);
    resize(900, 480);
    PartsTable->resizeColumnsToContents();
    // With a current row, the arrow keys and Enter work as soon as the table has the focus. An
    // empty list has no row to set.
    if (sorted->rowCount() > 0)
        PartsTable->setCurrentIndex(sorted->index(0, 0));
}

// Gives one entry per category, nullptr where no list was lent. The lists belong to others, so the
// pointers are asked for anew for each TPartsStock and not kept.
std::array<const TRecordList*, CategoryCount> TPartsListWindow::OpenLists()
{
    std::array<const TRecordList*, CategoryCount> open{};
    for (uint8_t category = 0; category < CategoryCount; ++category) {
        try {
            open[category] = lists.OpenList(category);
        } catch (const std::runtime_error&) {
            // A window that cannot lend its list: its file is read instead.
        }
    }
    return open;
}

// Sets the summary and the controls from the present state, so it must follow each change to the
// check or to taken.
void TPartsListWindow::ShowSummary()
{
    const QString summary = FromUtf8(model->Check().Summary().Text());
    SummaryLabel->setText(summary);
    // Read out when it changes, as a live line.
    SummaryLabel->setAccessibleName(tr("Summary: %1").arg(summary));
    // Take needs something to take and no take still open, so Put Back has just one batch to undo.
    TakeButton->setEnabled(taken.empty() && !Takes().empty());
    PutBackButton->setEnabled(!taken.empty());
    // Fixed until Put Back, so the board count and the columns stay those the take was made with.
    BoardsSpin->setEnabled(taken.empty());
    ColumnsButton->setEnabled(taken.empty());
}

// Serves the spin box and direct calls alike. The setValue below signals back into this method,
// where the first test ends the second call, since the check has the new count by then.
void TPartsListWindow::SetBoards(int boards)
{
    if (boards == model->Check().Boards())
        return;
    model->Check().SetBoards(boards);
    model->Refresh();
    if (BoardsSpin->value() != boards)
        BoardsSpin->setValue(boards);
    ShowSummary();
}

// Here row counts in the table as it is sorted. The line either asks which candidate is meant, or
// has its record's category opened and the record looked up there.
void TPartsListWindow::ActivateRow(int row)
{
    const QModelIndex source = sorted->mapToSource(sorted->index(row, 0));
    if (!source.isValid())
        return;
    const size_t line = size_t(source.row());
    const TCheckedLine& checked = model->Check().Lines()[line];
    // With 3 candidates the dialog opens whatever the state, so an earlier choice can be changed;
    // with 1 it opens only while the state is Choose.
    if (checked.Candidates.size() > 1 ||
        (checked.State == TPartState::Choose && !checked.Candidates.empty())) {
        QStringList items;
        for (const TStockRef& candidate : checked.Candidates)
            items << tr("%1  %2 (%3 in stock)")
                         .arg(CategoryName(candidate.Category), FromUtf8(candidate.Key))
                         .arg(candidate.Amount);
        bool ok = false;
        const int current = checked.Chosen ? int(*checked.Chosen) : 0;
        const QString picked = QInputDialog::getItem(
            this, tr("Choose the Part"),
            tr("Which part is %1 (%2)?")
                .arg(FromUtf8(checked.Source.Designators),
                     FromUtf8(checked.Source.Value.empty() ? checked.Source.PartNumber
                                                           : checked.Source.Value)),
            items, current, false, &ok);
        if (ok)
            ChooseCandidate(line, size_t(items.indexOf(picked)));
        return;
    }
    const TStockRef* record = checked.Record();
    if (!record || !openCategory)
        return;
    const uint8_t category = record->Category;
    const std::string key = record->KeyBytes;
    const int16_t code = record->Code;
    // If the window is deleted during openCategory, self turns null and no member may be touched
    // any more. area is null when the window sits in no MDI area, and then there is nothing to
    // search.
    QPointer<TPartsListWindow> self = this;
    QMdiArea* area = mdiArea();
    openCategory(category);
    if (!self || !area)
        return;
    for (QMdiSubWindow* child : area->subWindowList()) {
        auto* window = qobject_cast<TRecordWindow*>(child);
        // The first visible window of the category is used. When there is none, the method ends
        // without a message.
        if (window && !window->isHidden() && window->Category() == category) {
            if (!GoToRecord(*window, key, code))
                SetStatusText(
                    tr("%1 is no longer in %2").arg(FromUtf8(record->Key), CategoryName(category)));
            return;
        }
    }
}

// Saving comes after choosing, because SavePartsChoice stores the record the line has by then.
// Here line is the check's own number, not a table row.
void TPartsListWindow::ChooseCandidate(size_t line, size_t candidate)
{
    model->Check().Choose(line, candidate);
    SavePartsChoice(path, model->Check(), line);
    model->Refresh();
    ShowSummary();
}

// Hands a fresh stock to the check in place; ChooseColumns is what reads the parts list file
// again.
void TPartsListWindow::CheckAgain()
{
    const TPartsStock stock(OpenLists());
    model->Check().CheckAgain(stock);
    model->Refresh();
    ShowSummary();
}

// Builds a whole new check from the file with the accepted columns. The old one stays in the model
// until the new one is complete, so a file that cannot be read leaves the table as it was.
void TPartsListWindow::ChooseColumns()
{
    const TPartsList& list = model->Check().List();
    std::vector<TPartsHeadLine> head;
    try {
        head = ReadPartsListHead(ToUtf8(path));
    } catch (const EPartsList& error) {
        TellRefused(this, tr("Columns"), error);
        return;
    }
    const auto header = std::find_if(head.begin(), head.end(), [&](const TPartsHeadLine& line) {
        return line.Line == list.HeaderLine;
    });
    const size_t chosen = header == head.end() ? 0 : size_t(header - head.begin());
    const auto columns = AskColumns(path, std::move(head), chosen, list.Columns, {}, this);
    if (!columns)
        return;
    try {
        TPartsList mapped = ReadPartsList(ToUtf8(path), *columns);
        // The new check starts with the board count in use, so the spin box still agrees with it.
        const int boards = model->Check().Boards();
        const TPartsStock stock(OpenLists());
        auto check = std::make_unique<TPartsCheck>(std::move(mapped), stock, boards);
        ApplyPartsChoices(path, *check);
        // This destroys the check that list refers to, so list must not be used afterwards.
        model->SetCheck(std::move(check));
        ShowSummary();
    } catch (const EPartsList& error) {
        TellRefused(this, tr("Columns"), error);
    }
}

// Gathers the short and missing lines into one item per part, sets aside those the shopping list
// cannot read, and sends the rest in one call. The check and the stock stay as they are.
void TPartsListWindow::AddShortages()
{
    if (!shopping)
        return;
    const std::string notes = "for " + ToUtf8(QFileInfo(path).fileName());
    std::vector<TRaiseItem> items;
    for (const TCheckedLine& line : model->Check().Lines()) {
        // A line that is still to choose, not placed or not understood adds nothing, whatever its
        // ShortBy says.
        if ((line.State != TPartState::Short && line.State != TPartState::Missing) ||
            line.ShortBy <= 0)
            continue;
        TRaiseItem item;
        item.Quantity = std::min(line.ShortBy, ShoppingQuantityMax);
        item.Notes = std::string(CutText(notes + ": " + line.Source.Designators, NotesLimit));
        if (const TStockRef* record = line.Record()) {
            item.Category = record->Category;
            item.Part = record->Key;
        } else {
            // Without a record the category comes from the line: with one to three possible
            // categories the first is taken, with four or more the part goes to Others. Categories
            // must not be empty here, as front() needs an entry.
            item.Category = line.Categories.size() > 3 ? OthersCategory : line.Categories.front();
            item.Part = line.Source.Value.empty() ? line.Source.PartNumber : line.Source.Value;
        }
        // The same part on two lines: one row for both.
        const auto same = std::find_if(items.begin(), items.end(), [&](const TRaiseItem& other) {
            return other.Category == item.Category && other.Part == item.Part;
        });
        if (same != items.end()) {
            // Lines short by 5 and 3 make one row of 8. The limit is applied to the sum again,
            // since two capped numbers can exceed it together.
            same->Quantity = std::min(same->Quantity + item.Quantity, ShoppingQuantityMax);
            // Only the designators are added, as the file's name is there already: "for a.csv: R1"
            // and a line for R7 give "for a.csv: R1, R7".
            same->Notes =
                std::string(CutText(same->Notes + ", " + line.Source.Designators, NotesLimit));
        } else {
            items.push_back(std::move(item));
        }
    }
    if (items.empty()) {
        SetStatusText(tr("Nothing is short: the shopping list stays as it was"));
        return;
    }
    // A part the shopping list cannot take (a value it cannot read) is left out
    // and named, the others go on.
    std::vector<TRaiseItem> accepted;
    QStringList refused;
    for (const TRaiseItem& item : items) {
        std::string reason;
        TPartKey key;
        if (ParsePartKey(item.Category, item.Part, key, reason))
            accepted.push_back(item);
        else
            refused << tr("%1 (%2)").arg(FromUtf8(item.Part), FromUtf8(reason));
    }
    const auto results = shopping->RaiseParts(accepted, this);
    if (!results)
        return;
    int added = 0;
    int raised = 0;
    for (const TRaiseResult result : *results) {
        // A result that is neither Added nor Raised is counted in neither number, so the two need
        // not add up to the parts sent.
        added += result == TRaiseResult::Added ? 1 : 0;
        raised += result == TRaiseResult::Raised ? 1 : 0;
    }
    QString done = tr("Shopping list: %1 added, %2 raised").arg(added).arg(raised);
    if (!refused.isEmpty())
        done += tr("; not taken: %1").arg(refused.join(QStringLiteral(", ")));
    SetStatusText(done);
}

void TPartsListWindow::PrintPickList()
{
    // Made once, before the preview opens, so each repaint and the printout show the same text.
    const QString text = FromUtf8(PickListText(model->Check(), facts.get()));
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("PickListPreview"));
    preview.setWindowTitle(tr("Print Pick List: Preview"));
    // The signal can come many times, as when the page setup changes. Capturing by reference holds
    // because exec returns before text goes out of scope.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* shown) {
        PrintPlainText(
            *shown, tr("Vexal Pick List"), CurrentPrintFont(),
            [&](TPlainTextPrinter& channel) { channel.Write(text); }, this, tr("The pick list"));
    });
    preview.exec();
}

// Works out what each record loses, at most what the check saw in stock, with one entry per record
// even when several lines use it. Changes are negative here. The stock itself is not touched, so
// ShowSummary can call this just to see whether there is anything to take.
std::vector<TAmountChange> TPartsListWindow::Takes() const
{
    std::vector<TAmountChange> takes;
    std::vector<int16_t> amounts; // each record's amount, as the check saw it
    for (const TCheckedLine& line : model->Check().Lines()) {
        const TStockRef* record = line.Record();
        if (!record || line.Needed <= 0 ||
            (line.State != TPartState::Enough && line.State != TPartState::Short))
            continue;
        auto same = std::find_if(takes.begin(), takes.end(), [&](const TAmountChange& change) {
            return change.Category == record->Category && change.KeyBytes == record->KeyBytes &&
                   change.Code == record->Code;
        });
        if (same == takes.end()) {
            takes.push_back({record->Category, record->KeyBytes, record->Code, 0});
            // A negative amount counts as nothing in stock; otherwise the minimum below would turn
            // a take into an addition.
            amounts.push_back(std::max<int16_t>(record->Amount, 0));
            // push_back may move the vector's contents, so the iterator is set anew.
            same = takes.end() - 1;
        }
        // Change is zero or negative, so subtracting it adds what earlier lines asked for. With 10
        // in stock and lines needing 6 and 7, the first sets -6; the second wants 7 + 6 = 13 and
        // sets -10, all there is.
        const int wanted = line.Needed - same->Change;
        same->Change = -std::min<int>(amounts[size_t(same - takes.begin())], wanted);
    }
    // Done after the loop, because amounts is looked up by position in takes and an earlier erase
    // would shift the two apart. Only records with nothing in stock end at 0.
    takes.erase(std::remove_if(takes.begin(), takes.end(),
                               [](const TAmountChange& change) { return change.Change == 0; }),
                takes.end());
    return takes;
}

// Applies the changes to the stock and then to the check; TakeFromStock passes negative changes,
// PutBack positive ones. On failure the user is told, the check is left alone and false comes
// back, so callers must alter taken only after true.
bool TPartsListWindow::ChangeStock(const std::vector<TAmountChange>& changes)
{
    std::vector<int16_t> amounts;
    try {
        // amounts[c] is the new amount for changes[c]: the loop below pairs them by position.
        amounts = ChangeStockAmounts(changes,
                                     [this](uint8_t category) { return lists.OpenList(category); });
    } catch (const std::exception& error) {
        QMessageBox::warning(this, windowTitle(),
                             tr("The stock was not changed.\n\n%1").arg(FromUtf8(error.what())));
        return false;
    }
    for (const TAmountChange& change : changes)
        lists.ShowList(change.Category);
    // Every line of a changed record shows its new amount.
    TPartsCheck& check = model->Check();
    // Goes through the lines by number, as SetAmount needs it, and does not stop at the first
    // match, since several lines can share a record.
    for (size_t i = 0; i < check.Lines().size(); ++i) {
        const TStockRef* record = check.Lines()[i].Record();
        if (!record)
            continue;
        for (size_t c = 0; c < changes.size(); ++c)
            if (changes[c].Category == record->Category &&
                changes[c].KeyBytes == record->KeyBytes && changes[c].Code == record->Code)
                check.SetAmount(i, amounts[c]);
    }
    model->Refresh();
    return true;
}

// Asks first, showing each record's amount before and after. taken is set only once ChangeStock
// has succeeded, and before ShowSummary, which reads it to switch the buttons over.
void TPartsListWindow::TakeFromStock()
{
    const std::vector<TAmountChange> takes = Takes();
    if (takes.empty())
        return;
    QStringList lines;
    int pieces = 0;
    for (const TAmountChange& change : takes) {
        // A change carries the key's bytes and code but neither the readable key nor the amount,
        // so a line with the same record supplies both.
        const TStockRef* record = nullptr;
        for (const TCheckedLine& line : model->Check().Lines())
            if (line.Record() && line.Record()->Category == change.Category &&
                line.Record()->KeyBytes == change.KeyBytes && line.Record()->Code == change.Code)
                record = line.Record();
        const int now = record ? record->Amount : 0;
        lines << tr("%1 %2: %3 -> %4")
                     .arg(CategoryName(change.Category), FromUtf8(record ? record->Key : ""))
                     .arg(now)
                     .arg(now + change.Change);
        // Changes are negative here, so this counts up: -6 and -4 make 10 pieces.
        pieces -= change.Change;
    }
    const int shortLines = model->Check().Summary().Short;
    QString question = tr("Take %1 parts for %2 board(s) from stock?\n\n%3")
                           .arg(pieces)
                           .arg(model->Check().Boards())
                           .arg(lines.join(QLatin1Char('\n')));
    if (shortLines > 0)
        question += tr("\n\n%1 short line(s) take what there is.").arg(shortLines);
    if (QMessageBox::question(this, tr("Take from Stock"), question) != QMessageBox::Yes)
        return;
    if (!ChangeStock(takes))
        return;
    taken = takes;
    SetStatusText(tr("Took %1 parts from stock; Put Back gives them back").arg(pieces));
    ShowSummary();
}

// Undoes the whole take by turning each sign: a change of -6 goes back as +6. It works on a copy,
// so taken survives a failed ChangeStock and the user can try again.
void TPartsListWindow::PutBack()
{
    if (taken.empty())
        return;
    std::vector<TAmountChange> back = taken;
    int pieces = 0;
    for (TAmountChange& change : back) {
        change.Change = -change.Change;
        pieces += change.Change;
    }
    if (!ChangeStock(back))
        return;
    taken.clear();
    SetStatusText(tr("Put %1 parts back into stock").arg(pieces));
    ShowSummary();
}

void TPartsListWindow::Export()
{
    const QFileInfo info(path);
    // Suggests a name beside the parts list. Only the last suffix is dropped: board.v2.csv gives
    // board.v2-checked.csv.
    const QString suggested = info.dir().filePath(info.completeBaseName() + tr("-checked.csv"));
    const QString file = QFileDialog::getSaveFileName(this, tr("Export the Checked Table"),
                                                      suggested, tr("CSV files (*.csv)"));
    if (!file.isEmpty())
        ExportTo(file);
}

// Writes the headings and then the lines in the check's order, however the table is sorted.
// Returns false after telling the user when the file could not be written.
bool TPartsListWindow::ExportTo(const QString& file)
{
    TCsvWriter writer;
    writer.Record({PartsTableColumns.begin(), PartsTableColumns.end()});
    for (const TCheckedLine& line : model->Check().Lines())
        writer.Record(PartsTableRow(line, facts.get()));
    // The whole text is ready before the file is touched, so only the saving can fail here.
    try {
        SaveCsvFile(ToUtf8(file), writer.Text());
    } catch (const std::exception& error) {
        QMessageBox::warning(this, tr("Export"),
                             tr("The table was not exported.\n\n%1").arg(FromUtf8(error.what())));
        return false;
    }
    SetStatusText(tr("The checked table was written to %1").arg(file));
    return true;
}
