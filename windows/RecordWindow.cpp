// SPDX-License-Identifier: GPL-3.0-or-later

#include "windows/RecordWindow.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <utility>

#include "dialogs/AddItemDlg.h"
#include "dialogs/Listing.h"
#include "store/Categories.h"
#include "store/Messages.h"
#include "store/PartCheck.h"
#include "store/PosixFile.h"
#include "store/Records.h"
#include "store/ValueCodec.h"
#include "widgets/Accessible.h"
#include "widgets/CategoryText.h"
#include "widgets/FieldRow.h"
#include "widgets/HelpRequest.h"
#include "widgets/Icons.h"
#include "widgets/LazyLineEdit.h"
#include "widgets/Logging.h"
#include "widgets/ReadoutLabel.h"
#include "widgets/SpinField.h"
#include "widgets/StatusLine.h"
#include "widgets/StoredText.h"
#include "widgets/TextLimits.h"
#include "widgets/WattageBoxes.h"
#include "widgets/WriteErrorBox.h"
#include "windows/DocumentComboBox.h"
#include "windows/DocumentLink.h"
#include "windows/Find.h"
#include "windows/LocationComboBox.h"
#include "windows/PartFactsFile.h"
#include "windows/SearchedLists.h"

// What differs between the seven window kinds beyond their kind's fields
// (Records.h): the designed layout.
struct TWindowKind
{
    int ClientWidth;
    int ClientHeight;
    const char* WattageFrame; // object name of the wattage frame (kinds with a wattage)
    int AmountBefore;         // what the amount field shows before any record
    int VoltageBefore;        // the same of the voltage field (kinds with a voltage)
    int BarHelpContext;       // of the button bar, 0 for none
};

namespace {
constexpr std::array<TWindowKind, 7> WindowKinds = {{
    {340, 259, nullptr, 0, 0, 5},
    {340, 259, "RadioGroup1", 0, 0, 0},
    {340, 259, "RadioGroup1", 0, 0, 0},
    {331, 209, nullptr, 1, 0, 0},
    {340, 259, nullptr, 0, 0, 0},
    {352, 303, "GroupBox1", 0, 1, 0},
    {377, 289, nullptr, 0, 0, 0},
}};

const char* const LoadingText = "Loading records. This may take a while...";
const char* const SavingText = "Saving records. This may take a while...";

struct TButtonInfo
{
    const char* Glyph;
    const char* Hint;
    QKeyCombination Key;
};
constexpr std::array<TButtonInfo, TRecordWindow::BarButtonCount> Buttons = {{
    {"glyph-first", "Jump to the first record ", Qt::CTRL | Qt::Key_Home},
    {"glyph-previous", "Jump to the previous record", Qt::CTRL | Qt::Key_PageUp},
    {"glyph-add", "Add a new record", Qt::CTRL | Qt::Key_N},
    {"glyph-delete", "Delete the current record", Qt::CTRL | Qt::Key_Delete},
    {"glyph-next", "Jump to the next record", Qt::CTRL | Qt::Key_PageDown},
    {"glyph-last", "Jump to the last record", Qt::CTRL | Qt::Key_End},
    {"glyph-find", "Find a record", Qt::CTRL | Qt::Key_F},
    {"glyph-list", "List all the records", Qt::CTRL | Qt::Key_L},
}};

// The button of the bar that takes the keyboard when button `from` is disabled:
// the nearest enabled one, the left one of two as near. Never Delete, so that a
// key pressed again to walk on cannot delete a record.
int NearestEnabledButton(int from, const std::array<bool, TRecordWindow::BarButtonCount>& enabled)
{
    for (int distance = 1; distance < int(enabled.size()); ++distance) {
        for (const int at : {from - distance, from + distance}) {
            if (at >= 0 && at < int(enabled.size()) && at != TRecordWindow::BarDelete &&
                enabled[size_t(at)])
                return at;
        }
    }
    return -1;
}

// The bar's keys Ctrl+Home, Ctrl+End and Ctrl+Delete are also keys of a field:
// in a number field they run the bar, in a text field (notes, names, file
// names) they keep their meaning in the text.
class TFieldKeys : public QObject
{
public:
    TFieldKeys(bool barWins, QObject* parent) : QObject(parent), barWins(barWins) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        const QKeyCombination pressed = static_cast<QKeyEvent*>(event)->keyCombination();
        for (const QKeyCombination shared :
             {Qt::CTRL | Qt::Key_Home, Qt::CTRL | Qt::Key_End, Qt::CTRL | Qt::Key_Delete}) {
            if (pressed != shared)
                continue;
            // An accepted override gives the key to the field, an ignored one to
            // the shortcut.
            event->setAccepted(!barWins);
            return true;
        }
        return false;
    }

private:
    bool barWins;
};

// Shows a stored text as it is, past the typing rules of the field.
void ShowText(QLineEdit* edit, const QString& text)
{
    const QValidator* rules = edit->validator();
    edit->setValidator(nullptr);
    edit->setText(text);
    edit->setValidator(rules);
}

// Lets Ctrl+Z through to the window's shortcut from a text field that has no
// typing to undo, so that it brings back a deleted record wherever the focus is.
class UndoFallThrough : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->matches(QKeySequence::Undo))
            return false;
        bool typed = true;
        // A spin box hands the key to its line edit past that edit's filters.
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(watched))
            watched = spin->findChild<QLineEdit*>();
        // So does an editable combo box (the location, a schematic's file name).
        if (auto* combo = qobject_cast<QComboBox*>(watched))
            watched = combo->lineEdit();
        if (auto* line = qobject_cast<QLineEdit*>(watched))
            typed = line->isUndoAvailable();
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(watched))
            typed = memo->document()->isUndoAvailable();
        if (typed)
            return false;
        event->ignore();
        return true;
    }
};

ErrorPassOn& CurrentPassOn()
{
    static ErrorPassOn passOn;
    return passOn;
}

void PassOn(const std::exception_ptr& error)
{
    if (const ErrorPassOn& passOn = CurrentPassOn())
        passOn(error);
    else
        std::rethrow_exception(error);
}

int16_t ToInt16(int number)
{
    return static_cast<int16_t>(std::clamp(number, VoltageMin, VoltageMax));
}

