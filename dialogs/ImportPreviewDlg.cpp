// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/ImportPreviewDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dialogs/CsvDialogSupport.h"
#include "help/Help.h"
#include "store/Categories.h"
#include "store/RecordCsv.h"
#include "store/Records.h"
#include "widgets/Accessible.h"
#include "widgets/CategoryText.h"
#include "widgets/DialogButtons.h"
#include "widgets/StoredText.h"
#include "widgets/WindowPlacement.h"

namespace {
// The narrowest the grids get, and so the dialog's lines.
constexpr int GridMinimumWidth = 560;

// What a record that merges takes from the file besides its amount, in words:
// the fields the kind's merge replaces that the file has a column for.
QString MergeTakes(const TImportPreview& preview)
{
    // The kind of the category decides which fields a merge may replace, and whether amounts are
    // added at all.
    const TKindInfo& info = KindInfo(Categories.at(preview.Category).Kind);
    const std::pair<Field, const char*> names[] = {{Field::Notes, "notes"},
                                                   {Field::Description, "description"},
                                                   {Field::Voltage, "voltage"},
                                                   {Field::Wattage, "power ratings"},
                                                   {Field::Filename, "file name"}};
    const std::pair<Fact, const char*> facts[] = {
        {Fact::Location, "location"}, {Fact::Minimum, "minimum"}, {Fact::Datasheet, "datasheet"}};
    QStringList taken;
    // A field is named only when the kind replaces it and the file has its column. The facts below
    // need just the column, as no kind restricts them.
    for (const auto& [field, name] : names)
        if (info.MergeReplace.Has(field) && preview.Columns.Has(field))
            taken << QString::fromLatin1(name);
    for (const auto& [fact, name] : facts)
        if (preview.Columns.Has(fact))
            taken << QString::fromLatin1(name);
    QString text;
    // Joins the names as a sentence would: notes, voltage and location become "notes, voltage and
    // location", two names get only the "and", and a single name stands alone.
    if (taken.size() > 1)
        text = taken.mid(0, taken.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
               taken.constLast();
    else if (!taken.isEmpty())
        text = taken.constFirst();
    // Kinds that add no amount need their own wording, since the other two sentences both promise
    // an added amount.
    if (!info.MergeAddsAmount)
        return text.isEmpty()
                   ? QStringLiteral("A record that merges stays as it is.")
                   : QStringLiteral("A record that merges takes the file's %1.").arg(text);
    return text.isEmpty()
               ? QStringLiteral("A record that merges gets the file's amount added.")
               : QStringLiteral("A record that merges gets the file's amount added and takes "
                                "its %1; a blank cell keeps what the record holds.")
                     .arg(text);
}

// A read-only grid of `columns`, rows selected whole, for the keyboard and a
// screen reader named by `label`, its buddy.
QTableWidget* NewGrid(QWidget* parent, const char* name, QLabel* label, const QStringList& columns)
{
    // Starts without rows; the caller sets the row count before it fills in items.
    auto* grid = new QTableWidget(0, int(columns.size()), parent);
    grid->setObjectName(QString::fromLatin1(name));
    // The label's accelerator moves the focus to its buddy, so the grid can be reached by the
    // letter marked in the label.
    label->setBuddy(grid);
    grid->setAccessibleName(AccessibleCaption(label->text()));
    grid->setHorizontalHeaderLabels(columns);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab then leaves the grid for the next control instead of walking through its cells; the
    // arrow keys still move inside it.
    grid->setTabKeyNavigation(false);
    grid->setWordWrap(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    grid->setMinimumSize(GridMinimumWidth, 120);
    return grid;
}

QTableWidgetItem* LineItem(int64_t line)
{
    auto* item = new QTableWidgetItem(QString::number(line));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// A field's text as the grid shows it: on one line, "(empty)" for nothing, the
// whole text as the tooltip.
QTableWidgetItem* ValueItem(const std::string& stored)
{
    // The text is kept unchanged for the tooltip and a copy is flattened for the cell: two lines
    // "a" and "b" show as "a b". An empty value gets no tooltip, so "(empty)" appears only in the
    // cell.
    const QString text = StoredToMemoText(stored);
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    auto* item = new QTableWidgetItem(text.isEmpty() ? QStringLiteral("(empty)") : line);
    item->setToolTip(text);
    return item;
}

// "&Notes": the column's name with the first of its letters that no other
// control of the dialog uses, marked as its accelerator.
QString WithFreeLetter(const QString& name, QString& used)
{
    // Compares in upper case and adds the letter it takes to used, so the next call sees it. With
    // CRIH used, "Notes" gives "&Notes" and used becomes CRIHN, while "Rich" finds all its letters
    // taken and comes back without an accelerator.
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar letter = name[i].toUpper();
        if (name[i].isLetter() && !used.contains(letter)) {
            used += letter;
            return name.left(i) + QLatin1Char('&') + name.mid(i);
        }
    }
    return name;
}
} // namespace

// Builds the dialog from top to bottom: summary lines, the merge section when something merges,
// the refused lines and the buttons. Inside this body the name preview means the parameter;
// ShowReplacements reads the member, which the initializer list has set before the first call.
TImportPreviewDlg::TImportPreviewDlg(const TImportPreview& preview, bool intoWindow,
                                     QWidget* parent)
    : QDialog(parent), preview(preview)
{
    setObjectName(QStringLiteral("ImportPreviewDlg"));
    const QString category = CategoryName(preview.Category);
    setWindowTitle(QStringLiteral("Import into %1").arg(category));
    setAccessibleName(windowTitle());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(8);
    // The summary lines get a widget of their own, which must exist before the first AddLine.
    // showEvent later finds the labels as its children.
    lines = new QWidget(this);
    auto* lineLayout = new QVBoxLayout(lines);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    lineLayout->setSpacing(4);
    outer->addWidget(lines);

    AddLine(QStringLiteral("File: %1").arg(DisplayText(preview.Path, 400)), "FileLabel");
    // A string_view need not end in a null character, so its length is passed along when the text
    // is made.
    const std::string_view dataFile = Categories.at(preview.Category).DataFile;
    AddLine(intoWindow ? QStringLiteral("Into: %1, as its open window holds it").arg(category)
                       : QStringLiteral("Into: %1, its data file %2")
                             .arg(category,
                                  QString::fromLatin1(dataFile.data(), qsizetype(dataFile.size()))),
            "TargetLabel");
    AddLine(QStringLiteral("New records: %1").arg(preview.NewRecords), "NewLabel");
    AddLine(QStringLiteral("Records that merge (amount added): %1").arg(preview.Merges),
            "MergeLabel");
    AddLine(QStringLiteral("Refused lines: %1").arg(preview.Refused.size()), "RefusedLabel");
    // A comma is the usual case and gets no line. What is neither comma nor semicolon is described
    // as tabs.
    if (preview.Separator != ',')
        AddLine(preview.Separator == ';' ? QStringLiteral("Fields separated by semicolons")
                                         : QStringLiteral("Fields separated by tabs"),
                "SeparatorLabel");
    if (preview.Merges > 0)
        AddLine(MergeTakes(preview), "MergeNote");
    if (!preview.IgnoredColumns.empty()) {
        QStringList names;
        for (const std::string& name : preview.IgnoredColumns)
            names << DisplayText(name, 60);
        AddLine(QStringLiteral("Columns not used: %1").arg(names.join(QStringLiteral(", "))),
                "IgnoredLabel");
    }
    if (preview.PassesRecordLimit)
        AddLine(QStringLiteral("After the import %1 holds more than %2 records.")
                    .arg(category)
                    .arg(RecordLimit),
                "LimitLabel");
    if (preview.Rows.empty())
        AddLine(QStringLiteral("The file holds no record that can be imported."), "NothingLabel");

    // The letters of the controls below and of the buttons, which the clear
    // boxes' captions must leave alone.
    QString used = QStringLiteral("CRIH");
    // Without merges this whole section is left out: clearBoxes stays empty and StringGrid2 is not
    // built, which the tab order below allows for.
    if (preview.Merges > 0) {
        // Left empty here, because the count depends on the check boxes; ShowReplacements fills it
        // in.
        replaceLine = AddLine(QString(), "ReplaceLabel");
        const TImportColumns clearable = ClearableImportColumns(preview);
        auto* group = new QGroupBox(
            QStringLiteral("A blank cell in these columns empties what the part holds there:"),
            this);
        group->setObjectName(QStringLiteral("ClearGroup"));
        group->setAccessibleName(group->title());
        auto* row = new QHBoxLayout(group);
        const uint8_t kind = Categories.at(preview.Category).Kind;
        // Each entry pairs a set of exactly one column with its heading, so that fields and facts
        // can share the loop that makes the boxes. Fields come first, then facts.
        std::vector<std::pair<TImportColumns, std::string>> columns;
        for (const Field field : AllFields)
            if (clearable.Has(field))
                columns.emplace_back(FieldSet{field}, RecordCsvColumnName(kind, field));
        for (const Fact fact : AllFacts) {
            if (!clearable.Has(fact))
                continue;
            TImportColumns one;
            one.Add(fact);
            columns.emplace_back(one, RecordCsvColumnName(fact));
        }
        for (const auto& [column, columnName] : columns) {
            const QString name = QString::fromStdString(columnName);
            auto* box = new QCheckBox(WithFreeLetter(name, used), group);
            // Only the first word of the heading goes into the object name, so a heading "Power
            // ratings" would give ClearPower.
            box->setObjectName(QStringLiteral("Clear") + name.section(QLatin1Char(' '), 0, 0));
            box->setAccessibleName(AccessibleCaption(box->text()));
            box->setAccessibleDescription(
                QStringLiteral("A blank %1 cell empties the record's field instead of keeping it")
                    .arg(name));
            row->addWidget(box);
            // The box is kept together with its column set, which is how ClearedColumns later gets
            // from a ticked box to the column it stands for.
            clearBoxes.append({column, box});
            connect(box, &QCheckBox::toggled, this, [this] { ShowReplacements(); });
        }
        row->addStretch(1);
        // With nothing to clear, a bare frame with a title would remain, so the group is hidden.
        if (clearBoxes.isEmpty())
            group->hide();
        outer->addWidget(group);

        auto* replaceLabel = new QLabel(QStringLiteral("Fields a merge &changes:"), this);
        replaceLabel->setObjectName(QStringLiteral("Label2"));
        StringGrid2 =
            NewGrid(this, "StringGrid2", replaceLabel,
                    {QStringLiteral("Line"), QStringLiteral("Part"), QStringLiteral("Column"),
                     QStringLiteral("Now"), QStringLiteral("New")});
        outer->addWidget(replaceLabel);
        outer->addWidget(StringGrid2, 1);
        // Fills the grid for the starting state, since no box has been toggled yet. It has to come
        // after replaceLine, clearBoxes and StringGrid2 are set, as it uses all three.
        ShowReplacements();
    }

    auto* gridLabel = new QLabel(QStringLiteral("&Refused lines:"), this);
    gridLabel->setObjectName(QStringLiteral("Label1"));
    StringGrid1 =
        NewGrid(this, "StringGrid1", gridLabel,
                {QStringLiteral("Line"), QStringLiteral("Column"), QStringLiteral("Reason")});
    // The rows must exist before setItem can place anything in them. The grid owns the items from
    // then on.
    StringGrid1->setRowCount(static_cast<int>(preview.Refused.size()));
    int row = 0;
    for (const TCsvProblem& problem : preview.Refused) {
        StringGrid1->setItem(row, 0, LineItem(problem.Line));
        StringGrid1->setItem(row, 1, new QTableWidgetItem(DisplayText(problem.Column, 60)));
        auto* reason = new QTableWidgetItem(DisplayText(problem.Reason));
        reason->setToolTip(reason->text());
        StringGrid1->setItem(row, 2, reason);
        ++row;
    }
    StringGrid1->resizeColumnToContents(0);
    // Widens the column to at least 90 pixels but never narrows it; the last column takes the
    // remaining width.
    StringGrid1->setColumnWidth(1, std::max(StringGrid1->columnWidth(1), 90));
    // A disabled grid is passed over by the Tab key, so an empty list does not hold up keyboard
    // users.
    if (preview.Refused.empty())
        StringGrid1->setEnabled(false);
    outer->addWidget(gridLabel);
    outer->addWidget(StringGrid1, 1);

    const TDialogButtons buttons = MakeDialogButtons(this);
    OKBtn = buttons.OKBtn;
    OKBtn->setText(QStringLiteral("&Import"));
    OKBtn->setAccessibleName(AccessibleCaption(OKBtn->text()));
    // With no row to import, the only way on is Cancel, which becomes the default button below so
    // that Enter closes the dialog.
    OKBtn->setEnabled(!preview.Rows.empty());
    CancelBtn = buttons.CancelBtn;
    HelpBtn = buttons.HelpBtn;
    if (preview.Rows.empty())
        CancelBtn->setDefault(true);
    outer->addLayout(buttons.Row);
    QWidget* previous = nullptr;
    // Links each widget to the one before it and remembers it for the next call; the first call
    // only remembers. This lets optional controls drop out: without merges the chain is
    // StringGrid1, OKBtn, CancelBtn, HelpBtn.
    const auto next = [&previous](QWidget* w) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    };
    for (const auto& [column, box] : clearBoxes)
        next(box);
    if (StringGrid2)
        next(StringGrid2);
    next(StringGrid1);
    next(OKBtn);
    next(CancelBtn);
    next(HelpBtn);

    // Accepting only closes the dialog. The caller then reads ClearedColumns and makes the import
    // itself.
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(HelpBtn, &QPushButton::clicked, this, [] { ShowHelpContext(ImportHelpContext); });
    AddHelpKey(this, ImportHelpContext);
}

// Unites the column sets of the ticked boxes, going through the known fields and facts one by one.
// Both the replacements grid and the import itself use this result, so the grid shows what the
// same ticks will do. With no box ticked the set is empty.
TImportColumns TImportPreviewDlg::ClearedColumns() const
{
    TImportColumns cleared;
    for (const auto& [column, box] : clearBoxes) {
        if (!box->isChecked())
            continue;
        for (const Field field : AllFields)
            if (column.Has(field))
                cleared.Add(field);
        for (const Fact fact : AllFacts)
            if (column.Has(fact))
                cleared.Add(fact);
    }
    return cleared;
}

// Computes the whole list again from the preview on each toggle, because ticking a column can add
// replacements by blank cells. The caption, its accessible name and the grid are all set from the
// one result, so they agree.
void TImportPreviewDlg::ShowReplacements()
{
    const std::vector<TImportReplacement> replacements =
        ImportReplacements(preview, ClearedColumns());
    const QString count = QStringLiteral("Fields a merge replaces: %1").arg(replacements.size());
    replaceLine->setText(count);
    replaceLine->setAccessibleName(count);
    // Setting the count first drops surplus rows when the list gets shorter and makes room when it
    // grows. In rows that remain, setItem replaces the old items.
    StringGrid2->setRowCount(static_cast<int>(replacements.size()));
    int row = 0;
    for (const TImportReplacement& r : replacements) {
        StringGrid2->setItem(row, 0, LineItem(r.Line));
        StringGrid2->setItem(row, 1, new QTableWidgetItem(StoredToText(r.Key)));
        StringGrid2->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(r.Column)));
        StringGrid2->setItem(row, 3, ValueItem(r.Old));
        StringGrid2->setItem(row, 4, ValueItem(r.New));
        ++row;
    }
    StringGrid2->resizeColumnsToContents();
    // The sizes just set would leave the last column short of the grid's edge.
    StringGrid2->horizontalHeader()->setStretchLastSection(false);
    // Turning the stretch off and on again makes the header work out the last column's width anew.
    StringGrid2->horizontalHeader()->setStretchLastSection(true);
    StringGrid2->setEnabled(!replacements.empty());
}

