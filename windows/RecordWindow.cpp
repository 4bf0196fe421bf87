#include "windows/RecordWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <utility>

#include "dialogs/AddItemDlg.h"
#include "dialogs/Listing.h"
#include "store/Categories.h"
#include "store/Messages.h"
#include "store/Records.h"
#include "store/ValueCodec.h"
#include "widgets/Accessible.h"
#include "widgets/CategoryText.h"
#include "widgets/Icons.h"
#include "widgets/SpinField.h"
#include "widgets/StatusLine.h"
#include "widgets/StoredText.h"
#include "widgets/TextLimits.h"
#include "windows/DocumentComboBox.h"
#include "windows/DocumentLink.h"
#include "windows/Find.h"
#include "windows/SearchedLists.h"

// What differs between the seven window kinds.
enum class TKeyField { Type, Value, Name };

struct TWindowKind
{
    int ClientWidth;
    int ClientHeight;
    TKeyField Key;
    bool KeyUpperCase;
    bool Amount;
    bool Voltage;
    bool Notes;               // Memo1 holds EditNotes
    const char* WattageFrame; // object name of the wattage frame, or nullptr
    int AmountBefore;         // what the amount field shows before any record
    int VoltageBefore;
};

namespace {
constexpr std::array<TWindowKind, 7> WindowKinds = {{
    {340, 259, TKeyField::Type, true, true, false, true, nullptr, 0, 0},
    {340, 259, TKeyField::Value, true, true, false, false, "RadioGroup1", 0, 0},
    {340, 259, TKeyField::Type, true, true, false, false, "RadioGroup1", 0, 0},
    {331, 209, TKeyField::Value, false, true, true, false, nullptr, 1, 0},
    {340, 259, TKeyField::Value, false, true, false, true, nullptr, 0, 0},
    {352, 303, TKeyField::Type, true, true, true, false, "GroupBox1", 0, 1},
    {377, 289, TKeyField::Name, true, false, false, false, nullptr, 0, 0},
}};

// A schematic's name is typed in up to 30 bytes; a stored one may hold 50.
constexpr std::size_t NameTypedBytes = 30;

const char* const LoadingText = "Loading records. This may take a while...";
const char* const SavingText = "Saving records. This may take a while...";

struct TButtonInfo
{
    const char* Glyph;
    const char* Hint;
};
constexpr std::array<TButtonInfo, 8> Buttons = {{
    {"glyph-first", "Jump to the first record "},
    {"glyph-previous", "Jump to the previous record"},
    {"glyph-add", "Add a new record"},
    {"glyph-delete", "Delete the current record"},
    {"glyph-next", "Jump to the next record"},
    {"glyph-last", "Jump to the last record"},
    {"glyph-find", "Find a record"},
    {"glyph-list", "List all the records"},
}};

// Shows a stored text as it is, past the typing rules of the field.
void ShowText(QLineEdit* edit, const QString& text)
{
    const QValidator* rules = edit->validator();
    edit->setValidator(nullptr);
    edit->setText(text);
    edit->setValidator(rules);
}

ErrorPassOn& CurrentPassOn()
{
    static ErrorPassOn passOn;
    return passOn;
}

void PassOn(std::exception_ptr error)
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
    client->setFixedSize(k.ClientWidth, k.ClientHeight);

    auto* outer = new QVBoxLayout(client);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The field area.
    Bevel1 = new QFrame(client);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* fields = new QGridLayout(Bevel1);
    fields->setContentsMargins(10, 10, 10, 10);
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(6);
    fields->setColumnStretch(1, 1);
    int row = 0;
    QList<QWidget*> tabOrder;

    auto addLabel = [&](const QString& caption, QWidget* buddy, Qt::Alignment align = {}) {
        auto* label = new QLabel(caption, Bevel1);
        label->setBuddy(buddy);
        buddy->setAccessibleName(AccessibleCaption(caption));
        fields->addWidget(label, row, 0, align | Qt::AlignLeft);
        return label;
    };