std::string StoredFromMemo(const QPlainTextEdit* memo, const std::string& shownBytes,
                           const QString& shownText)
{
    const QString text = memo->toPlainText();
    if (text == shownText)
        return shownBytes;
    return MemoTextToStored(text, {}, NotesLimit);
}

std::string StoredFromLine(const QString& text, const std::string& shownBytes,
                           const QString& shownText, std::size_t maxBytes)
{
    if (text == shownText)
        return shownBytes;
    return TextToStored(text, {}, maxBytes);
}
} // namespace

ErrorPassOn InstallErrorPassOn(ErrorPassOn passOn)
{
    return std::exchange(CurrentPassOn(), std::move(passOn));
}

TRecordWindow::TRecordWindow(uint8_t k, QWidget* parent)
    // The category is taken before anything else, above all before anything
    // that lets queued commands run and perhaps open another window.
    : QMdiSubWindow(parent), category(CurrentCategory), kind(k)
{
    AddCloseKey();
    FormCreate();
}

void TRecordWindow::AddCloseKey()
{
    // Ctrl+F4 closes an MDI child on every desktop, beside the platform's own Close
    // key of the window menu (Ctrl+W on X11).
    const QKeySequence ctrlF4(Qt::CTRL | Qt::Key_F4);
    for (QAction* action : systemMenu()->actions()) {
        QList<QKeySequence> keys = action->shortcuts();
        if (!keys.contains(QKeySequence(QKeySequence::Close)) || keys.contains(ctrlF4))
            continue;
        keys.append(ctrlF4);
        action->setShortcuts(keys);
    }
}

TRecordWindow::~TRecordWindow()
{
    if (list) {
        ReportOpenList(category, nullptr);
        list->FreeItems();
    }
}

const TWindowKind& TRecordWindow::Layout() const
{
    return WindowKinds.at(kind - 1);
}

const TKindInfo& TRecordWindow::Info() const
{
    return KindInfo(kind);
}

int TRecordWindow::Notation() const
{
    return CategoryNotation(category);
}

void TRecordWindow::FormCreate()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Tipo%1Window").arg(kind));
    setWindowTitle(CategoryName(category));
    setWindowIcon(CategoryIcon(category));
    // A fixed-size child: title, system menu, minimise and close; never maximised.
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    BuildControls();
    LoadRecords();
    ReportOpenList(category, list.get());
}

void TRecordWindow::BuildControls()
{
    const TWindowKind& k = Layout();
    client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));

    auto* outer = new QVBoxLayout(client);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QList<QWidget*> tabOrder;
    outer->addWidget(BuildFieldArea(tabOrder), 1);
    outer->addWidget(BuildFactsRow(tabOrder));
    outer->addWidget(BuildButtonBar(tabOrder));
    outer->addWidget(BuildPositionLine());
    // The designed layout keeps every size and place; the facts row is added
    // below it, and the window grows by exactly that row.
    client->setFixedSize(k.ClientWidth, k.ClientHeight + FactsPanel->height());

    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    auto* numberKeys = new TFieldKeys(true, this);
    for (TSpinField* number : {SpinEdit1, SpinEdit2})
        if (number)
            number->installEventFilter(numberKeys);
    auto* textKeys = new TFieldKeys(false, this);
    for (QWidget* text : std::initializer_list<QWidget*>{Edit1, Memo1, Memo2, DatasheetEdit})
        if (text)
            text->installEventFilter(textKeys);
    MinimumEdit->installEventFilter(numberKeys);
    LocationBox->lineEdit()->installEventFilter(textKeys);
    if (ComboBox1)
        ComboBox1->lineEdit()->installEventFilter(textKeys);

    ConnectControls();
    AddUndoDelete();
    setWidget(client);
}

// The fields of the kind, each row a caption and its field, in Bevel1.
QFrame* TRecordWindow::BuildFieldArea(QList<QWidget*>& tabOrder)
{
    const TWindowKind& k = Layout();
    const TKindInfo& info = Info();
    Bevel1 = new QFrame(client);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* fields = new QGridLayout(Bevel1);
    fields->setContentsMargins(10, 10, 10, 10);
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(6);
    fields->setColumnStretch(1, 1);
    int row = 0;

    AddKeyField(fields, row, tabOrder);
    AddNumberFields(fields, row, tabOrder);
    AddTextFields(fields, row, tabOrder);
    if (info.Has(Field::Filename))
        AddDocumentField(fields, row, tabOrder);
    if (info.HasWattage()) {
        Wattage = new TWattageBoxes(QStringLiteral(" &Wattage "), Bevel1);
        Wattage->setObjectName(QString::fromLatin1(k.WattageFrame));
        Wattage->Grid()->setContentsMargins(10, 4, 10, 6);
        for (QCheckBox* box : Wattage->Boxes())
            tabOrder << box;
        fields->addWidget(Wattage, row, 0, 1, 2);
        fields->setRowStretch(row++, 1);
    } else if (!Memo1) {
        fields->setRowStretch(row++, 1);
    }
    return Bevel1;
}

