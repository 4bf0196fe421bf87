// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/AddItemDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

#include "dialogs/MergeQuestion.h"
#include "help/Help.h"
#include "store/Messages.h"
#include "store/PartCheck.h"
#include "store/RecordList.h"
#include "store/Records.h"
#include "store/ValueCodec.h"
#include "tools/ColorWizard.h"
#include "widgets/Accessible.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogFrame.h"
#include "widgets/FieldRow.h"
#include "widgets/HelpRequest.h"
#include "widgets/Icons.h"
#include "widgets/SpinField.h"
#include "widgets/StoredText.h"
#include "widgets/TextLimits.h"
#include "widgets/WattageBoxes.h"
#include "widgets/WindowPlacement.h"

// Shows the modal form in which the user enters a new record, laid out from one table row per
// kind. Execute of a kind's class calls Run, which stays in the dialog's event loop until
// OKBtnClick accepts it or it is cancelled; the Gathered members carry the entry from the controls
// to Execute's out parameters. ExecuteAddDialog is the way in: it picks the instance by the list's
// kind, lets it fill the list's edit buffer and then leaves the last word to ConfirmAdd. The
// pointers below start null, and a null one counts as a cancelled add.
TTipo1AddDlg* Tipo1AddDlg = nullptr;
TTipo2AddDlg* Tipo2AddDlg = nullptr;
TTipo3AddDlg* Tipo3AddDlg = nullptr;
TTipo4AddDlg* Tipo4AddDlg = nullptr;
TTipo5AddDlg* Tipo5AddDlg = nullptr;
TTipo6AddDlg* Tipo6AddDlg = nullptr;

// What differs between the six dialogs beyond their kind's fields (Records.h).
enum class TAddWizard { None, ColorBands, Capacitors };

// Stays outside the unnamed namespace because the header declares it ahead as the return type of
// Layout().
struct TAddKind
{
    // A negative number means no fixed notation: OKBtnClick then reads the notation member
    // instead.
    int ValueNotation;       // kinds 2 and 4; kind 5 takes the window's
    TAddWizard WizardButton; // SpeedButton1 beside Edit1
    int VoltageInitial;      // kinds with a voltage
    // Null for a kind without wattage boxes. The "&" marks the Alt key, and WattageGroupName
    // strips the marks for use as plain text.
    const char* FlagsGroup;  // caption of the wattage group, kinds with a wattage
};

namespace {
// Indexed by kind - 1, so the order of the rows is the only link to a kind: kind 4 reads the
// fourth row, with notation 2, the capacitor button and a voltage of 0 at first.
constexpr std::array<TAddKind, 6> AddKinds = {{
    {0, TAddWizard::None, 0, nullptr},
    {0, TAddWizard::ColorBands, 0, " &Wattage "},
    {0, TAddWizard::None, 0, " &Wattage"},
    {2, TAddWizard::Capacitors, 0, nullptr},
    {-1, TAddWizard::None, 0, nullptr},
    {0, TAddWizard::None, 1, " &Power "},
}};

constexpr int AmountInitial = 1;

} // namespace

// Takes any number: one outside 1..6 is never used as an index, and like a kind whose row has no
// caption it gives the plain "Wattage".
QString WattageGroupName(uint8_t kind)
{
    const char* caption =
        kind >= 1 && kind <= AddKinds.size() ? AddKinds[kind - 1u].FlagsGroup : nullptr;
    return caption ? AccessibleCaption(QString::fromLatin1(caption)) : QStringLiteral("Wattage");
}

