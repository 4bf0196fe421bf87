// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/ShoppingAddDlg.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "help/Help.h"
#include "store/Categories.h"
#include "store/Messages.h"
#include "store/PartCheck.h"
#include "store/Records.h"
#include "store/ShoppingList.h"
#include "store/ValueCodec.h"
#include "widgets/CategoryText.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogFrame.h"
#include "widgets/FieldRow.h"
#include "widgets/SpinField.h"
#include "widgets/StoredText.h"
#include "widgets/TextLimits.h"
#include "widgets/WindowPlacement.h"

namespace {
// Collects a category, a part, a quantity and notes in a dialog that is created once and reused.
// Execute shows it and waits; OKBtnClick checks the part and stores the entries in the gathered
// members before it accepts, and Execute then copies them to the caller. A refused part keeps the
// dialog open. Adding to the shopping list itself is left to the caller.
constexpr int ShoppingHelpContext = 6;
constexpr int QuantityChars = 5;

QPointer<TShoppingAddDlg>& Instance()
{
    // A QPointer turns null when the dialog is destroyed, for instance along with its parent
    // window, so the next request makes a new one instead of using a dead pointer.
    static QPointer<TShoppingAddDlg> dialog;
    return dialog;
}
} // namespace

TShoppingAddDlg* ShoppingAddDialog(QWidget* owner)
{
    QPointer<TShoppingAddDlg>& dialog = Instance();
    // The owner counts only at creation; later calls get the same dialog with its first parent.
    if (!dialog)
        dialog = new TShoppingAddDlg(owner ? owner->window() : nullptr);
    return dialog;
}

TShoppingAddDlg::TShoppingAddDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ShoppingAddDlg"));
    setWindowTitle(QStringLiteral("Add to the Shopping List"));
    setModal(true);
    // CustomizeWindowHint switches off the default title bar hints, so each one wanted is named
    // here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setProperty("helpContext", ShoppingHelpContext);
    BuildControls();
}

void TShoppingAddDlg::BuildControls()
{
    const TDialogFrame frame = MakeDialogFrame(this);
    QVBoxLayout* outer = frame.Outer;
    QFrame* bevel = frame.Bevel;
    QGridLayout* fields = frame.Fields;
    int row = 0;
    // Each call takes the next row, so the order of the calls is the order on screen.
    auto addField = [&](const QString& caption, QWidget* field, const QString& hint,
                        Qt::Alignment align = {}) {
        field->setStatusTip(hint);
        AddFieldRow(fields, row++, caption, field, align);
    };

    ComboBox1 = new QComboBox(bevel);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    AddCategoryItems(ComboBox1);
    addField(QStringLiteral("&Category :"), ComboBox1,
             QStringLiteral("The category the component belongs to"));

    Edit1 = new QLineEdit(bevel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(200);
    addField(QStringLiteral("&Part :"), Edit1,
             QStringLiteral("The type, value or name, as the category's Add dialog takes it"));

    // OKBtnClick narrows the number to int16_t, so the upper limit must stay within that type, and
    // the hint below repeats it as text.
    SpinEdit1 = new TSpinField(1, ShoppingQuantityMax, QuantityChars, bevel);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setValue(1);
    addField(QStringLiteral("&Quantity :"), SpinEdit1,
             QStringLiteral("How many to buy (1 to 32767)"), Qt::AlignLeft);

    Edit2 = new QLineEdit(bevel);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // The same limit is applied again when OKBtnClick converts the notes to their stored form.
    LimitLineEdit(Edit2, NotesLimit, false);
    addField(QStringLiteral("&Notes :"), Edit2, QStringLiteral("Where to buy it, a price, ..."));

    const TDialogButtons buttons = MakeDialogButtons(this);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
    HelpBtn = buttons.HelpBtn;
    OKBtn->setStatusTip(QStringLiteral("Add the component to the shopping list"));
    CancelBtn->setStatusTip(QStringLiteral("Close without adding anything"));
    HelpBtn->setStatusTip(QStringLiteral("Help on the shopping list"));
    outer->addLayout(buttons.Row);

    // The tab order is set by hand and follows the rows, then the buttons; a new field has to be
    // linked in here.
    QWidget::setTabOrder(ComboBox1, Edit1);
    QWidget::setTabOrder(Edit1, SpinEdit1);
    QWidget::setTabOrder(SpinEdit1, Edit2);
    QWidget::setTabOrder(Edit2, OKBtn);
    QWidget::setTabOrder(OKBtn, CancelBtn);
    QWidget::setTabOrder(CancelBtn, HelpBtn);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(HelpBtn, &QPushButton::clicked, this, [] { ShowHelpContext(ShoppingHelpContext); });
    // The signal was connected after the box was filled, so the part field is set up once by hand
    // for the first category.
    ComboBox1Change();
}

void TShoppingAddDlg::ComboBox1Change()
{
    // The part field types as the category's own key field does.
    const TKindInfo& info = KindInfo(Categories[SelectedCategory(ComboBox1)].Kind);
    const bool upperCase = info.KeyTypedUpperCase;
    // The text is kept aside while the limits change and set again afterwards, so that what was
    // typed is entered under the new category's rules.
    const QString typed = Edit1->text();
    // Three kinds of key are told apart: a value, a name, and otherwise a type, each with its own
    // length.
    if (info.KeyIsValue())
        LimitLineEdit(Edit1, PartValueChars, upperCase, int(PartValueChars));
    else if (info.Key == Field::Name)
        LimitLineEdit(Edit1, TypedNameLimit, upperCase, int(TypedNameLimit));
    else
        LimitLineEdit(Edit1, TypeLimit, upperCase, int(TypeLimit));
    Edit1->setText(typed);
}

void TShoppingAddDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
    // The focus goes to the category on the first showing only, while the centring above happens
    // each time.
    if (!shownBefore) {
        shownBefore = true;
        ComboBox1->setFocus();
    }
}

void TShoppingAddDlg::OKBtnClick()
{
    const uint8_t category = SelectedCategory(ComboBox1);
    // The bytes need a variable of their own because the view passed to CheckPart points into
    // them.
    const QByteArray typed = Edit1->text().toUtf8();
    const TPartCheck check =
        CheckPart(category, std::string_view(typed.constData(), size_t(typed.size())));
    if (!check.Ok) {
        // The dialog stays open with the text as typed: a value the codec refuses
        // brings its numbered message, as in the category's own Add dialog.
        if (ValueError != TMessage::None)
            ShowErrorMessage(ValueError);
        else
            QMessageBox::warning(this, windowTitle(), QString::fromStdString(check.Reason));
        Edit1->setFocus();
        return;
    }
    // Reached only with a part that passed the check, so the gathered members change together or
    // not at all. The part is kept in the form the check returned, not as typed.
    gatheredCategory = category;
    gatheredPart = check.Shown;
    gatheredQuantity = int16_t(SpinEdit1->Number());
    gatheredNotes = TextToStored(Edit2->text(), {}, NotesLimit);
    accept();
}

bool TShoppingAddDlg::Execute(uint8_t& category, std::string& part, int16_t& quantity,
                              std::string& notes)
{
    // On cancel the caller's variables are left untouched.
    if (exec() != QDialog::Accepted)
        return false;
    category = gatheredCategory;
    part = gatheredPart;
    quantity = gatheredQuantity;
    notes = gatheredNotes;
    return true;
}