void TRecordWindow::AddKeyField(QGridLayout* fields, int& row, QList<QWidget*>& tabOrder)
{
    const TKindInfo& info = Info();
    Edit1 = new QLineEdit(Bevel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    switch (info.Key) {
    case Field::Type:
        LimitLineEdit(Edit1, TypeLimit, info.KeyTypedUpperCase, static_cast<int>(TypeLimit));
        Edit1->setEnabled(false);
        AddFieldLabel(fields, row, QStringLiteral("&Type:"), Edit1);
        break;
    case Field::Value:
        LimitLineEdit(Edit1, PartValueChars, info.KeyTypedUpperCase,
                      static_cast<int>(PartValueChars));
        Edit1->setEnabled(false);
        AddFieldLabel(fields, row, QStringLiteral("&Value:"), Edit1);
        break;
    case Field::Name:
    default:
        // A stored name may hold up to 50 bytes; a new one is typed with up to 30.
        LimitLineEdit(Edit1, TypedNameLimit, info.KeyTypedUpperCase, static_cast<int>(NameLimit));
        AddFieldLabel(fields, row, QStringLiteral("&Name:"), Edit1);
        break;
    }
    fields->addWidget(Edit1, row++, 1);
    tabOrder << Edit1;
}

void TRecordWindow::AddNumberFields(QGridLayout* fields, int& row, QList<QWidget*>& tabOrder)
{
    const TWindowKind& k = Layout();
    const TKindInfo& info = Info();
    if (info.Has(Field::Amount)) {
        SpinEdit1 = NewAmountField(k.AmountBefore, Bevel1);
        AddFieldRow(fields, row++, QStringLiteral("&Amount:"), SpinEdit1, Qt::AlignLeft);
        tabOrder << SpinEdit1;
    }
    if (info.Has(Field::Voltage)) {
        SpinEdit2 = NewVoltageField(k.VoltageBefore, Bevel1);
        AddFieldRow(fields, row++, QStringLiteral("&Voltage (V):"), SpinEdit2, Qt::AlignLeft);
        tabOrder << SpinEdit2;
    }
}

// The memos: a schematic's description and notes, or the notes of a kind with notes.
void TRecordWindow::AddTextFields(QGridLayout* fields, int& row, QList<QWidget*>& tabOrder)
{
    const TKindInfo& info = Info();
    auto addMemo = [&](const char* name, const QString& caption) {
        auto* memo = new QPlainTextEdit(Bevel1);
        memo->setObjectName(QString::fromLatin1(name));
        memo->setTabChangesFocus(true);
        LimitMemo(memo, NotesLimit);
        AddFieldRow(fields, row, caption, memo, Qt::Alignment{}, Qt::AlignTop);
        fields->setRowStretch(row++, 1);
        tabOrder << memo;
        return memo;
    };
    if (info.Has(Field::Description)) {
        Memo1 = addMemo("Memo1", QStringLiteral("&Description:"));
        Memo2 = addMemo("Memo2", QStringLiteral("&Notes:"));
    } else if (info.Has(Field::Notes)) {
        Memo1 = addMemo("Memo1", QStringLiteral("&Notes:"));
    }
}

// A schematic's document: its file name and the button that opens it.
void TRecordWindow::AddDocumentField(QGridLayout* fields, int& row, QList<QWidget*>& tabOrder)
{
    ComboBox1 = new TDocumentComboBox(Bevel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    LimitLineEdit(ComboBox1->lineEdit(), FilenameLimit, false);
    ComboBox1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    SpeedButton11 = new QToolButton(Bevel1);
    SpeedButton11->setObjectName(QStringLiteral("SpeedButton11"));
    SpeedButton11->setAutoRaise(true);
    SpeedButton11->setIcon(IconByName(QStringLiteral("glyph-open")));
    SpeedButton11->setIconSize(QSize(18, 18));
    SpeedButton11->setStatusTip(QStringLiteral("Open the associated filename"));
    SpeedButton11->setAccessibleName(QStringLiteral("Open the associated filename"));
    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(2);
    fileRow->addWidget(ComboBox1, 1);
    fileRow->addWidget(SpeedButton11);
    AddFieldRow(fields, row++, QStringLiteral("&Filename:"), ComboBox1, fileRow);
    tabOrder << ComboBox1 << SpeedButton11;
}

QFrame* TRecordWindow::BuildFactsRow(QList<QWidget*>& tabOrder)
{
    FactsPanel = new QFrame(client);
    FactsPanel->setObjectName(QStringLiteral("FactsPanel"));
    FactsPanel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    FactsPanel->setProperty("helpContext", PartFactsHelpContext);
    auto* grid = new QGridLayout(FactsPanel);
    grid->setContentsMargins(10, 4, 10, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);
    // The row is filled again at every record shown, and its texts are places,
    // numbers and addresses: Latin text needs no typographic shaping (a script
    // that does is shaped all the same), and leaving it out makes setting the
    // three texts several times cheaper.
    QFont rowFont;
    rowFont.setStyleStrategy(QFont::PreferNoShaping);
    FactsPanel->setFont(rowFont);

    LocationBox = new TLocationComboBox(FactsPanel);
    LocationBox->setObjectName(QStringLiteral("LocationBox"));
    LocationBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    LocationBox->setStatusTip(
        tr("Where the part is kept: type it or choose one of the locations in use"));
    MinimumEdit = new TSpinField(0, PartMinimumMax, 5, FactsPanel);
    MinimumEdit->setObjectName(QStringLiteral("MinimumEdit"));
    MinimumEdit->ShowLazily();
    MinimumEdit->setStatusTip(
        tr("The least amount to keep; below it the amount shows in red and the shopping list's "
           "Add Below Minimum orders the difference"));
    DatasheetEdit = new TLazyLineEdit(FactsPanel);
    DatasheetEdit->setObjectName(QStringLiteral("DatasheetEdit"));
    LimitLineEdit(DatasheetEdit, DatasheetLimit, false);
    DatasheetEdit->setStatusTip(tr("The part's datasheet: a web address or a file"));
    DatasheetButton = new QToolButton(FactsPanel);
    DatasheetButton->setObjectName(QStringLiteral("DatasheetButton"));
    DatasheetButton->setAutoRaise(true);
    DatasheetButton->setIcon(IconByName(QStringLiteral("glyph-open")));
    DatasheetButton->setIconSize(QSize(16, 16));
    DatasheetButton->setStatusTip(tr("Open the datasheet"));
    DatasheetButton->setAccessibleName(tr("Open the datasheet"));

    const struct
    {
        const char* Name;
        const char* Caption;
        QWidget* Field;
        int Column;
    } captions[] = {
        {"LocationLabel", "&Location:", LocationBox, 0},
        {"MinimumLabel", "&Minimum:", MinimumEdit, 1},
        {"DatasheetLabel", "Datash&eet:", DatasheetEdit, 2},
    };
    for (const auto& c : captions) {
        auto* label = new QLabel(tr(c.Caption), FactsPanel);
        label->setObjectName(QString::fromLatin1(c.Name));
        label->setBuddy(c.Field);
        c.Field->setAccessibleName(AccessibleCaption(label->text()));
        grid->addWidget(label, 0, c.Column, 1, c.Column == 2 ? 2 : 1);
    }
    grid->addWidget(LocationBox, 1, 0);
    grid->addWidget(MinimumEdit, 1, 1);
    grid->addWidget(DatasheetEdit, 1, 2);
    grid->addWidget(DatasheetButton, 1, 3);
    grid->setColumnStretch(0, 5);
    grid->setColumnStretch(2, 6);
    FactsPanel->setFixedHeight(FactsPanel->sizeHint().height());
    tabOrder << LocationBox << MinimumEdit << DatasheetEdit << DatasheetButton;
    ShowFacts(false);
    return FactsPanel;
}

QFrame* TRecordWindow::BuildButtonBar(QList<QWidget*>& tabOrder)
{
    const TWindowKind& k = Layout();
    Panel1 = new QFrame(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    if (k.BarHelpContext)
        Panel1->setProperty("helpContext", k.BarHelpContext);
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(4, 3, 4, 3);
    bar->setSpacing(2);
    for (int i = 0; i < BarButtonCount; ++i) {
        auto* button = new QToolButton(Panel1);
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        button->setAutoRaise(true);
        button->setIcon(IconByName(QString::fromLatin1(Buttons[i].Glyph)));
        button->setIconSize(QSize(20, 20));
        button->setFixedSize(32, 30);
        // The hint reaches the frame's status line; there are no pop-up hints.
        button->setStatusTip(QString::fromLatin1(Buttons[i].Hint));
        button->setAccessibleName(QString::fromLatin1(Buttons[i].Hint).trimmed());
        button->setAccessibleDescription(QKeySequence(Buttons[i].Key).toString());
        // The bar's key works wherever the keyboard is in the window.
        auto* key = new QAction(button);
        key->setShortcut(QKeySequence(Buttons[i].Key));
        key->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QAction::triggered, button, [button] {
            if (button->isEnabled())
                button->click();
        });
        client->addAction(key);
        SpeedButton[i] = button;
        bar->addWidget(button);
        tabOrder << button;
    }
    bar->addStretch(1);
    return Panel1;
}

// The position and status panels.
QFrame* TRecordWindow::BuildPositionLine()
{
    Panel2 = new QFrame(client);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* status = new QHBoxLayout(Panel2);
    status->setContentsMargins(1, 1, 1, 1);
    status->setSpacing(2);
    // Screen readers hear the position and the status with their values.
    Panel3 = new TReadoutLabel(QStringLiteral("Position"), Panel2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedWidth(112);
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel4 = new TReadoutLabel(QStringLiteral("Status"), Panel2);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status->addWidget(Panel3);
    status->addWidget(Panel4, 1);
    return Panel2;
}

void TRecordWindow::ConnectControls()
{
    connect(SpeedButton[BarFirst], &QToolButton::clicked, this,
            [this] { RunCursorCommand(cmFirst); });
    connect(SpeedButton[BarPrevious], &QToolButton::clicked, this,
            [this] { RunCursorCommand(cmPrevious); });
    connect(SpeedButton[BarAdd], &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton[BarDelete], &QToolButton::clicked, this, [this] { DeleteCurrentRecord(); });
    connect(SpeedButton[BarNext], &QToolButton::clicked, this,
            [this] { RunCursorCommand(cmNext); });
    connect(SpeedButton[BarLast], &QToolButton::clicked, this,
            [this] { RunCursorCommand(cmLast); });
    connect(SpeedButton[BarFind], &QToolButton::clicked, this, [this] {
        if (!list)
            return;
        ClearStatus();
        FindRecord(*this);
    });
    connect(SpeedButton[BarList], &QToolButton::clicked, this, [this] {
        if (!list)
            return;
        ClearStatus();
        if (ListingStoresCurrentRecord(list->Kind()))
            StoreRecord();
        ListRecords(*list);
    });
    // Coming back from another window of the frame.
    connect(this, &QMdiSubWindow::aboutToActivate, this, &TRecordWindow::ShowFileFacts);
    connect(DatasheetButton, &QToolButton::clicked, this,
            [this] { OpenDatasheet(DatasheetEdit->ShownText()); });
    // A record being shown tells its stock level once, when all of it is shown.
    const auto stockLevelTyped = [this] {
        if (!showingRecord)
            ShowStockLevel(false);
    };
    connect(MinimumEdit, &QSpinBox::valueChanged, this, stockLevelTyped);
    if (SpinEdit1)
        connect(SpinEdit1, &QSpinBox::valueChanged, this, stockLevelTyped);
    if (ComboBox1) {
        connect(SpeedButton11, &QToolButton::clicked, this,
                [this] { OpenAssociatedDocument(ComboBox1->currentText()); });
        ComboBox1->OnDropDown = [this] {
            const QString chosen = ChooseDocumentFile(this);
            if (!chosen.isEmpty()) {
                // The first item added would become the field's text; the text stays.
                const QString text = ComboBox1->currentText();
                ComboBox1->addItem(chosen);
                ComboBox1->setEditText(text);
            }
        };
    }
}

void TRecordWindow::AddUndoDelete()
{
    // Ctrl+Z brings deleted records back; inside a text field it undoes typing.
    auto* undo = new QShortcut(QKeySequence::Undo, this);
    undo->setObjectName(QStringLiteral("UndoDelete"));
    undo->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undo, &QShortcut::activated, this, [this] { BringBackDeleted(); });
    auto* fallThrough = new UndoFallThrough(this);
    for (QWidget* field : client->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(field) || qobject_cast<QPlainTextEdit*>(field) ||
            qobject_cast<QAbstractSpinBox*>(field) || qobject_cast<QComboBox*>(field))
            field->installEventFilter(fallThrough);
    }
}

void TRecordWindow::FixSize()
{
    // The frame around the fixed client area (borders, title bar) is known once
    // the window is in the MDI area and styled.
    ensurePolished();
    const QMargins frame = contentsMargins();
    setFixedSize(client->width() + frame.left() + frame.right(),
                 client->height() + frame.top() + frame.bottom());
}

void TRecordWindow::LoadRecords()
{
    list = CreateRecordList(kind);
    list->CategoryIndex = category;
    SetStatusText(QString::fromLatin1(LoadingText));
    try {
        list->LoadDataFile();
    } catch (...) {
        // The window opens empty; the error is passed on once it is shown, and the
        // status line keeps the loading text.
        loadFailed = true;
        loadError = std::current_exception();
        return;
    }
    ClearStatusText();
    list->CurrentIndex = 0;
    newSchematicMode = false;
}

bool TRecordWindow::event(QEvent* event)
{
    // The frame active again, as when the user comes back from another program.
    if (event->type() == QEvent::WindowActivate)
        ShowFileFacts();
    return QMdiSubWindow::event(event);
}

void TRecordWindow::showEvent(QShowEvent* event)
{
    QMdiSubWindow::showEvent(event);
    if (!shownOnce) {
        shownOnce = true;
        FixSize();
        FormShow();
    }
}

void TRecordWindow::FormShow()
{
    ShowRecord();
    if (loadError)
        PassOn(std::exchange(loadError, nullptr));
}

void TRecordWindow::ShowKey()
{
    switch (Info().Key) {
    case Field::Type:
        ShowText(Edit1, StoredToText(list->EditType));
        break;
    case Field::Value:
        Edit1->setText(QString::fromStdString(ValueCodeToStr(list->EditValue, Notation())));
        break;
    case Field::Name:
    default:
        ShowText(Edit1, StoredToText(list->EditName));
        shownName = {list->EditName, Edit1->text()};
        break;
    }
}

void TRecordWindow::ShowFields()
{
    ShowKey();
    if (SpinEdit1)
        SpinEdit1->ShowNumber(list->EditAmount);
    if (SpinEdit2)
        SpinEdit2->ShowNumber(list->EditVoltage);
    auto showMemo = [](QPlainTextEdit* memo, const std::string& bytes, ShownText& shown) {
        ShowMemoText(memo, StoredToMemoText(bytes));
        shown = {bytes, memo->toPlainText()};
    };
    if (Info().Has(Field::Description)) {
        showMemo(Memo1, list->EditDescription, shownMemo1);
        showMemo(Memo2, list->EditNotes, shownMemo2);
        ShowText(ComboBox1->lineEdit(), StoredToText(list->EditFilename));
        shownFilename = {list->EditFilename, ComboBox1->currentText()};
    } else if (Memo1) {
        showMemo(Memo1, list->EditNotes, shownMemo1);
    }
    if (Wattage)
        Wattage->SetFlags(list->EditWattage);
}

void TRecordWindow::ShowRecord()
{
    if (!list)
        return;
    const TListChangeReport changed(category);
    const QScopedValueRollback showing(showingRecord, true);
    if (Info().HasInPlaceAdd() && newSchematicMode)
        FinishNewSchematic();

    const int n = list->Count();
    const int c = list->CurrentIndex;
    std::array<bool, BarButtonCount> enabled{};
    Panel3->setText(QStringLiteral("%1:%2").arg(c + 1).arg(n));
    enabled[BarAdd] = n - 1 < RecordLimit;
    enabled[BarFirst] = enabled[BarPrevious] = c > 0 && n > 1;
    enabled[BarNext] = enabled[BarLast] = c < n - 1 && n > 1;
    // Delete, find and list all exactly while the list holds a record.
    enabled[BarDelete] = enabled[BarFind] = enabled[BarList] = n > 0;
    EnableButtons(enabled);
    if (n > 0) {
        list->LoadCurrentRecord();
        ShowFields();
    }
    ShowFacts(n > 0);
    ShowPendingMessages();
}

void TRecordWindow::ShowFacts(bool hasRecord)
{
    const QScopedValueRollback showing(showingRecord, true);
    factsPart.reset();
    shownFacts = {};
    if (hasRecord) {
        TPartFacts& facts = ReportPartFactsLoad(this);
        factsPart = PartKeyOfRecord(*list, list->CurrentIndex);
        shownFacts = facts.Facts(*factsPart);
    }
    ShowFactsShown();
    FactsPanel->setEnabled(hasRecord);
    ShowStockLevel(true);
}

void TRecordWindow::ShowFactsShown()
{
    // The fields paint what they are given until the user goes into one of
    // them; a field whose text stays is left alone.
    shownLocation = QString::fromStdString(shownFacts.Location);
    shownDatasheet = QString::fromStdString(shownFacts.Datasheet);
    LocationBox->ShowLocation(shownLocation);
    if (MinimumEdit->Number() != shownFacts.Minimum)
        MinimumEdit->ShowNumber(shownFacts.Minimum);
    DatasheetEdit->ShowText(shownDatasheet);
}

void TRecordWindow::ShowStockLevel(bool toStatus)
{
    const int minimum = MinimumEdit->Number();
    const bool below = factsPart && SpinEdit1 && minimum > 0 && SpinEdit1->Number() < minimum;
    // Only a change of the state touches the field: a new palette restyles it,
    // and records are shown one after another as fast as keys repeat.
    const int warned = below ? minimum : 0;
    if (SpinEdit1 && warned != warnedMinimum) {
        QPalette palette = SpinEdit1->palette();
        palette.setColor(QPalette::Text, below ? QColor(0xB0, 0x00, 0x20)
                                               : QApplication::palette().color(QPalette::Text));
        SpinEdit1->setPalette(palette);
        SpinEdit1->setAccessibleDescription(below ? tr("below the minimum of %1").arg(minimum)
                                                  : QString());
        warnedMinimum = warned;
    }
    if (!toStatus)
        return;
    if (below) {
        const QString key = EditKeyText(*list, Notation());
        ShowStatus({tr("%1 is below the minimum of %2.").arg(key).arg(minimum),
                    tr("%1 is below its minimum.").arg(key),
                    tr("Below the minimum of %1.").arg(minimum)});
    } else if (!belowMinimumText.isEmpty() && Panel4->text() == belowMinimumText) {
        ShowStatus({QString()});
    }
    belowMinimumText = below ? Panel4->text() : QString();
}

TFacts TRecordWindow::TypedFacts() const
{
    const QByteArray location = LocationBox->Location().toUtf8();
    const QByteArray datasheet = DatasheetEdit->ShownText().trimmed().toUtf8();
    return {location.trimmed().toStdString(), int16_t(MinimumEdit->Number()),
            datasheet.toStdString()};
}

void TRecordWindow::ShowFileFacts()
{
    if (!factsPart || newSchematicMode)
        return;
    // One look at the file's version (a stat); it is read only when it changed.
    // Another window may have read it already, so the row is compared anyway.
    PartFacts().ReadIfChanged();
    TPartFacts& facts = ReportPartFactsLoad(this);
    const TFacts now = facts.Facts(*factsPart);
    // What the user typed stays; leaving the record keeps it on top of the file.
    if (now == shownFacts || TypedFacts() != shownFacts)
        return;
    const QScopedValueRollback showing(showingRecord, true);
    shownFacts = now;
    ShowFactsShown();
    ShowStockLevel(true);
}

void TRecordWindow::StoreFacts()
{
    if (!factsPart || newSchematicMode)
        return;
    // Records are left one after another as fast as keys repeat: fields that
    // show just what they were given need no reading back.
    if (LocationBox->Location() == shownLocation && DatasheetEdit->ShownText() == shownDatasheet &&
        MinimumEdit->Number() == shownFacts.Minimum)
        return;
    const TFacts typed = TypedFacts();
    if (typed == shownFacts)
        return;
    try {
        PartFacts().SetFacts(*factsPart, typed);
        shownFacts = PartFacts().Facts(*factsPart);
    } catch (const std::exception& error) {
        // Refused or not saved: the row shows the facts as they are kept.
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        tr("The facts of %1 could not be kept: %2.")
                            .arg(QString::fromStdString(ShownPart(*factsPart)),
                                 QString::fromLocal8Bit(error.what())),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("FactsNotKept"));
        SetHelpTopic(&box, QStringLiteral("idPartFacts"));
        box.exec();
    }
    ShowFactsShown();
}