// Sets up the window alone; the control pointers stay null until BuildContents runs.
// CustomizeWindowHint drops the default title bar buttons, so only the hints listed here apply.
TAddItemDlg::TAddItemDlg(uint8_t k, QWidget* parent) : TLazyDialog(parent), kind(k)
{
    setWindowTitle(QStringLiteral("Add Item"));
    setModal(true);
    SetHelpTopic(this, QStringLiteral("idAddItem"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void TAddItemDlg::BuildContents()
{
    BuildControls();
}

// A kind outside 1..6 makes at() throw std::out_of_range instead of reading past the table; kind 0
// becomes index -1, which converts to a huge unsigned one.
const TAddKind& TAddItemDlg::Layout() const
{
    return AddKinds.at(kind - 1);
}

// Adds the rows from top to bottom, row counting only those the kind has, so no gaps appear. A
// control the kind lacks keeps its null pointer, which is how OKBtnClick later knows to skip it.
void TAddItemDlg::BuildControls()
{
    const TAddKind& k = Layout();
    const TKindInfo& info = KindInfo(kind);
    const bool value = info.KeyIsValue();
    const TDialogFrame frame = MakeDialogFrame(this);
    QVBoxLayout* outer = frame.Outer;
    QFrame* bevel = frame.Bevel;
    QGridLayout* fields = frame.Fields;
    int row = 0;
    QList<QWidget*> tabOrder;

    Edit1 = new QLineEdit(bevel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // A key that is a value is limited to the length of a part value, one that is a type name to
    // TypeLimit, the same limit OKBtnClick applies when it stores the text.
    if (value)
        LimitLineEdit(Edit1, PartValueChars, info.KeyTypedUpperCase,
                      static_cast<int>(PartValueChars));
    else
        LimitLineEdit(Edit1, TypeLimit, info.KeyTypedUpperCase, static_cast<int>(TypeLimit));
    Edit1->setMinimumWidth(value ? 120 : 200);
    const QString keyCaption = value ? QStringLiteral("&Value :") : QStringLiteral("&Type :");
    tabOrder << Edit1;
    // With a wizard button two widgets share column 1, so the label and the cell are placed
    // separately here; AddFieldRow places a single field.
    if (k.WizardButton != TAddWizard::None) {
        AddFieldLabel(fields, row, keyCaption, Edit1);
        const bool bands = k.WizardButton == TAddWizard::ColorBands;
        SpeedButton1 = new QToolButton(bevel);
        SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
        SpeedButton1->setIcon(
            IconByName(bands ? QStringLiteral("glyph-wizard") : QStringLiteral("glyph-capwizard")));
        SpeedButton1->setIconSize(QSize(18, 18));
        const QString hint =
            bands ? QStringLiteral("Color bands wizard") : QStringLiteral("Capacitors wizard");
        SpeedButton1->setStatusTip(hint);
        SpeedButton1->setAccessibleName(hint);
        if (bands)
            connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
        else
            SpeedButton1->setEnabled(false); // no capacitor wizard exists
        auto* valueRow = new QHBoxLayout;
        valueRow->setSpacing(4);
        valueRow->addWidget(Edit1);
        valueRow->addWidget(SpeedButton1);
        // The stretch takes up the spare width, which keeps the button right beside the edit
        // field.
        valueRow->addStretch(1);
        fields->addLayout(valueRow, row++, 1);
        tabOrder << SpeedButton1;
    } else {
        AddFieldRow(fields, row++, keyCaption, Edit1, value ? Qt::AlignLeft : Qt::Alignment{});
    }

    SpinEdit1 = NewAmountField(AmountInitial, bevel);
    AddFieldRow(fields, row++, QStringLiteral("&Amount :"), SpinEdit1, Qt::AlignLeft);
    tabOrder << SpinEdit1;

    if (info.Has(Field::Voltage)) {
        SpinEdit2 = NewVoltageField(k.VoltageInitial, bevel);
        // Alt+V is the value's where the key is a value.
        AddFieldRow(fields, row++,
                    value ? QStringLiteral("V&oltage (V):") : QStringLiteral("&Voltage (V):"),
                    SpinEdit2, Qt::AlignLeft);
        tabOrder << SpinEdit2;
    }
    if (info.Has(Field::Notes)) {
        Memo1 = new QPlainTextEdit(bevel);
        Memo1->setObjectName(QStringLiteral("Memo1"));
        // Without this Tab would type a tab character into the notes and the keyboard could not
        // move on to the next control.
        Memo1->setTabChangesFocus(true);
        Memo1->setFixedSize(260, 90);
        LimitMemo(Memo1, NotesLimit);
        AddFieldRow(fields, row++, QStringLiteral("&Notes :"), Memo1, Qt::Alignment{},
                    Qt::AlignTop);
        tabOrder << Memo1;
    }
    if (info.HasWattage()) {
        Wattage = new TWattageBoxes(QString::fromLatin1(k.FlagsGroup), bevel);
        Wattage->setObjectName(QStringLiteral("GroupBox1"));
        Wattage->Grid()->setHorizontalSpacing(16);
        // The boxes join the chain one by one, as the tab order links single widgets and not the
        // group around them.
        for (QCheckBox* box : Wattage->Boxes())
            tabOrder << box;
        fields->addWidget(Wattage, row++, 0, 1, 2);
    }

    const TDialogButtons buttons = MakeDialogButtons(this);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
    HelpBtn = buttons.HelpBtn;
    tabOrder << OKBtn << CancelBtn << HelpBtn;
    outer->addLayout(buttons.Row);

    // Links neighbours from first to last: each call puts the second widget right after the first,
    // so the pairs have to be taken in list order.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    // Help opens the topic on adding records, which covers every kind's fields.
    connect(HelpBtn, &QPushButton::clicked, this,
            [] { ShowHelpTopic(QStringLiteral("idAddItem")); });
}

// Centres the window at each showing, but puts the focus in Edit1 only at the first. Edit1 has to
// exist by then, so the contents must be built before the dialog is shown.
void TAddItemDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
    if (!shownBefore) {
        shownBefore = true;
        Edit1->setFocus();
    }
}

// Copies the controls into the Gathered members and closes the dialog. The value is checked before
// anything is stored, so a rejected entry leaves the members as they were.
void TAddItemDlg::OKBtnClick()
{
    const TAddKind& k = Layout();
    if (KindInfo(kind).KeyIsValue()) {
        // Kind 2 always reads the text in notation 0 and kind 4 in notation 2; kind 5 has -1 in
        // its row and so uses what its Execute put into notation.
        const int valueNotation = k.ValueNotation >= 0 ? k.ValueNotation : notation;
        const int16_t code = StrToValueCode(Edit1->text().toStdString(), valueNotation);
        // The conversion reports failure through ValueError and not through its result, so this
        // test has to come before the code is used.
        if (ValueError != TMessage::None) {
            // The dialog stays open with the text as typed.
            ShowErrorMessage(ValueError);
            return;
        }
        GatheredValue = code;
    } else {
        GatheredType = TextToStored(Edit1->text(), {}, TypeLimit);
    }
    // Amounts are held in 16 bits, so the range of the spin field has to stay within -32768..32767
    // for the cast to keep the number.
    GatheredAmount = static_cast<int16_t>(SpinEdit1->Number());
    if (SpinEdit2)
        GatheredVoltage = static_cast<int16_t>(SpinEdit2->Number());
    if (Memo1)
        GatheredNotes = MemoTextToStored(Memo1->toPlainText(), {}, NotesLimit);
    if (Wattage)
        GatheredWattage = Wattage->Flags();
    // Comes last: it ends the exec() in Run with Accepted, after which Execute reads the members.
    accept();
}

// The wizard's text replaces what was typed only when its Execute returns true. It is still
// converted and checked by OKBtnClick like typed text.
void TAddItemDlg::SpeedButton1Click()
{
    if (!ColorWizard)
        return;
    QString text;
    if (ColorWizard->Execute(text, 5))
        Edit1->setText(text);
}

bool TAddItemDlg::Run()
{
    return exec() == QDialog::Accepted;
}

// Needed because the instance is reused: after an OK with amount 5, a cancelled second use would
// otherwise hand back 5 again. The controls themselves are left alone.
void TAddItemDlg::ClearGathered()
{
    GatheredType.clear();
    GatheredNotes.clear();
    GatheredValue = 0;
    GatheredAmount = 0;
    GatheredVoltage = 0;
    GatheredWattage = 0;
}

TTipo1AddDlg::TTipo1AddDlg(QWidget* parent) : TAddItemDlg(1, parent)
{
    setObjectName(QStringLiteral("Tipo1AddDlg"));
}
TTipo2AddDlg::TTipo2AddDlg(QWidget* parent) : TAddItemDlg(2, parent)
{
    setObjectName(QStringLiteral("Tipo2AddDlg"));
}
TTipo3AddDlg::TTipo3AddDlg(QWidget* parent) : TAddItemDlg(3, parent)
{
    setObjectName(QStringLiteral("Tipo3AddDlg"));
}
TTipo4AddDlg::TTipo4AddDlg(QWidget* parent) : TAddItemDlg(4, parent)
{
    setObjectName(QStringLiteral("Tipo4AddDlg"));
}
TTipo5AddDlg::TTipo5AddDlg(QWidget* parent) : TAddItemDlg(5, parent)
{
    setObjectName(QStringLiteral("Tipo5AddDlg"));
}
TTipo6AddDlg::TTipo6AddDlg(QWidget* parent) : TAddItemDlg(6, parent)
{
    setObjectName(QStringLiteral("Tipo6AddDlg"));
}

// On Cancel every Execute hands back empty texts and zeros.
bool TTipo1AddDlg::Execute(std::string& type, int16_t& amount, std::string& notes)
{
    if (!Run())
        ClearGathered();
    type = GatheredType;
    amount = GatheredAmount;
    notes = GatheredNotes;
    // result() still holds the outcome of the exec() in Run, as nothing in between shows or closes
    // the dialog.
    return result() == QDialog::Accepted;
}

bool TTipo2AddDlg::Execute(int16_t& value, int16_t& amount, uint8_t& wattage)
{
    if (!Run())
        ClearGathered();
    value = GatheredValue;
    amount = GatheredAmount;
    wattage = GatheredWattage;
    return result() == QDialog::Accepted;
}

bool TTipo3AddDlg::Execute(std::string& type, int16_t& amount, uint8_t& wattage)
{
    if (!Run())
        ClearGathered();
    type = GatheredType;
    amount = GatheredAmount;
    wattage = GatheredWattage;
    return result() == QDialog::Accepted;
}

bool TTipo4AddDlg::Execute(int16_t& value, int16_t& amount, int16_t& voltage)
{
    if (!Run())
        ClearGathered();
    value = GatheredValue;
    amount = GatheredAmount;
    voltage = GatheredVoltage;
    return result() == QDialog::Accepted;
}

bool TTipo5AddDlg::Execute(int16_t& value, int16_t& amount, std::string& notes, int windowNotation)
{
    // Has to be set before Run, since OKBtnClick reads it while the dialog is still open.
    notation = windowNotation;
    if (!Run())
        ClearGathered();
    value = GatheredValue;
    amount = GatheredAmount;
    notes = GatheredNotes;
    return result() == QDialog::Accepted;
}

bool TTipo6AddDlg::Execute(std::string& type, int16_t& amount, int16_t& voltage, uint8_t& wattage)
{
    if (!Run())
        ClearGathered();
    type = GatheredType;
    amount = GatheredAmount;
    voltage = GatheredVoltage;
    wattage = GatheredWattage;
    return result() == QDialog::Accepted;
}

namespace {
// Writes just the buffer fields that the kind's Execute takes; the others keep what they held.
// After a cancel those fields are empty or zero, whereas a missing instance or an unknown kind
// leaves the buffer untouched.
bool ExecuteKindDialog(TRecordList& list, int notation)
{
    switch (list.Kind()) {
    case 1:
        return Tipo1AddDlg && Tipo1AddDlg->Execute(list.EditType, list.EditAmount, list.EditNotes);
    case 2:
        return Tipo2AddDlg &&
               Tipo2AddDlg->Execute(list.EditValue, list.EditAmount, list.EditWattage);
    case 3:
        return Tipo3AddDlg &&
               Tipo3AddDlg->Execute(list.EditType, list.EditAmount, list.EditWattage);
    case 4:
        return Tipo4AddDlg &&
               Tipo4AddDlg->Execute(list.EditValue, list.EditAmount, list.EditVoltage);
    case 5:
        return Tipo5AddDlg &&
               Tipo5AddDlg->Execute(list.EditValue, list.EditAmount, list.EditNotes, notation);
    case 6:
        return Tipo6AddDlg && Tipo6AddDlg->Execute(list.EditType, list.EditAmount, list.EditVoltage,
                                                   list.EditWattage);
    default:
        return false;
    }
}
} // namespace

// ConfirmAdd runs only after an OK, so a cancelled dialog asks nothing. By then the add dialog has
// closed, and activeWindow() is looked up at that moment to give the question its parent.
bool ExecuteAddDialog(TRecordList& list, int notation)
{
    // The entry is in the edit buffer; an add that would overwrite what a record
    // holds asks first.
    return ExecuteKindDialog(list, notation) &&
           ConfirmAdd(QApplication::activeWindow(), list, notation);
}