// Adds one label at the end of the summary and returns it, so that a caller can change its text
// later, as replaceLine does. The wrapping is decided from the text given here and is not looked
// at again.
QLabel* TImportPreviewDlg::AddLine(const QString& text, const char* name)
{
    auto* label = new QLabel(text, lines);
    label->setObjectName(QString::fromLatin1(name));
    // Without this a label guesses the format, and a path or heading from the file that looks like
    // markup would be shown as rich text.
    label->setTextFormat(Qt::PlainText);
    // Only a line wider than the dialog can be wraps: laying out a wrapped label
    // costs more than the rest of the dialog.
    const bool wraps = label->fontMetrics().horizontalAdvance(text) > GridMinimumWidth;
    label->setWordWrap(wraps);
    label->setAccessibleName(text);
    // A selectable label lays its text out as a document for every size a layout
    // asks of it, and the first layout asks many; a line on one line measures
    // the same either way, so it becomes selectable once shown (showEvent).
    if (wraps)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lines->layout()->addWidget(label);
    return label;
}

void TImportPreviewDlg::showEvent(QShowEvent* event)
{
    // The base class handles the event first, and only then do the single-line labels become
    // selectable. Wrapped ones already are, and setting the same flags again changes nothing.
    QDialog::showEvent(event);
    for (QLabel* label : lines->findChildren<QLabel*>())
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    CentreOnScreen(this);
    // Puts the focus on the button that can act, instead of the first control in the tab order. A
    // disabled Import button could not take it, so Cancel does.
    if (OKBtn->isEnabled())
        OKBtn->setFocus();
    else
        CancelBtn->setFocus();
}