void TRecordWindow::EnableButtons(const std::array<bool, BarButtonCount>& enabled)
{
    // A button that had the keyboard keeps it while it stays enabled; one that
    // is disabled hands it to its nearest enabled neighbour first (disabling it
    // would pass it on to the next field).
    const QWidget* focus = focusWidget();
    const auto* focused = std::find(std::begin(SpeedButton), std::end(SpeedButton), focus);
    for (size_t i = 0; i < enabled.size(); ++i)
        if (enabled[i])
            SpeedButton[i]->setEnabled(true);
    if (focus && focused != std::end(SpeedButton)) {
        const int from = int(focused - std::begin(SpeedButton));
        if (!enabled[size_t(from)]) {
            const int to = NearestEnabledButton(from, enabled);
            if (to >= 0)
                SpeedButton[to]->setFocus(Qt::OtherFocusReason);
        }
    }
    for (size_t i = 0; i < enabled.size(); ++i)
        if (!enabled[i])
            SpeedButton[i]->setEnabled(false);
}

void TRecordWindow::StoreRecord()
{
    if (!list)
        return;
    StoreFacts();
    const TListChangeReport changed(category);
    if (SpinEdit1)
        list->EditAmount = ToInt16(SpinEdit1->Number());
    if (SpinEdit2)
        list->EditVoltage = ToInt16(SpinEdit2->Number());
    if (Wattage)
        list->EditWattage = Wattage->Flags();
    if (Info().Has(Field::Description)) {
        list->EditDescription = StoredFromMemo(Memo1, shownMemo1.bytes, shownMemo1.text);
        list->EditNotes = StoredFromMemo(Memo2, shownMemo2.bytes, shownMemo2.text);
        list->EditFilename = StoredFromLine(ComboBox1->currentText(), shownFilename.bytes,
                                            shownFilename.text, FilenameLimit);
        if (newSchematicMode) {
            // The schematic being typed is added (or merged) at every store; the
            // mode stays on until a ShowRecord finishes it.
            list->EditName =
                StoredFromLine(Edit1->text(), shownName.bytes, shownName.text, NameLimit);
            if (ConfirmSchematicEntry())
                list->AddFromEditBuffer();
            return;
        }
    } else if (Memo1) {
        list->EditNotes = StoredFromMemo(Memo1, shownMemo1.bytes, shownMemo1.text);
    }
    list->StoreCurrentRecord();
}

