// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/ImportPreviewDlg.h"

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
#include "widgets/WindowPlacement.h"

namespace {
// What a record that merges takes from the file besides its amount, in words:
// the fields the kind's merge replaces that the file has a column for.
QString MergeTakes(const TImportPreview& preview)
{
    const TKindInfo& info = KindInfo(Categories.at(preview.Category).Kind);
    const std::pair<Field, const char*> names[] = {{Field::Notes, "notes"},
                                                   {Field::Description, "description"},
                                                   {Field::Voltage, "voltage"},
                                                   {Field::Wattage, "power ratings"},
                                                   {Field::Filename, "file name"}};
    QStringList taken;
    for (const auto& [field, name] : names)
        if (info.MergeReplace.Has(field) && preview.Columns.Has(field))
            taken << QString::fromLatin1(name);
    QString text;
    if (taken.size() > 1)
        text = taken.mid(0, taken.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
               taken.constLast();
    else if (!taken.isEmpty())
        text = taken.constFirst();
    if (!info.MergeAddsAmount)
        return text.isEmpty()
                   ? QStringLiteral("A record that merges stays as it is.")
                   : QStringLiteral("A record that merges takes the file's %1.").arg(text);
    return text.isEmpty()
               ? QStringLiteral("A record that merges gets the file's amount added.")
               : QStringLiteral(
                     "A record that merges gets the file's amount added and takes its %1.")
                     .arg(text);
}
} // namespace

TImportPreviewDlg::TImportPreviewDlg(const TImportPreview& preview, bool intoWindow,
                                     QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportPreviewDlg"));
    const QString category = CategoryName(preview.Category);
    setWindowTitle(QStringLiteral("Import into %1").arg(category));
    setAccessibleName(windowTitle());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(8);
    lines = new QWidget(this);
    auto* lineLayout = new QVBoxLayout(lines);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    lineLayout->setSpacing(4);
    outer->addWidget(lines);

    AddLine(QStringLiteral("File: %1").arg(DisplayText(preview.Path, 400)), "FileLabel");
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

    auto* gridLabel = new QLabel(QStringLiteral("&Refused lines:"), this);
    gridLabel->setObjectName(QStringLiteral("Label1"));
    StringGrid1 = new QTableWidget(static_cast<int>(preview.Refused.size()), 3, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    gridLabel->setBuddy(StringGrid1);
    StringGrid1->setAccessibleName(AccessibleCaption(gridLabel->text()));
    StringGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("Line"), QStringLiteral("Column"), QStringLiteral("Reason")});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setTabKeyNavigation(false);
    StringGrid1->setWordWrap(false);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    int row = 0;
    for (const TCsvProblem& problem : preview.Refused) {
        auto* line = new QTableWidgetItem(QString::number(problem.Line));
        line->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        StringGrid1->setItem(row, 0, line);
        StringGrid1->setItem(row, 1, new QTableWidgetItem(DisplayText(problem.Column, 60)));
        auto* reason = new QTableWidgetItem(DisplayText(problem.Reason));
        reason->setToolTip(reason->text());
        StringGrid1->setItem(row, 2, reason);
        ++row;
    }
    StringGrid1->resizeColumnToContents(0);
    StringGrid1->setColumnWidth(1, std::max(StringGrid1->columnWidth(1), 90));
    StringGrid1->setMinimumSize(560, 160);
    if (preview.Refused.empty())
        StringGrid1->setEnabled(false);
    outer->addWidget(gridLabel);
    outer->addWidget(StringGrid1, 1);

    const TDialogButtons buttons = MakeDialogButtons(this);
    OKBtn = buttons.OKBtn;
    OKBtn->setText(QStringLiteral("&Import"));
    OKBtn->setAccessibleName(AccessibleCaption(OKBtn->text()));
    OKBtn->setEnabled(!preview.Rows.empty());
    CancelBtn = buttons.CancelBtn;
    HelpBtn = buttons.HelpBtn;
    if (preview.Rows.empty())
        CancelBtn->setDefault(true);
    outer->addLayout(buttons.Row);
    QWidget::setTabOrder(StringGrid1, OKBtn);
    QWidget::setTabOrder(OKBtn, CancelBtn);
    QWidget::setTabOrder(CancelBtn, HelpBtn);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(HelpBtn, &QPushButton::clicked, this, [] { ShowHelpContext(ImportHelpContext); });
    AddHelpKey(this, ImportHelpContext);
}

QLabel* TImportPreviewDlg::AddLine(const QString& text, const char* name)
{
    auto* label = new QLabel(text, lines);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAccessibleName(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lines->layout()->addWidget(label);
    return label;
}

void TImportPreviewDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
    if (OKBtn->isEnabled())
        OKBtn->setFocus();
    else
        CancelBtn->setFocus();
}
