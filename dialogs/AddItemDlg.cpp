#include "dialogs/AddItemDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

#include "dialogs/MergeQuestion.h"
#include "help/Help.h"
#include "store/Messages.h"
#include "store/RecordList.h"
#include "store/Records.h"
#include "store/ValueCodec.h"
#include "tools/ColorWizard.h"
#include "widgets/Accessible.h"
#include "widgets/DialogButtons.h"
#include "widgets/HelpRequest.h"
#include "widgets/Icons.h"
#include "widgets/SpinField.h"
#include "widgets/StoredText.h"
#include "widgets/TextLimits.h"
#include "widgets/WindowPlacement.h"

TTipo1AddDlg* Tipo1AddDlg = nullptr;
TTipo2AddDlg* Tipo2AddDlg = nullptr;
TTipo3AddDlg* Tipo3AddDlg = nullptr;
TTipo4AddDlg* Tipo4AddDlg = nullptr;
TTipo5AddDlg* Tipo5AddDlg = nullptr;
TTipo6AddDlg* Tipo6AddDlg = nullptr;

// What differs between the six dialogs.
enum class TAddWizard { None, ColorBands, Capacitors };

struct TAddKind
{
    bool Value;              // Edit1 holds a value text (else a type text)
    bool UpperCase;          // Edit1 folds letters to upper case
    int ValueNotation;       // kinds 2 and 4; kind 5 takes the window's
    TAddWizard WizardButton; // SpeedButton1 beside Edit1
    bool Notes;              // Memo1
    bool Voltage;            // SpinEdit2
    int VoltageInitial;
    const char* FlagsGroup; // caption of the check-box group, or nullptr
};

namespace {
constexpr std::array<TAddKind, 6> AddKinds = {{
    {false, true, 0, TAddWizard::None, true, false, 0, nullptr},
    {true, true, 0, TAddWizard::ColorBands, false, false, 0, " &Wattage "},
    {false, true, 0, TAddWizard::None, false, false, 0, " &Wattage"},
    {true, false, 2, TAddWizard::Capacitors, false, true, 0, nullptr},
    {true, false, -1, TAddWizard::None, true, false, 0, nullptr},
    {false, true, 0, TAddWizard::None, false, true, 1, " &Power "},
}};

constexpr int AmountInitial = 1;

} // namespace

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

const TAddKind& TAddItemDlg::Layout() const
{
    return AddKinds.at(kind - 1);
}