void TRecordWindow::ShowStatus(const QStringList& wordings)
{
    const int room = Panel4->contentsRect().width() - 2 * Panel4->margin() - Panel4->indent();
    const QFontMetrics metrics = Panel4->fontMetrics();
    const auto fits = std::find_if(wordings.begin(), wordings.end(), [&](const QString& text) {
        return metrics.horizontalAdvance(text) <= room;
    });
    Panel4->setText(fits != wordings.end() ? *fits : wordings.back());
    Panel4->setToolTip(wordings.front());
    Panel4->setAccessibleDescription(Panel4->text() == wordings.front() ? QString()
                                                                        : wordings.front());
}

// What the status said belongs to the command before: the next one clears it.
void TRecordWindow::ClearStatus()
{
    ShowStatus({QString()});
    belowMinimumText.clear();
}

void TRecordWindow::RunCursorCommand(uint8_t command)
{
    if (!list)
        return;
    if (Info().HasInPlaceAdd() && newSchematicMode && (command == cmPrevious || command == cmNext))
        ShowRecord();
    StoreRecord();
    ClearStatus();
    list->RunCursorCommand(command);
    ShowRecord();
}

void TRecordWindow::SpeedButton3Click()
{
    if (!list)
        return;
    ClearStatus();
    if (Info().HasInPlaceAdd()) {
        AddNewSchematic();
        return;
    }
    StoreRecord();
    if (!ExecuteAddDialog(*list, Notation()))
        return;
    list->RunCursorCommand(cmAdd);
    NoteAddLimit();
    ShowRecord();
}

