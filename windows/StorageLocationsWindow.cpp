// SPDX-License-Identifier: GPL-3.0-or-later

#include "windows/StorageLocationsWindow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/LabelSheet.h"
#include "dialogs/Listing.h"
#include "dialogs/PlainTextPrinter.h"
#include "store/Categories.h"
#include "store/LabelCode.h"
#include "store/Records.h"
#include "widgets/Accessible.h"
#include "widgets/CategoryText.h"
#include "widgets/CommandBar.h"
#include "widgets/FieldRow.h"
#include "widgets/HelpRequest.h"
#include "widgets/Icons.h"
#include "widgets/PrintFont.h"
#include "windows/LocationComboBox.h"
#include "windows/PartFactsFile.h"

namespace {
const char* const HelpContextProperty = "helpContext";

// The location list's items: the location's name (UTF-8), and whether the
// item is the one of the parts without a location.
constexpr int LocationRole = Qt::UserRole;
constexpr int NoLocationRole = Qt::UserRole + 1;
// The part list's items: the index of their part in the window's shown parts.
constexpr int PartRole = Qt::UserRole;

// The values are the column numbers of the part list, so their order must match the headings given
// to makeList in BuildControls.
enum PartColumn { CategoryColumn, PartColumn, AmountColumn, MinimumColumn };

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// "1 part", "3 parts".
QString PartCount(size_t count)
{
    return count == 1 ? QObject::tr("1 part") : QObject::tr("%1 parts").arg(count);
}

// Trims what the user typed, so " A1 " becomes "A1" and a text of blanks becomes empty. RenameTo
// refuses an empty name, while MoveTo takes it as "no location".
std::string ToUtf8(const QString& text)
{
    return text.trimmed().toUtf8().toStdString();
}

} // namespace

// The constructor leaves both lists empty; Refresh fills them when the window is about to be
// activated. The callback is kept for OpenCurrentPart, which passes it on when a part's category
// window is wanted.
TStorageLocationsWindow::TStorageLocationsWindow(TOpenCategory open, QWidget* parent)
    : QMdiSubWindow(parent), openCategory(std::move(open))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("StorageLocationsWindow"));
    setWindowTitle(tr("Storage Locations"));
    setWindowIcon(IconByName(QStringLiteral("glyph-list")));
    BuildControls();
    resize(720, 380);
    // Coming back from a category window: what was changed there is shown.
    connect(this, &QMdiSubWindow::aboutToActivate, this, &TStorageLocationsWindow::Refresh);
}

TStorageLocationsWindow::~TStorageLocationsWindow() = default;