    Edit1 = new QLineEdit(Bevel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    switch (k.Key) {
    case TKeyField::Type:
        LimitLineEdit(Edit1, TypeLimit, true, static_cast<int>(TypeLimit));
        Edit1->setEnabled(false);
        addLabel(QStringLiteral("&Type:"), Edit1);
        break;
    case TKeyField::Value:
        LimitLineEdit(Edit1, ValueChars, k.KeyUpperCase, ValueChars);
        Edit1->setEnabled(false);
        addLabel(QStringLiteral("&Value:"), Edit1);
        break;
    case TKeyField::Name:
        // A stored name may hold up to 50 bytes; a new one is typed with up to 30.
        LimitLineEdit(Edit1, NameTypedBytes, true, static_cast<int>(NameLimit));
        addLabel(QStringLiteral("&Name:"), Edit1);
        break;
    }
    fields->addWidget(Edit1, row++, 1);
    tabOrder << Edit1;

    if (k.Amount) {
        SpinEdit1 = NewAmountField(k.AmountBefore, Bevel1);
        addLabel(QStringLiteral("&Amount:"), SpinEdit1);
        fields->addWidget(SpinEdit1, row++, 1, Qt::AlignLeft);
        tabOrder << SpinEdit1;
    }
    if (k.Voltage) {
        SpinEdit2 = NewVoltageField(k.VoltageBefore, Bevel1);
        addLabel(QStringLiteral("&Voltage (V):"), SpinEdit2);
        fields->addWidget(SpinEdit2, row++, 1, Qt::AlignLeft);
        tabOrder << SpinEdit2;
    }

    auto addMemo = [&](const char* name, const QString& caption) {
        auto* memo = new QPlainTextEdit(Bevel1);
        memo->setObjectName(QString::fromLatin1(name));
        memo->setTabChangesFocus(true);
        LimitMemo(memo, NotesLimit);
        addLabel(caption, memo, Qt::AlignTop);
        fields->addWidget(memo, row, 1);
        fields->setRowStretch(row++, 1);
        tabOrder << memo;
        return memo;
    };
    if (k.Notes)
        Memo1 = addMemo("Memo1", QStringLiteral("&Notes:"));
    if (k.Key == TKeyField::Name) {
        Memo1 = addMemo("Memo1", QStringLiteral("&Description:"));
        Memo2 = addMemo("Memo2", QStringLiteral("&Notes:"));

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
        addLabel(QStringLiteral("&Filename:"), ComboBox1);
        fields->addLayout(fileRow, row++, 1);
        tabOrder << ComboBox1 << SpeedButton11;
    }

    if (k.WattageFrame) {
        auto* frame = new QGroupBox(QStringLiteral(" &Wattage "), Bevel1);
        frame->setObjectName(QString::fromLatin1(k.WattageFrame));
        frame->setAccessibleName(QStringLiteral("Wattage"));
        auto* grid = new QGridLayout(frame);
        grid->setContentsMargins(10, 4, 10, 6);
        grid->setVerticalSpacing(2);
        for (int i = 0; i < 8; ++i) {
            CheckBox[i] = new QCheckBox(QString::fromLatin1(WattageCaptions[i]), frame);
            CheckBox[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
            CheckBox[i]->setAccessibleName(QString::fromLatin1(WattageCaptions[i]));
            grid->addWidget(CheckBox[i], i % 3, i / 3);
            tabOrder << CheckBox[i];
        }
        fields->addWidget(frame, row, 0, 1, 2);
        fields->setRowStretch(row++, 1);
    } else if (!Memo1) {
        fields->setRowStretch(row++, 1);
    }
    outer->addWidget(Bevel1, 1);

    // The button bar.
    Panel1 = new QFrame(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    if (kind == 1)
        Panel1->setProperty("helpContext", 5);
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(4, 3, 4, 3);
    bar->setSpacing(2);
    for (int i = 0; i < 8; ++i) {
        auto* button = new QToolButton(Panel1);
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        button->setAutoRaise(true);
        button->setIcon(IconByName(QString::fromLatin1(Buttons[i].Glyph)));
        button->setIconSize(QSize(20, 20));
        button->setFixedSize(32, 30);
        // The hint reaches the frame's status line; there are no pop-up hints.
        button->setStatusTip(QString::fromLatin1(Buttons[i].Hint));
        button->setAccessibleName(QString::fromLatin1(Buttons[i].Hint).trimmed());
        SpeedButton[i] = button;
        bar->addWidget(button);
        tabOrder << button;
    }
    bar->addStretch(1);
    outer->addWidget(Panel1);

    // The position line.
    Panel2 = new QFrame(client);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* status = new QHBoxLayout(Panel2);
    status->setContentsMargins(1, 1, 1, 1);
    status->setSpacing(2);
    Panel3 = new QLabel(Panel2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedWidth(112);
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel3->setAccessibleName(QStringLiteral("Position"));
    Panel4 = new QLabel(Panel2);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status->addWidget(Panel3);
    status->addWidget(Panel4, 1);
    outer->addWidget(Panel2);

    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(SpeedButton[0], &QToolButton::clicked, this, [this] { RunCursorCommand(cmFirst); });
    connect(SpeedButton[1], &QToolButton::clicked, this, [this] { RunCursorCommand(cmPrevious); });
    connect(SpeedButton[2], &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton[3], &QToolButton::clicked, this, [this] { RunCursorCommand(cmDelete); });
    connect(SpeedButton[4], &QToolButton::clicked, this, [this] { RunCursorCommand(cmNext); });
    connect(SpeedButton[5], &QToolButton::clicked, this, [this] { RunCursorCommand(cmLast); });
    connect(SpeedButton[6], &QToolButton::clicked, this, [this] {
        if (list)
            FindRecord(*this);
    });
    connect(SpeedButton[7], &QToolButton::clicked, this, [this] {
        if (!list)
            return;
        if (ListingStoresCurrentRecord(list->Kind()))
            StoreRecord();
        ListRecords(*list);
    });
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

    setWidget(client);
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
    switch (Layout().Key) {
    case TKeyField::Type:
        ShowText(Edit1, StoredToText(list->EditType));
        break;
    case TKeyField::Value:
        Edit1->setText(QString::fromStdString(ValueCodeToStr(list->EditValue, Notation())));
        break;
    case TKeyField::Name:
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
    if (kind == 7) {
        showMemo(Memo1, list->EditDescription, shownMemo1);
        showMemo(Memo2, list->EditNotes, shownMemo2);
        ShowText(ComboBox1->lineEdit(), StoredToText(list->EditFilename));
        shownFilename = {list->EditFilename, ComboBox1->currentText()};
    } else if (Memo1) {
        showMemo(Memo1, list->EditNotes, shownMemo1);
    }
    if (CheckBox[0]) {
        for (int i = 0; i < 8; ++i)
            CheckBox[i]->setChecked((list->EditWattage >> i) & 1);
    }
}

void TRecordWindow::ShowRecord()
{
    if (!list)
        return;
    const TListChangeReport changed(category);
    if (kind == 7 && newSchematicMode)
        FinishNewSchematic();

    const int n = list->Count();
    const int c = list->CurrentIndex;
    for (QToolButton* button : SpeedButton)
        button->setEnabled(false);
    Panel3->setText(QStringLiteral("%1:%2").arg(c + 1).arg(n));
    SpeedButton[2]->setEnabled(n - 1 < RecordLimit);
    SpeedButton[0]->setEnabled(c > 0 && n > 1);
    SpeedButton[1]->setEnabled(c > 0 && n > 1);
    SpeedButton[4]->setEnabled(c < n - 1 && n > 1);
    SpeedButton[5]->setEnabled(c < n - 1 && n > 1);
    if (n > 0) {
        SpeedButton[3]->setEnabled(true);
        SpeedButton[6]->setEnabled(true);
        SpeedButton[7]->setEnabled(true);
        list->LoadCurrentRecord();
        ShowFields();
    }
    ShowPendingMessages();
}

void TRecordWindow::StoreRecord()
{
    if (!list)
        return;
    const TListChangeReport changed(category);
    if (SpinEdit1)
        list->EditAmount = ToInt16(SpinEdit1->Number());
    if (SpinEdit2)
        list->EditVoltage = ToInt16(SpinEdit2->Number());
    if (CheckBox[0]) {
        uint8_t flags = 0;
        for (int i = 0; i < 8; ++i) {
            if (CheckBox[i]->isChecked())
                flags |= static_cast<uint8_t>(1u << i);
        }
        list->EditWattage = flags;
    }
    if (kind == 7) {
        list->EditDescription = StoredFromMemo(Memo1, shownMemo1.bytes, shownMemo1.text);
        list->EditNotes = StoredFromMemo(Memo2, shownMemo2.bytes, shownMemo2.text);
        list->EditFilename = StoredFromLine(ComboBox1->currentText(), shownFilename.bytes,
                                            shownFilename.text, FilenameLimit);
        if (newSchematicMode) {
            // The schematic being typed is added (or merged) at every store; the
            // mode stays on until a ShowRecord finishes it.
            list->EditName =
                StoredFromLine(Edit1->text(), shownName.bytes, shownName.text, NameLimit);
            list->AddFromEditBuffer();
            return;
        }
    } else if (Memo1) {
        list->EditNotes = StoredFromMemo(Memo1, shownMemo1.bytes, shownMemo1.text);
    }
    list->StoreCurrentRecord();
}

void TRecordWindow::RunCursorCommand(uint8_t command)
{
    if (!list)
        return;
    if (kind == 7 && newSchematicMode && (command == cmPrevious || command == cmNext))
        ShowRecord();
    StoreRecord();
    list->RunCursorCommand(command);
    ShowRecord();
}

void TRecordWindow::SpeedButton3Click()
{
    if (!list)
        return;
    if (kind == 7) {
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
    newSchematicMode = true;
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
    list->RunCursorCommand(cmAdd);
    NoteAddLimit();
    newSchematicMode = false;
    Edit1->setReadOnly(true);
}

void TRecordWindow::NoteAddLimit()
{
    // The add that takes the list past the limit keeps its record; the user is told.
    if (StoreError == 13)
        addLimitPassed = true;
}

void TRecordWindow::ShowPendingMessages()
{
    if (std::exchange(addLimitPassed, false))
        ShowErrorMessage(13);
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
        const std::string& backup = list->LastBackupPath();
        if (!backup.empty() && !std::exchange(backupReported, true)) {
            QMessageBox::information(
                this, windowTitle(),
                tr("This data file could not be read in full when it was opened, so the "
                   "records that could not be read are not in the saved file.\n\nA copy of "
                   "the file as it was is kept in:\n%1")
                    .arg(QString::fromStdString(backup)));
        }
    }
    ReportOpenList(category, nullptr);
    list->FreeItems();
    list.reset();
    ClearStatusText();
    CategoryWindowOpen.at(category) = false;
    return true;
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
    try {
        FormClose();
    } catch (...) {
        closing = false;
        event->ignore();
        PassOn(std::current_exception());
        return;
    }
    closing = false;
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