void TRecordWindow::AddNewSchematic()
{
    if (newSchematicMode)
        ShowRecord();
    else
        StoreRecord();
    Edit1->setReadOnly(false);
    ShowText(Edit1, QStringLiteral("(new)"));
    Edit1->selectAll();
    Memo1->clear();
    Memo2->clear();
    ComboBox1->clear();
    ComboBox1->clearEditText();
    shownName = {};
    shownMemo1 = {};
    shownMemo2 = {};
    shownFilename = {};
    entryAnswer.reset();
    newSchematicMode = true;
    // The facts belong to a record: the new schematic gets them once it is one.
    ShowFacts(false);
    Edit1->setFocus();
}

void TRecordWindow::FinishNewSchematic()
{
    if (Edit1->text().isEmpty())
        return;
    list->EditName = TextToStored(Edit1->text(), {}, NameLimit);
    list->EditDescription = StoredFromMemo(Memo1, shownMemo1.bytes, shownMemo1.text);
    list->EditNotes = StoredFromMemo(Memo2, shownMemo2.bytes, shownMemo2.text);
    list->EditFilename = StoredFromLine(ComboBox1->currentText(), shownFilename.bytes,
                                        shownFilename.text, FilenameLimit);
    if (ConfirmSchematicEntry()) {
        list->RunCursorCommand(cmAdd);
        NoteAddLimit();
    }
    newSchematicMode = false;
    Edit1->setReadOnly(true);
}