void TStorageLocationsWindow::BuildControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    client->setProperty(HelpContextProperty, LocationsHelpContext);
    auto* outer = new QVBoxLayout(client);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    QList<QToolButton*> buttons;
    outer->addWidget(MakeCommandBar(
        client,
        {
            {"RenameBtn", "Re&name...", "glyph-find",
             "Rename the chosen location: every part in it follows"},
            {"MoveBtn", "&Move To...", "glyph-next", "Move the chosen parts to another location"},
            {"PrintBtn", "&Print", "glyph-print", "Print the parts of the chosen location"},
        },
        buttons));
    // The order follows the entries given to MakeCommandBar above, so the two have to be changed
    // together.
    RenameBtn = buttons[0];
    MoveBtn = buttons[1];
    PrintBtn = buttons[2];

    auto* panes = new QHBoxLayout;
    panes->setContentsMargins(6, 6, 6, 4);
    panes->setSpacing(8);
    // Builds one captioned list and returns its column layout with the list, so that both panes
    // share the same settings. The caller places the layout and sets the selection mode and the
    // column widths.
    auto makeList = [&](const char* name, const QString& caption, const QString& hint,
                        const QStringList& headers) {
        auto* column = new QVBoxLayout;
        auto* label = new QLabel(caption, client);
        auto* list = new QTreeWidget(client);
        list->setObjectName(QString::fromLatin1(name));
        label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
        // The label's shortcut letter moves the keyboard to its buddy: Alt+L goes to the
        // locations, Alt+A to the parts.
        label->setBuddy(list);
        list->setAccessibleName(AccessibleCaption(caption));
        list->setStatusTip(hint);
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        list->setAllColumnsShowFocus(true);
        list->setHeaderLabels(headers);
        list->header()->setSectionsMovable(false);
        // Sends the keys of both lists through eventFilter, which gives Enter its meaning.
        list->installEventFilter(this);
        column->addWidget(label);
        column->addWidget(list, 1);
        return std::make_pair(column, list);
    };
    auto [left, locations] =
        makeList("LocationList", tr("&Locations:"),
                 tr("Every location in use with its number of parts; choose one to see its parts"),
                 {tr("Location"), tr("Parts")});
    LocationList = locations;
    LocationList->setSelectionMode(QAbstractItemView::SingleSelection);
    LocationList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Must be off for the count column to keep the width set below; otherwise the last section
    // would be stretched as well.
    LocationList->header()->setStretchLastSection(false);
    LocationList->header()->resizeSection(1, 56);
    auto [right, parts] = makeList(
        "PartList", tr("P&arts:"),
        tr("The parts of the chosen location: Enter or a double click opens one in its category "
           "window"),
        {tr("Category"), tr("Part"), tr("Amount"), tr("Minimum")});
    PartList = parts;
    // Several parts can be chosen for one move, while the location list allows a single choice
    // because both lists and buttons follow one location.
    PartList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    PartList->header()->resizeSection(CategoryColumn, 140);
    PartList->header()->resizeSection(PartColumn, 90);
    PartList->header()->resizeSection(AmountColumn, 60);
    panes->addLayout(left, 2);
    panes->addLayout(right, 3);
    outer->addLayout(panes, 1);

    StatusLabel = new QLabel(client);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setAccessibleName(tr("Status"));
    // Messages contain location names typed by the user. As plain text, a name with angle brackets
    // is shown as it is and not taken for markup.
    StatusLabel->setTextFormat(Qt::PlainText);
    StatusLabel->setContentsMargins(6, 0, 6, 4);
    outer->addWidget(StatusLabel);

    QWidget::setTabOrder(LocationList, PartList);
    QWidget::setTabOrder(PartList, RenameBtn);
    QWidget::setTabOrder(RenameBtn, MoveBtn);
    QWidget::setTabOrder(MoveBtn, PrintBtn);

    // Fires when the user or ShowLocation picks another location. ShowLocations blocks this signal
    // while it rebuilds the list and calls LocationChosen itself.
    connect(LocationList, &QTreeWidget::currentItemChanged, this,
            &TStorageLocationsWindow::LocationChosen);
    connect(PartList, &QTreeWidget::itemSelectionChanged, this,
            &TStorageLocationsWindow::UpdateButtons);
    // Qt has already made the clicked row the current one, so the item and column that the signal
    // carries are not needed.
    connect(PartList, &QTreeWidget::itemDoubleClicked, this, [this] { OpenCurrentPart(); });
    connect(RenameBtn, &QToolButton::clicked, this, &TStorageLocationsWindow::RenameClick);
    connect(MoveBtn, &QToolButton::clicked, this, &TStorageLocationsWindow::MoveClick);
    connect(PrintBtn, &QToolButton::clicked, this, &TStorageLocationsWindow::PrintClick);
    setWidget(client);
    // Giving the window the focus puts the keyboard in the location list.
    setFocusProxy(LocationList);
    UpdateButtons();
}

// Brings both lists up to date. The facts and the stock are read first, because ShowLocations and
// LocationChosen draw on both and read neither from disk themselves.
void TStorageLocationsWindow::Refresh()
{
    // Parts.csv as it is now, should another program have changed it meanwhile.
    PartFacts().ReadIfChanged();
    ReportPartFactsLoad(this);
    // A copy of the stock as of now; the counts, amounts and red marks stay at this state until
    // the next Refresh.
    stock = ReadStock(mdiArea());
    ShowLocations();
    // Told after the lists are filled, so what could be read is shown all the same. When every
    // category was read, the status line keeps its former text.
    if (!stock.Unread.empty()) {
        QStringList names;
        for (const auto& [category, reason] : stock.Unread)
            names << CategoryName(category);
        Say(tr("Could not read the data files of %1; their parts are not counted.")
                .arg(names.join(QStringLiteral(", "))));
    }
}

