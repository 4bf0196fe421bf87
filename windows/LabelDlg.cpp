// SPDX-License-Identifier: GPL-3.0-or-later

#include "windows/LabelDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "dialogs/PlainTextPrinter.h"
#include "help/Help.h"
#include "store/Categories.h"
#include "store/LabelCode.h"
#include "store/PartFacts.h"
#include "store/RecordList.h"
#include "store/Records.h"
#include "store/ValueCodec.h"
#include "widgets/Accessible.h"
#include "widgets/CategoryText.h"
#include "widgets/FieldRow.h"
#include "widgets/StoredText.h"
#include "widgets/WindowPlacement.h"
#include "windows/PartFactsFile.h"
#include "windows/RecordWindow.h"
#include "windows/StorageLocationsWindow.h"

namespace {
// The part's key as its category shows it, and the bytes its code holds.
struct TShownKey
{
    // Text for people, printed on the label.
    QString Shown;
    // Goes into PartCodeText, so it keeps the stored bytes of a text key and not their display
    // form.
    std::string Code;
};

// Splits on ValueKeyKind. A value key is formatted once with the category's notation, and that one
// string serves both as the shown text and as the code. A text key is converted for display only,
// while the code takes the bytes of KeyText as they are.
TShownKey KeyOf(const TRecord& record, uint8_t category)
{
    if (ValueKeyKind(record.Kind())) {
        const std::string shown = ValueCodeToStr(record.KeyValue(), CategoryNotation(category));
        return {QString::fromStdString(shown), shown};
    }
    return {StoredToText(record.KeyText()), std::string(record.KeyText())};
}

// What the part is, after its category: its ratings, or the first line of its
// notes or description.
QString DetailsOf(const TRecord& record)
{
    // The kind decides which fields are asked for, so no number or text is read from a record
    // whose kind lacks that field.
    const TKindInfo& info = KindInfo(record.Kind());
    QStringList details;
    // A kind with a voltage always gets an entry here, which means its description and notes are
    // never used below.
    if (info.Has(Field::Voltage))
        details << QStringLiteral("%1 V").arg(record.Number(Field::Voltage));
    if (info.HasWattage()) {
        // The wattage is a set of bits, one for each caption, and one part can carry several. With
        // flags 5 (bits 0 and 2) the captions at index 0 and 2 are added, in that order.
        const int flags = record.Number(Field::Wattage);
        for (size_t bit = 0; bit < WattageCaptions.size(); ++bit)
            if (flags & (1 << bit))
                details << QString::fromLatin1(WattageCaptions[bit]);
    }
    // The order matters: the description is tried first, and the notes only while nothing has been
    // added. A description whose first line is blank adds nothing, so the notes still get their
    // turn.
    for (const Field text : {Field::Description, Field::Notes}) {
        if (details.isEmpty() && info.Has(text)) {
            // Only the text before the first line break is kept, so that a long memo stays one
            // line on the label.
            const QString first =
                StoredToMemoText(record.Text(text)).section(QLatin1Char('\n'), 0, 0).trimmed();
            if (!first.isEmpty())
                details << first;
        }
    }
    return details.join(QStringLiteral(", "));
}
} // namespace

// Builds one label per record from three sources: the record itself for key and details, the
// category for the start of the line, and the part facts for the location. The result is empty
// when the list has no records or no current one.
std::vector<TLabel> RecordLabels(TRecordWindow& window, bool all)
{
    // The labels are read from the window's list, so the record being edited is stored there
    // first. In NewSchematicMode that step is left out.
    if (!window.NewSchematicMode())
        window.StoreRecord();
    const TRecordList& list = window.List();
    std::vector<TLabel> labels;
    // Both cases become one index range. For the current record first and last are the same; for
    // all records of a list of 3 they are 0 and 2.
    const int first = all ? 0 : list.CurrentIndex;
    const int last = all ? list.Count() - 1 : list.CurrentIndex;
    // The bounds also cover the empty cases: with a CurrentIndex of -1 the loop would start at 0
    // with last at -1, so it does not run.
    for (int i = std::max(0, first); i <= last && i < list.Count(); ++i) {
        const TRecord& record = list.Items(i);
        const TShownKey key = KeyOf(record, window.Category());
        QString line = CategoryName(window.Category());
        const QString details = DetailsOf(record);
        if (!details.isEmpty())
            line += QStringLiteral(", ") + details;
        // The facts are looked up by the part's key, not by its row in the list.
        const TFacts facts = PartFacts().Facts(PartKeyOfRecord(list, i));
        labels.push_back({key.Shown, line, QString::fromStdString(facts.Location),
                          PartCodeText(window.Category(), key.Code)});
    }
    return labels;
}