// The schematic being entered is added at every store and again when it is
// finished: the user is asked once per entry, and a Cancel drops the entry.
bool TRecordWindow::ConfirmSchematicEntry()
{
    MatchStoredKey(*list);
    std::string entry = list->EditName;
    for (const std::string* field : {&list->EditDescription, &list->EditNotes, &list->EditFilename})
        entry.append(1, '\0').append(*field);
    if (!entryAnswer || entryAnswer->first != entry)
        entryAnswer.emplace(entry, AskBeforeMerge(this, *list, Notation()));
    ApplyMergeAnswer(*list, entryAnswer->second);
    return entryAnswer->second != TMergeAnswer::Cancel;
}

void TRecordWindow::DeleteCurrentRecord()
{
    if (!list)
        return;
    StoreRecord();
    if (list->CurrentIndex >= 0 && list->CurrentIndex < list->Count()) {
        list->LoadCurrentRecord();
        deletedRecords.push_back({list->EditType, list->EditName, list->EditFilename,
                                  list->EditNotes, list->EditDescription, list->EditValue,
                                  list->EditAmount, list->EditVoltage, list->EditWattage});
        const QString key = EditKeyText(*list, Notation());
        ShowStatus({tr("Deleted %1. Ctrl+Z brings it back.").arg(key),
                    tr("Deleted %1; Ctrl+Z undoes.").arg(key),
                    tr("Deleted; Ctrl+Z brings it back.")});
    }
    list->RunCursorCommand(cmDelete);
    ShowRecord();
    // The delete button may have gone grey with the focus on it; the focus stays in
    // the window, where Ctrl+Z reaches it.
    if (!isAncestorOf(QApplication::focusWidget()))
        setFocus();
}

// A deleted record comes back through the add: a record added meanwhile with the
// same key takes its amount, and its fields only when the user agrees.
void TRecordWindow::BringBackDeleted()
{
    if (!list || deletedRecords.empty())
        return;
    StoreRecord();
    const DeletedRecord& deleted = deletedRecords.back();
    list->EditType = deleted.type;
    list->EditName = deleted.name;
    list->EditFilename = deleted.filename;
    list->EditNotes = deleted.notes;
    list->EditDescription = deleted.description;
    list->EditValue = deleted.value;
    list->EditAmount = deleted.amount;
    list->EditVoltage = deleted.voltage;
    list->EditWattage = deleted.wattage;
    const QString key = EditKeyText(*list, Notation());
    const TMergeAnswer answer = AskBeforeMerge(this, *list, Notation());
    if (answer != TMergeAnswer::Cancel) {
        ApplyMergeAnswer(*list, answer);
        deletedRecords.pop_back();
        list->RunCursorCommand(cmAdd);
        NoteAddLimit();
        ShowStatus({tr("Brought back %1.").arg(key), tr("Brought back the record.")});
    }
    ShowRecord();
}

void TRecordWindow::NoteAddLimit()
{
    // The add that takes the list past the limit keeps its record; the user is told.
    if (StoreError == TMessage::RecordLimit)
        addLimitPassed = true;
}

void TRecordWindow::ShowPendingMessages()
{
    if (std::exchange(addLimitPassed, false))
        ShowErrorMessage(TMessage::RecordLimit);
}

bool TRecordWindow::FormClose()
{
    StoreRecord();
    // A load that failed left an empty list; writing it would replace a file that
    // could not be read with nothing.
    const bool keepFile = loadFailed && list->Count() == 0;
    if (!keepFile) {
        SetStatusText(QString::fromLatin1(SavingText));
        list->SaveDataFile();
        ForgetDeletedFacts();
        TellBackup();
    }
    ReleaseList();
    return true;
}

void TRecordWindow::TellBackup()
{
    const std::string& backup = list->LastBackupPath();
    if (!backup.empty())
        qCDebug(lcBackup) << "saving" << list->DataFilePath().c_str() << "kept" << backup.c_str();
    if (backup.empty() || std::exchange(backupReported, true))
        return;
    const bool changedOnDisk = list->LastBackupReason() == BackupReason::ChangedOnDisk;
    const QString text =
        changedOnDisk ? tr("Another program changed this data file on disk while its window was "
                           "open. The window's records are saved in its place.\n\nThe other "
                           "version of the file is kept in:\n%1")
                      : tr("This data file could not be read in full when it was opened, so the "
                           "records that could not be read are not in the saved file.\n\nA copy "
                           "of the file as it was is kept in:\n%1");
    QMessageBox box(QMessageBox::Information, windowTitle(),
                    text.arg(QString::fromStdString(backup)), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("BackupKept"));
    SetHelpTopic(&box, changedOnDisk ? QStringLiteral("idChangedOnDisk")
                                     : QStringLiteral("idBackupKept"));
    box.exec();
}

void TRecordWindow::ReleaseList()
{
    ReportOpenList(category, nullptr);
    list->FreeItems();
    list.reset();
    ClearStatusText();
    CategoryWindowOpen.at(category) = false;
}