void TStorageLocationsWindow::ShowLocations()
{
    // Has to be taken before the list is cleared, since it reads the current item.
    const std::optional<std::string> chosen = ChosenLocation();
    TPartFacts& facts = PartFacts();
    // Without this, clearing the list and setting the current item would each run LocationChosen,
    // at first on a half-built list. The one call at the end replaces them.
    const QSignalBlocker quiet(LocationList);
    LocationList->clear();
    for (const TLocationCount& location : facts.Locations()) {
        auto* item = new QTreeWidgetItem(LocationList);
        item->setText(0, FromUtf8(location.Location));
        item->setText(1, QString::number(location.Parts));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(0, LocationRole, FromUtf8(location.Location));
    }
    // Counts over the stock, not over the facts, because a part without a location may have no
    // facts to be found by. Parts of categories that could not be read are missing from this
    // number.
    const auto unplaced =
        std::count_if(stock.Parts.begin(), stock.Parts.end(),
                      [&](const TPartKey& part) { return facts.Facts(part).Location.empty(); });
    auto* none = new QTreeWidgetItem(LocationList);
    none->setText(0, tr(NoLocationText));
    none->setText(1, QString::number(unplaced));
    none->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // Marks the row by a role and not by its text, so a real location that happens to bear the
    // same name is still told apart from it.
    none->setData(0, NoLocationRole, true);
    // The row added just above guarantees at least one item, so this is not null. It is the choice
    // at the first showing, and also when the location chosen before is gone.
    QTreeWidgetItem* current = LocationList->topLevelItem(0);
    for (int i = 0; chosen && i < LocationList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = LocationList->topLevelItem(i);
        const bool noLocation = item->data(0, NoLocationRole).toBool();
        // The row without a location has no LocationRole text, so it is matched by its mark alone,
        // and the named rows by their name.
        if ((chosen->empty() && noLocation) ||
            (!noLocation && ToUtf8(item->data(0, LocationRole).toString()) == *chosen))
            current = item;
    }
    LocationList->setCurrentItem(current);
    // Called by hand because the signal is still blocked here. It also has to run when the choice
    // is the same as before, since the parts and amounts may have changed.
    LocationChosen();
}

// Three answers that callers must keep apart: no value when no row is current, an empty string for
// the row of parts without a location, and otherwise the location's name.
std::optional<std::string> TStorageLocationsWindow::ChosenLocation() const
{
    const QTreeWidgetItem* item = LocationList->currentItem();
    if (!item)
        return std::nullopt;
    if (item->data(0, NoLocationRole).toBool())
        return std::string();
    return item->data(0, LocationRole).toString().toUtf8().toStdString();
}

// An empty location stands for the row of parts without one. A name must pass both
// CompareLocations and a comparison that ignores case, so "a1" finds "A1". Without a match the
// choice stays as it was, the status line says so and the result is false.
bool TStorageLocationsWindow::ShowLocation(const std::string& location)
{
    for (int i = 0; i < LocationList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = LocationList->topLevelItem(i);
        const bool noLocation = item->data(0, NoLocationRole).toBool();
        const std::string name = item->data(0, LocationRole).toString().toUtf8().toStdString();
        if ((location.empty() && noLocation) ||
            (!noLocation && CompareLocations(name, location) == 0 &&
             QString::fromStdString(name).compare(FromUtf8(location), Qt::CaseInsensitive) == 0)) {
            // The signal is not blocked here, so a change of row fills the part list through
            // LocationChosen before this method returns.
            LocationList->setCurrentItem(item);
            LocationList->setFocus();
            return true;
        }
    }
    Say(tr("No part is kept at %1.").arg(FromUtf8(location)));
    return false;
}