// Gives the choices in the order the dialog shows them, and the dialog checks the first. The
// result is empty for a null window, for one of another type, and for one with nothing to print.
std::vector<TLabelChoice> LabelChoicesOf(QMdiSubWindow* active)
{
    std::vector<TLabelChoice> choices;
    if (auto* window = qobject_cast<TRecordWindow*>(active)) {
        if (window->List().Count() == 0)
            return choices;
        // The choices stay in the dialog after it closes and can outlive the window. The QPointer
        // turns null when the window is destroyed, and the choice then yields no labels.
        QPointer<TRecordWindow> target = window;
        // The labels are not built here but each time the choice's function is called, so offering
        // all records of a big category costs only the caption.
        choices.push_back(
            {QStringLiteral("CurrentRecordButton"),
             QObject::tr("The c&urrent record of %1").arg(window->windowTitle()),
             [target] { return target ? RecordLabels(*target, false) : std::vector<TLabel>(); }});
        choices.push_back(
            {QStringLiteral("AllRecordsButton"),
             QObject::tr("&All %1 records of %2")
                 .arg(window->List().Count())
                 .arg(window->windowTitle()),
             [target] { return target ? RecordLabels(*target, true) : std::vector<TLabel>(); }});
    }
    if (auto* window = qobject_cast<TStorageLocationsWindow*>(active)) {
        // Without a chosen location, or with an empty one, there is no place to name on a label
        // and nothing is offered.
        const std::optional<std::string> location = window->ChosenLocation();
        if (!location || location->empty())
            return choices;
        const QString name = QString::fromStdString(*location);
        QPointer<TStorageLocationsWindow> target = window;
        choices.push_back({QStringLiteral("LocationButton"),
                           QObject::tr("The location %1 as &one label").arg(name), [target] {
                               return target ? target->LocationLabels(false)
                                             : std::vector<TLabel>();
                           }});
        choices.push_back(
            {QStringLiteral("LocationPartsButton"),
             QObject::tr("One label per pa&rt kept at %1 (%2)")
                 .arg(name)
                 .arg(window->ShownParts().size()),
             [target] { return target ? target->LocationLabels(true) : std::vector<TLabel>(); }});
    }
    return choices;
}

// The choices are not known yet at this point; Execute adds their buttons every time the dialog is
// shown.
TLabelDlg::TLabelDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LabelDlg"));
    setWindowTitle(tr("Print Labels"));
    setModal(true);
    setProperty("helpContext", LabelsHelpContext);
    BuildControls();
}

TLabelDlg::~TLabelDlg() = default;

void TLabelDlg::BuildControls()
{
    auto* column = new QVBoxLayout(this);
    // Ties the dialog to its size hint, so it grows and shrinks with the number of choices Execute
    // puts in the box.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* what = new QGroupBox(tr("What to print"), this);
    what->setObjectName(QStringLiteral("WhatBox"));
    what->setAccessibleName(what->title());
    choiceBox = what;
    // Left empty here; Execute reaches it through choiceBox->layout() to add the radio buttons.
    new QVBoxLayout(what);
    column->addWidget(what);

    auto* fields = new QGridLayout;
    LayoutBox = new QComboBox(this);
    LayoutBox->setObjectName(QStringLiteral("LayoutBox"));
    for (const TLabelLayout& layout : LabelLayouts())
        LayoutBox->addItem(tr(layout.Name));
    LayoutBox->setStatusTip(tr("The label sheet or roll in the printer"));
    AddFieldRow(fields, 0, tr("&Layout:"), LayoutBox);

    PositionBox = new QSpinBox(this);
    PositionBox->setObjectName(QStringLiteral("PositionBox"));
    PositionBox->setAccelerated(true);
    PositionBox->setStatusTip(tr("The first free label of the sheet, counted along the rows "
                                 "from the top left: a sheet used in part is used up"));
    PositionNote = new QLabel(this);
    PositionNote->setObjectName(QStringLiteral("PositionNote"));
    auto* positionRow = new QHBoxLayout;
    positionRow->addWidget(PositionBox);
    positionRow->addWidget(PositionNote, 1);
    AddFieldRow(fields, 1, tr("&First label position:"), PositionBox, positionRow);
    column->addLayout(fields);

    auto* buttons = new QDialogButtonBox(this);
    PreviewBtn = buttons->addButton(tr("Pre&view..."), QDialogButtonBox::ActionRole);
    PreviewBtn->setObjectName(QStringLiteral("PreviewBtn"));
    // The button box's accepted signal is not connected, so the AcceptRole alone does not close
    // the dialog. PrintClick does that after a successful print.
    PrintBtn = buttons->addButton(tr("&Print..."), QDialogButtonBox::AcceptRole);
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    PrintBtn->setDefault(true);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("CloseBtn"));
    QPushButton* help = buttons->addButton(tr("&Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("HelpBtn"));
    for (QPushButton* button : {PreviewBtn, PrintBtn, close, help})
        button->setAccessibleName(AccessibleCaption(button->text()));
    column->addWidget(buttons);

    connect(LayoutBox, &QComboBox::currentIndexChanged, this, &TLabelDlg::LayoutChanged);
    connect(PositionBox, &QSpinBox::valueChanged, this, &TLabelDlg::LayoutChanged);
    connect(PreviewBtn, &QPushButton::clicked, this, &TLabelDlg::PreviewClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TLabelDlg::PrintClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpContext(LabelsHelpContext); });
    // The layouts were added before the signals were connected, so the range and the note are set
    // once by hand.
    LayoutChanged();
}