bool TRecordWindow::CloseWithSave()
{
    for (;;) {
        try {
            return FormClose();
        } catch (const EErro& error) {
            switch (AskWhenCloseCannotSave(this, error)) {
            case TCloseChoice::Retry:
                break;
            case TCloseChoice::SaveCopy:
                if (SaveCopyElsewhere()) {
                    ReleaseList();
                    return true;
                }
                break;
            case TCloseChoice::CloseWithoutSaving:
                if (ConfirmCloseWithoutSaving(this, windowTitle(), WhatCloseWouldLose())) {
                    ReleaseList();
                    return true;
                }
                break;
            case TCloseChoice::KeepOpen:
                // The window stays as it was before the close: no save is under way.
                ClearStatusText();
                return false;
            }
        }
    }
}

bool TRecordWindow::SaveCopyElsewhere()
{
    const QString fileName = QString::fromStdString(list->DataFilePath());
    QFileDialog dialog(this, tr("Save a copy of %1 in").arg(windowTitle()));
    dialog.setObjectName(QStringLiteral("SaveCopyDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDirectory(QDir::homePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString target = QDir(dialog.selectedFiles().constFirst()).filePath(fileName);
    const TFileIdentity there = FileIdentityOf(target.toStdString());
    const TFileIdentity own = FileIdentityOf(list->DataFilePath());
    if (there.Exists && own.Exists && there.Device == own.Device && there.Inode == own.Inode) {
        QMessageBox::information(this, windowTitle(),
                                 tr("%1 in that folder is the data file this window saves to. "
                                    "Choose another folder, or Retry.")
                                     .arg(fileName));
        return false;
    }
    if (there.Exists &&
        QMessageBox::question(this, windowTitle(),
                              tr("%1 already exists. Replace it?").arg(target)) != QMessageBox::Yes)
        return false;
    QString saved;
    try {
        saved = QString::fromStdString(
            list->SaveCopy(dialog.selectedFiles().constFirst().toStdString()));
    } catch (const EErro& error) {
        ShowWriteError(error);
        return false;
    }
    QMessageBox box(QMessageBox::Information, windowTitle(),
                    tr("The records of %1 are saved in:\n%2\n\nThe data file in the data "
                       "folder is as it was. To work with the copy, start Vexal in that "
                       "folder.")
                        .arg(windowTitle(), saved),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("CopySaved"));
    box.exec();
    return true;
}

void TRecordWindow::ForgetDeletedFacts()
{
    std::vector<TPartKey> gone;
    for (const DeletedRecord& deleted : deletedRecords) {
        // A record added again with the same key keeps the facts.
        if (Info().KeyIsValue()) {
            if (!list->FindKey(deleted.value))
                gone.push_back(PartKeyOfCode(category, deleted.value));
        } else {
            const std::string& key = Info().HasInPlaceAdd() ? deleted.name : deleted.type;
            if (!list->HasKey(key))
                gone.push_back(PartKeyOfText(category, key));
        }
    }
    deletedRecords.clear();
    if (gone.empty())
        return;
    try {
        PartFacts().RemoveParts(gone);
    } catch (const std::exception& error) {
        // The records are saved; their facts rows stay until a later save.
        QMessageBox::warning(this, windowTitle(),
                             tr("The facts of the deleted records could not be removed from "
                                "%1: %2.")
                                 .arg(QString::fromStdString(PartFacts().Path()),
                                      QString::fromLocal8Bit(error.what())));
    }
}

QString TRecordWindow::WhatCloseWouldLose() const
{
    const QString file = QString::fromStdString(list->DataFilePath());
    const int records = list->Count();
    const QString held = records == 1 ? tr("The window holds one record.")
                                      : tr("The window holds %1 records.").arg(records);
    const int changes = list->UnsavedChanges();
    QString lost;
    if (changes == 0)
        lost = tr("No record has changed since the window was opened, so nothing is lost");
    else if (changes == 1)
        lost = tr("The one change made since the window was opened (a record added, changed "
                  "or deleted) will be lost");
    else
        lost = tr("The %1 changes made since the window was opened (records added, changed "
                  "or deleted) will be lost")
                   .arg(changes);
    return tr("%1; %2 stays as it is. %3").arg(lost, file, held);
}

void TRecordWindow::closeEvent(QCloseEvent* event)
{
    if (closed) {
        event->accept();
        return;
    }
    if (closing || !list) {
        // A close asked for while the save lets queued events run.
        event->ignore();
        return;
    }
    closing = true;
    bool done = false;
    try {
        done = CloseWithSave();
    } catch (...) {
        closing = false;
        event->ignore();
        PassOn(std::current_exception());
        return;
    }
    closing = false;
    if (!done) {
        event->ignore();
        return;
    }
    closed = true;
    QMdiSubWindow::closeEvent(event);
    event->accept();
}

TTipo1Window::TTipo1Window(QWidget* parent) : TRecordWindow(1, parent)
{
}
TTipo2Window::TTipo2Window(QWidget* parent) : TRecordWindow(2, parent)
{
}
TTipo3Window::TTipo3Window(QWidget* parent) : TRecordWindow(3, parent)
{
}
TTipo4Window::TTipo4Window(QWidget* parent) : TRecordWindow(4, parent)
{
}
TTipo5Window::TTipo5Window(QWidget* parent) : TRecordWindow(5, parent)
{
}
TTipo6Window::TTipo6Window(QWidget* parent) : TRecordWindow(6, parent)
{
}
TTipo7Window::TTipo7Window(QWidget* parent) : TRecordWindow(7, parent)
{
}

TRecordWindow* CreateRecordWindow(uint8_t kind, QWidget* parent)
{
    auto* area = qobject_cast<QMdiArea*>(parent);
    QWidget* owner = area ? nullptr : parent;
    TRecordWindow* window = nullptr;
    switch (kind) {
    case 1:
        window = new TTipo1Window(owner);
        break;
    case 2:
        window = new TTipo2Window(owner);
        break;
    case 3:
        window = new TTipo3Window(owner);
        break;
    case 4:
        window = new TTipo4Window(owner);
        break;
    case 5:
        window = new TTipo5Window(owner);
        break;
    case 6:
        window = new TTipo6Window(owner);
        break;
    case 7:
        window = new TTipo7Window(owner);
        break;
    default:
        return nullptr;
    }
    if (area)
        area->addSubWindow(window);
    window->show();
    return window;
}