// Fills the part list for the current location and rebuilds shownParts beside it. The two belong
// together: each item carries an index into shownParts.
void TStorageLocationsWindow::LocationChosen()
{
    const std::optional<std::string> chosen = ChosenLocation();
    TPartFacts& facts = PartFacts();
    std::vector<TPartFactsRow> rows;
    if (chosen && !chosen->empty()) {
        // A named location lists what the facts place there, whether or not the stock holds it.
        // The branch below goes the other way and picks those stocked parts that have no location.
        rows = facts.PartsAt(*chosen);
    } else if (chosen) {
        for (const TPartKey& part : stock.Parts)
            if (TFacts known = facts.Facts(part); known.Location.empty())
                rows.push_back({part, std::move(known)});
    }
    PartList->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const TPartFactsRow& row = rows[i];
        auto* item = new QTreeWidgetItem;
        item->setText(CategoryColumn, CategoryName(row.Part.Category));
        item->setText(PartColumn, FromUtf8(ShownPart(row.Part)));
        const auto held = stock.Amounts.find(row.Part);
        // Some kinds of category have no amount field. Their parts show an empty amount and are
        // not marked as short.
        const bool counted = KindInfo(Categories[row.Part.Category].Kind).Has(Field::Amount);
        // Three cases: a part that the stock does not hold shows "none", a counted one shows its
        // number, and one of a category without amounts shows nothing.
        item->setText(AmountColumn, held == stock.Amounts.end() ? tr("none")
                                    : counted                   ? QString::number(held->second)
                                                                : QString());
        item->setText(MinimumColumn,
                      row.Facts.Minimum > 0 ? QString::number(row.Facts.Minimum) : QString());
        // A part not in stock counts as 0 here. With a minimum of 10, a missing part and one with
        // 9 are marked, one with 10 is not; a minimum of 0 means none is set and marks nothing.
        const int amount = held == stock.Amounts.end() ? 0 : held->second;
        if (counted && row.Facts.Minimum > 0 && amount < row.Facts.Minimum) {
            item->setForeground(AmountColumn, QColor(0xB0, 0x00, 0x20));
            item->setToolTip(AmountColumn, tr("below the minimum of %1").arg(row.Facts.Minimum));
        }
        item->setTextAlignment(AmountColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(MinimumColumn, Qt::AlignRight | Qt::AlignVCenter);
        // The index fits because shownParts is filled from the same rows in the same order below.
        // It is stored in column 0, where SelectedParts and OpenCurrentPart look for it.
        item->setData(0, PartRole, qulonglong(i));
        items.append(item);
    }
    // Done after the loop, since the items read the rows that are moved from here, and before the
    // items enter the list, so that their indexes are valid from the start.
    shownParts.clear();
    for (TPartFactsRow& row : rows)
        shownParts.push_back(std::move(row.Part));
    PartList->addTopLevelItems(items);
    // NoUpdate makes the first part current without selecting it: Enter can open it at once, but
    // Move To stays disabled until the user selects something.
    if (!items.isEmpty())
        PartList->setCurrentItem(items.front(), 0, QItemSelectionModel::NoUpdate);
    UpdateButtons();
}

std::vector<TPartKey> TStorageLocationsWindow::ShownParts() const
{
    return shownParts;
}

// Returns copies in list order. Qt promises no order for selectedItems, so the stored indexes are
// sorted first: rows clicked as 4, 0, 2 come back as 0, 2, 4.
std::vector<TPartKey> TStorageLocationsWindow::SelectedParts() const
{
    const QList<QTreeWidgetItem*> selected = PartList->selectedItems();
    std::vector<size_t> rows;
    rows.reserve(size_t(selected.size()));
    for (const QTreeWidgetItem* item : selected)
        rows.push_back(size_t(item->data(0, PartRole).toULongLong()));
    std::sort(rows.begin(), rows.end());
    std::vector<TPartKey> parts;
    parts.reserve(rows.size());
    for (const size_t row : rows)
        parts.push_back(shownParts[row]);
    return parts;
}

// Rename needs a named location, as the row of parts without one has no name to change. Move needs
// selected parts, while Print takes the whole list whatever is selected.
void TStorageLocationsWindow::UpdateButtons()
{
    const std::optional<std::string> chosen = ChosenLocation();
    RenameBtn->setEnabled(chosen && !chosen->empty());
    MoveBtn->setEnabled(!PartList->selectedItems().isEmpty());
    PrintBtn->setEnabled(PartList->topLevelItemCount() > 0);
}

void TStorageLocationsWindow::Say(const QString& text)
{
    StatusLabel->setText(text);
    // The tooltip repeats the text for messages too long for the label's width.
    StatusLabel->setToolTip(text);
}

// Works on the current part, not on the selection, so one window opens even when several parts are
// selected.
void TStorageLocationsWindow::OpenCurrentPart()
{
    const QTreeWidgetItem* item = PartList->currentItem();
    if (!item)
        return;
    // Copied, because opening a window can bring on a Refresh that rebuilds shownParts, and the
    // message below still needs the part.
    const TPartKey part = shownParts[size_t(item->data(0, PartRole).toULongLong())];
    if (!OpenPartRecord(mdiArea(), part, openCategory))
        Say(tr("%1 is not in %2").arg(FromUtf8(ShownPart(part)), CategoryName(part.Category)));
}