// Runs for a change of the layout and of the position, as the note depends on both.
void TLabelDlg::LayoutChanged()
{
    const TLabelLayout& layout = ChosenLayout();
    const int perSheet = LabelsPerSheet(layout);
    // Narrowing the range pulls a position that is too high down to the last label of the sheet.
    // The value must therefore be read after this line.
    PositionBox->setRange(1, perSheet);
    PositionBox->setEnabled(perSheet > 1);
    // Positions count from 1 along the rows, the arithmetic from 0. With 3 columns, position 8
    // gives at = 7: row 7 / 3 + 1 = 3, column 7 % 3 + 1 = 2.
    const int at = PositionBox->value() - 1;
    const QString note =
        perSheet > 1
            ? tr("row %1, column %2").arg(at / layout.Columns + 1).arg(at % layout.Columns + 1)
            : tr("every label on its own");
    PositionNote->setText(note);
    PositionBox->setAccessibleDescription(note);
}

void TLabelDlg::Execute(std::vector<TLabelChoice> offered)
{
    // Returns before the stored choices and buttons are touched.
    if (offered.empty()) {
        QMessageBox::information(
            parentWidget(), windowTitle(),
            tr("Labels are printed from a category window with records or from the Storage "
               "Locations window. Open one of them first."));
        return;
    }
    choices = std::move(offered);
    // Deleting a button also takes it out of the box and its layout, so only the new choices are
    // left.
    for (QRadioButton* button : choiceButtons)
        delete button;
    choiceButtons.clear();
    // Buttons and choices are kept in the same order, since ChosenLabels pairs them by index.
    for (const TLabelChoice& choice : choices) {
        auto* button = new QRadioButton(choice.Caption, choiceBox);
        button->setObjectName(choice.Name);
        button->setAccessibleName(AccessibleCaption(choice.Caption));
        choiceBox->layout()->addWidget(button);
        choiceButtons.push_back(button);
    }
    // There is at least one button here, because an empty offer has returned above.
    choiceButtons.front()->setChecked(true);
    choiceButtons.front()->setFocus();
    CentreOnScreen(this);
    exec();
}

// Calls the checked choice's function, so every call builds the labels afresh from the window.
// Before the first Execute there are no buttons and the result is empty.
std::vector<TLabel> TLabelDlg::ChosenLabels() const
{
    for (size_t i = 0; i < choiceButtons.size(); ++i)
        if (choiceButtons[i]->isChecked())
            return choices[i].Labels();
    return {};
}

const TLabelLayout& TLabelDlg::ChosenLayout() const
{
    // A combo box without a selection has index -1, which is taken as the first layout.
    return LabelLayouts()[size_t(std::max(0, LayoutBox->currentIndex()))];
}

int TLabelDlg::FirstPosition() const
{
    return PositionBox->value();
}

bool TLabelDlg::PrintTo(QPrinter& target)
{
    const std::vector<TLabel> labels = ChosenLabels();
    const TLabelLayout& layout = ChosenLayout();
    target.setDocName(windowTitle());
    // Two checks: the painting can report failure itself, or the printer can be in its error state
    // afterwards. In both cases the first position stays where it was.
    if (!PaintLabels(target, layout, FirstPosition(), labels) ||
        target.printerState() == QPrinter::Error) {
        QMessageBox::warning(this, windowTitle(),
                             tr("The labels could not be printed on %1.")
                                 .arg(target.outputFileName().isEmpty() ? target.printerName()
                                                                        : target.outputFileName()));
        return false;
    }
    // The next run starts on the first label this one left free.
    const int next = FirstPosition() - 1 + int(labels.size());
    // Wraps around at the end of a sheet. With 10 labels per sheet, 7 labels from position 5 give
    // next = 4 + 7 = 11, and 11 % 10 + 1 = 2: the last label took position 1 of the second sheet.
    PositionBox->setValue(next % LabelsPerSheet(layout) + 1);
    return true;
}

void TLabelDlg::PreviewClick()
{
    // Made once and then shared by preview and printing for as long as the dialog lives.
    if (!printer)
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Repeated on every use, as the layout may have changed since the last one.
    SetUpLabelPrinter(*printer, ChosenLayout());
    QPrintPreviewDialog preview(printer.get(), this);
    preview.setObjectName(QStringLiteral("LabelPreview"));
    preview.setWindowTitle(tr("Print Labels: Preview"));
    // Collected once for the whole preview: paintRequested can come several times, and each
    // repaint then shows the same labels.
    const std::vector<TLabel> labels = ChosenLabels();
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&](QPrinter* shown) { PaintLabels(*shown, ChosenLayout(), FirstPosition(), labels); });
    preview.exec();
}

void TLabelDlg::PrintClick()
{
    if (!printer)
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    SetUpLabelPrinter(*printer, ChosenLayout());
    // When ChoosePrinter returns false or the printing fails, the dialog stays open with its
    // choices, ready for another try.
    if (ChoosePrinter(*printer, this) && PrintTo(*printer))
        accept();
}