void TAddItemDlg::BuildControls()
{
    const TAddKind& k = Layout();
    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(10);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* fields = new QGridLayout(bevel);
    fields->setContentsMargins(12, 12, 12, 12);
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(8);
    int row = 0;
    QList<QWidget*> tabOrder;

    auto addLabel = [&](const QString& caption, QWidget* buddy, Qt::Alignment align = {}) {
        auto* label = new QLabel(caption, bevel);
        label->setBuddy(buddy);
        buddy->setAccessibleName(AccessibleCaption(caption));
        fields->addWidget(label, row, 0, align | Qt::AlignLeft);
    };

    Edit1 = new QLineEdit(bevel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    if (k.Value)
        LimitLineEdit(Edit1, ValueChars, k.UpperCase, ValueChars);
    else
        LimitLineEdit(Edit1, TypeLimit, k.UpperCase, static_cast<int>(TypeLimit));
    Edit1->setMinimumWidth(k.Value ? 120 : 200);
    addLabel(k.Value ? QStringLiteral("&Value :") : QStringLiteral("&Type :"), Edit1);
    tabOrder << Edit1;
    if (k.WizardButton != TAddWizard::None) {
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
        valueRow->addStretch(1);
        fields->addLayout(valueRow, row++, 1);
        tabOrder << SpeedButton1;
    } else {
        fields->addWidget(Edit1, row++, 1, k.Value ? Qt::AlignLeft : Qt::Alignment{});
    }

    SpinEdit1 = NewAmountField(AmountInitial, bevel);
    addLabel(QStringLiteral("&Amount :"), SpinEdit1);
    fields->addWidget(SpinEdit1, row++, 1, Qt::AlignLeft);
    tabOrder << SpinEdit1;

    if (k.Voltage) {
        SpinEdit2 = NewVoltageField(k.VoltageInitial, bevel);
        addLabel(QStringLiteral("&Voltage (V):"), SpinEdit2);
        fields->addWidget(SpinEdit2, row++, 1, Qt::AlignLeft);
        tabOrder << SpinEdit2;
    }
    if (k.Notes) {
        Memo1 = new QPlainTextEdit(bevel);
        Memo1->setObjectName(QStringLiteral("Memo1"));
        Memo1->setTabChangesFocus(true);
        Memo1->setFixedSize(260, 90);
        LimitMemo(Memo1, NotesLimit);
        addLabel(QStringLiteral("&Notes :"), Memo1, Qt::AlignTop);
        fields->addWidget(Memo1, row++, 1);
        tabOrder << Memo1;
    }
    if (k.FlagsGroup) {
        auto* group = new QGroupBox(QString::fromLatin1(k.FlagsGroup), bevel);
        group->setObjectName(QStringLiteral("GroupBox1"));
        group->setAccessibleName(AccessibleCaption(QString::fromLatin1(k.FlagsGroup)));
        auto* grid = new QGridLayout(group);
        grid->setHorizontalSpacing(16);
        grid->setVerticalSpacing(2);
        for (int i = 0; i < 8; ++i) {
            CheckBox[i] = new QCheckBox(QString::fromLatin1(WattageCaptions[i]), group);
            CheckBox[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
            CheckBox[i]->setAccessibleName(QString::fromLatin1(WattageCaptions[i]));
            grid->addWidget(CheckBox[i], i % 3, i / 3);
            tabOrder << CheckBox[i];
        }
        fields->addWidget(group, row++, 0, 1, 2);
    }
    outer->addWidget(bevel);

    const TDialogButtons buttons = MakeDialogButtons(this);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
    HelpBtn = buttons.HelpBtn;
    tabOrder << OKBtn << CancelBtn << HelpBtn;
    outer->addLayout(buttons.Row);

    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    // Help opens the topic on adding records, which covers every kind's fields.
    connect(HelpBtn, &QPushButton::clicked, this,
            [] { ShowHelpTopic(QStringLiteral("idAddItem")); });
}

void TAddItemDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
    if (!shownBefore) {
        shownBefore = true;
        Edit1->setFocus();
    }
}

void TAddItemDlg::OKBtnClick()
{
    const TAddKind& k = Layout();
    if (k.Value) {
        const int valueNotation = k.ValueNotation >= 0 ? k.ValueNotation : notation;
        const int16_t code = StrToValueCode(Edit1->text().toStdString(), valueNotation);
        if (ValueError != 0) {
            // The dialog stays open with the text as typed.
            ShowErrorMessage(static_cast<uint8_t>(ValueError));
            return;
        }
        GatheredValue = code;
    } else {
        GatheredType = TextToStored(Edit1->text(), {}, TypeLimit);
    }
    GatheredAmount = static_cast<int16_t>(SpinEdit1->Number());
    if (SpinEdit2)
        GatheredVoltage = static_cast<int16_t>(SpinEdit2->Number());
    if (Memo1)
        GatheredNotes = MemoTextToStored(Memo1->toPlainText(), {}, NotesLimit);
    if (CheckBox[0]) {
        uint8_t flags = 0;
        for (int i = 0; i < 8; ++i) {
            if (CheckBox[i]->isChecked())
                flags |= static_cast<uint8_t>(1u << i);
        }
        GatheredWattage = flags;
    }
    accept();
}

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

bool ExecuteAddDialog(TRecordList& list, int notation)
{
    // The entry is in the edit buffer; an add that would overwrite what a record
    // holds asks first.
    return ExecuteKindDialog(list, notation) &&
           ConfirmAdd(QApplication::activeWindow(), list, notation);
}