// Asks for the new name only; RenameTo checks it, asks for confirmation and carries it out.
void TStorageLocationsWindow::RenameClick()
{
    const std::optional<std::string> chosen = ChosenLocation();
    if (!chosen || chosen->empty())
        return;
    QInputDialog box(this);
    box.setObjectName(QStringLiteral("RenameBox"));
    SetHelpTopic(&box, QStringLiteral("idLocations"));
    box.setWindowTitle(tr("Rename Location"));
    box.setLabelText(tr("New name of %1:").arg(FromUtf8(*chosen)));
    box.setTextValue(FromUtf8(*chosen));
    // QInputDialog gives no direct access to its line edit, so it is looked up among the children.
    // Were it not found, the dialog would still work, without the length limit and the accessible
    // name.
    if (auto* edit = box.findChild<QLineEdit*>()) {
        edit->setMaxLength(int(LocationLimit));
        edit->setAccessibleName(box.labelText());
    }
    if (box.exec() == QDialog::Accepted)
        RenameTo(ToUtf8(box.textValue()));
}

// Returns true only after the rename has gone through. Without a named location, or with an empty
// or unchanged name, it returns false without a message. The comparison is exact, so changing just
// the case of a letter counts as a new name.
bool TStorageLocationsWindow::RenameTo(const std::string& to)
{
    const std::optional<std::string> chosen = ChosenLocation();
    if (!chosen || chosen->empty() || to.empty() || to == *chosen)
        return false;
    TPartFacts& facts = PartFacts();
    // Counted beforehand for the question; the closing message uses the number that RenameLocation
    // returns.
    const size_t count = facts.PartsAt(*chosen).size();
    QString question = tr("Rename the location %1 to %2? Its %3 go with it.")
                           .arg(FromUtf8(*chosen), FromUtf8(to), PartCount(count));
    // Renaming to a name in use merges two locations, and renaming back would then take the parts
    // of both along. That is why the question says so beforehand.
    if (!facts.PartsAt(to).empty())
        question +=
            QLatin1Char(' ') +
            tr("%1 is in use already: the parts of both will be kept there.").arg(FromUtf8(to));
    QMessageBox box(QMessageBox::Question, tr("Rename Location"), question, QMessageBox::NoButton,
                    this);
    box.setObjectName(QStringLiteral("RenameQuestion"));
    QPushButton* yes = box.addButton(tr("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(tr("&No"), QMessageBox::NoRole);
    // No is both the default and the Escape button, so pressing Enter at once, pressing Esc or
    // closing the box all leave the location alone.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    if (box.clickedButton() != yes)
        return false;
    size_t moved = 0;
    try {
        moved = facts.RenameLocation(*chosen, to);
    } catch (const std::exception& error) {
        QMessageBox::warning(this, tr("Rename Location"),
                             tr("%1 could not be renamed: %2.")
                                 .arg(FromUtf8(*chosen), QString::fromLocal8Bit(error.what())));
        // Leaves before Refresh, so the lists stay as they were and the old location is still
        // chosen.
        return false;
    }
    // The order matters: Refresh brings the new name into the list, ShowLocation chooses it, and
    // Say comes last because both of the others may write to the status line themselves.
    Refresh();
    ShowLocation(to);
    Say(tr("Renamed %1 to %2: %3 moved.").arg(FromUtf8(*chosen), FromUtf8(to), PartCount(moved)));
    return true;
}

// Collects the target only; MoveTo reads the selection again once the dialog has been accepted.
void TStorageLocationsWindow::MoveClick()
{
    if (PartList->selectedItems().isEmpty())
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("MoveDlg"));
    dialog.setWindowTitle(tr("Move Parts"));
    SetHelpTopic(&dialog, QStringLiteral("idLocations"));
    auto* column = new QVBoxLayout(&dialog);
    auto* fields = new QGridLayout;
    auto* target = new TLocationComboBox(&dialog);
    target->setObjectName(QStringLiteral("TargetBox"));
    target->setMinimumWidth(220);
    // Starts blank. Accepting the dialog like this takes the location away from the chosen parts,
    // which the note below tells the user.
    target->setEditText(QString());
    AddFieldRow(fields, 0, tr("&To location:"), target);
    column->addLayout(fields);
    auto* note = new QLabel(tr("%1 chosen; an empty location takes their location away.")
                                .arg(PartCount(size_t(PartList->selectedItems().size()))),
                            &dialog);
    column->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    target->setFocus();
    if (dialog.exec() == QDialog::Accepted)
        MoveTo(ToUtf8(target->currentText()));
}

// An empty target is allowed here, unlike in RenameTo. There is no further question, so a caller
// that wants one has to ask before.
bool TStorageLocationsWindow::MoveTo(const std::string& to)
{
    // Taken before Refresh, which clears the part list and its selection.
    const std::vector<TPartKey> parts = SelectedParts();
    if (parts.empty())
        return false;
    size_t moved = 0;
    try {
        moved = PartFacts().MoveToLocation(parts, to);
    } catch (const std::exception& error) {
        QMessageBox::warning(
            this, tr("Move Parts"),
            tr("The parts could not be moved: %1.").arg(QString::fromLocal8Bit(error.what())));
        return false;
    }
    Refresh();
    // Follows the parts to their new place; an empty target leads to the row of parts without a
    // location.
    ShowLocation(to);
    // Uses the count returned by MoveToLocation, not the number of parts that were selected.
    Say(tr("Moved %1 to %2.")
            .arg(PartCount(moved), to.empty() ? tr(NoLocationText) : FromUtf8(to)));
    return true;
}

void TStorageLocationsWindow::PrintClick()
{
    if (PartList->topLevelItemCount() == 0)
        return;
    // The listing's printer where there is one, so that both print where the
    // user chose last.
    QPrinter* printer = Listing ? &Listing->Printer() : nullptr;
    if (!printer) {
        // Kept after the first print, so the next one from this window starts with the same
        // choices.
        if (!ownPrinter)
            ownPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = ownPrinter.get();
    }
    if (ChoosePrinter(*printer, this))
        PrintLocation(*printer, CurrentPrintFont());
}

// Prints the rows as the part list shows them, including "none" for a part not in stock. The text
// is written by the callback, which PrintPlainText is given together with the title and the font.
bool TStorageLocationsWindow::PrintLocation(QPrinter& printer, const QFont& font)
{
    const std::optional<std::string> chosen = ChosenLocation();
    const QString name = chosen && !chosen->empty() ? FromUtf8(*chosen) : tr(NoLocationText);
    const auto write = [&](TPlainTextPrinter& channel) {
        channel.WriteLine(tr("Storage location: %1").arg(name));
        channel.WriteLine();
        QString category;
        for (int i = 0; i < PartList->topLevelItemCount() && channel.Ok(); ++i) {
            const QTreeWidgetItem* item = PartList->topLevelItem(i);
            // A heading is printed when the category differs from that of the row before. Rows of
            // Resistors, Resistors, Diodes give two headings; a category whose rows were not next
            // to each other would get its heading again.
            if (item->text(CategoryColumn) != category) {
                // The first heading needs no blank line of its own, as one already follows the
                // title.
                if (!category.isEmpty())
                    channel.WriteLine();
                category = item->text(CategoryColumn);
                channel.WriteLine(category);
            }
            QString line = QStringLiteral("    ") + item->text(PartColumn) + QStringLiteral("\t") +
                           tr("Amount: %1").arg(item->text(AmountColumn));
            // The cell is empty when no minimum is set, and the line then ends with the amount.
            if (!item->text(MinimumColumn).isEmpty())
                line += QStringLiteral("\t") + tr("Minimum: %1").arg(item->text(MinimumColumn));
            channel.WriteLine(line);
        }
    };
    return PrintPlainText(printer, tr("Vexal Storage Location %1").arg(name), font, write, this,
                          tr("The location %1").arg(name));
}

// Makes either one label for the location itself or one for each part shown, in list order. Parts
// without a location get no labels, so the result is empty for that row and when nothing is
// chosen.
std::vector<TLabel> TStorageLocationsWindow::LocationLabels(bool perPart) const
{
    const std::optional<std::string> chosen = ChosenLocation();
    if (!chosen || chosen->empty())
        return {};
    const QString location = FromUtf8(*chosen);
    if (!perPart)
        return {{location, PartCount(shownParts.size()), QString(), LocationCodeText(*chosen)}};
    std::vector<TLabel> labels;
    for (const TPartKey& part : shownParts) {
        // The same text is printed on the label and put into its code, so the two agree.
        const std::string shown = ShownPart(part);
        labels.push_back({FromUtf8(shown), CategoryName(part.Category), location,
                          PartCodeText(part.Category, shown)});
    }
    return labels;
}

// Receives the events of both lists. Returning true ends the handling of a key here, so the list
// does not act on it a second time; whatever is not handled goes on to the base class.
bool TStorageLocationsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter on the number pad carries KeypadModifier, which is masked out so that both Enter
        // keys work alike. With Ctrl, Shift or Alt held, the key passes through.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (watched == PartList) {
                OpenCurrentPart();
                return true;
            }
            // Enter on a location moves on to its parts, so a second Enter opens the first one.
            // With no parts to go to, the key is left to the base class.
            if (watched == LocationList && PartList->topLevelItemCount() > 0) {
                PartList->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}
