// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "dialogs/ExportDlg.h"
#include "dialogs/ImportDlg.h"
#include "help/ContextHelp.h"
#include "help/Help.h"
#include "shell/AboutBox.h"
#include "shell/FrameCategoryLists.h"
#include "shell/HintTracker.h"
#include "shell/MenuTable.h"
#include "shell/OpenCategory.h"
#include "shell/Settings.h"
#include "store/Categories.h"
#include "store/CategorySearch.h"
#include "widgets/Accessible.h"
#include "widgets/HelpRequest.h"
#include "widgets/Icons.h"
#include "widgets/MessageDialog.h"
#include "widgets/Mnemonics.h"
#include "widgets/PrintFont.h"
#include "widgets/StatusLine.h"
#include "windows/FindAllWindow.h"
#include "windows/LabelDlg.h"
#include "windows/PartsListWindow.h"
#include "windows/SearchedLists.h"
#include "windows/ShoppingListModel.h"
#include "windows/ShoppingListWindow.h"
#include "windows/StorageLocationsWindow.h"

namespace {

// Qt's font dialog names its lists and edits for no screen reader: each edit
// takes its label's caption ("Font", "Font style", "Size"), each list the same
// with " list", the sample field "Sample".
void NameFontDialogControls(QFontDialog* dialog)
{
    QStringList captions;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!label->buddy())
            continue;
        captions << AccessibleCaption(label->text());
        if (label->buddy()->accessibleName().isEmpty())
            label->buddy()->setAccessibleName(captions.back());
    }
    const QList<QListView*> lists = dialog->findChildren<QListView*>();
    for (qsizetype i = 0; i < lists.size() && i < captions.size(); ++i)
        lists[i]->setAccessibleName(captions[i] + QStringLiteral(" list"));
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
        if (edit->accessibleName().isEmpty())
            edit->setAccessibleName(QStringLiteral("Sample"));
}
TMainForm* Instance = nullptr;

constexpr int FrameHelpContext = 4;
constexpr int PanelHeight = 20;
constexpr int StatusPixelSize = 11;
constexpr QPoint FallbackPosition(20, 20);
// The classic desktop colour: the client area looks like the desktop behind it.
const QColor DesktopBackground(0x3a, 0x6e, 0xa5);
const char* const HelpContextProperty = "helpContext";

// The frame's icon at the sizes the build rendered to bare pixels, so that the
// first frame needs neither the SVG icon engine nor its renderer; the SVG itself
// should those be missing.
QIcon FrameIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128}) {
        const QPixmap pixmap = BarePixels(QStringLiteral(":/pictures/mainicon-%1.rgba").arg(size));
        if (!pixmap.isNull())
            icon.addPixmap(pixmap);
    }
    return icon.isNull() ? IconByName(QStringLiteral("MAINICON")) : icon;
}

// A new main window's size: what fits the screen comfortably.
QSize DefaultFrameSize(const QScreen* screen)
{
    const QSize wanted(800, 600);
    if (!screen)
        return wanted;
    const QSize available = screen->availableGeometry().size() * 0.85;
    return wanted.boundedTo(available);
}

// The saved position, unless it would put the frame wholly off every screen.
QPoint PlacedPosition(QPoint saved, QSize size)
{
    const QRect frame(saved, size);
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens)
        if (screen->geometry().intersects(frame))
            return saved;
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().topLeft() + FallbackPosition : FallbackPosition;
}
} // namespace

TMainForm* MainForm()
{
    return Instance;
}

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    Instance = this;
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Vexal"));
    setAccessibleName(windowTitle());
    setWindowIcon(FrameIcon());
    setFont(SystemFont());
    setProperty(HelpContextProperty, FrameHelpContext);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    mdiArea = new QMdiArea(client);
    mdiArea->setObjectName(QStringLiteral("MdiArea"));
    mdiArea->setAccessibleName(QStringLiteral("Windows"));
    mdiArea->setBackground(DesktopBackground);
    // Closing the active child activates the one used before it.
    mdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->addWidget(mdiArea, 1);

    auto* panel = new QFrame(client);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(PanelHeight);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    statusBar = new TStatusLabel(panel);
    statusBar->setObjectName(QStringLiteral("StatusBar"));
    statusBar->setAccessibleName(QStringLiteral("Status line"));
    statusBar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusBar->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    statusBar->setTextFormat(Qt::PlainText);
    statusBar->setIndent(2);
    QFont statusFont(QStringLiteral("Arial"));
    statusFont.setPixelSize(StatusPixelSize);
    statusBar->setFont(statusFont);
    panelLayout->addWidget(statusBar);
    column->addWidget(panel);
    setCentralWidget(client);

    BuildMenus();
    FormCreate();
}

TMainForm::~TMainForm()
{
    FormDestroy();
    if (InstalledCategorySearch() == categorySearch.get())
        InstallCategorySearch(nullptr);
    // Children still alive (closed ones too, until their deferred deletion) go
    // with the frame's widgets, after its menus: they must not call back.
    for (QMdiSubWindow* child : mdiArea->findChildren<QMdiSubWindow*>()) {
        child->removeEventFilter(this);
        disconnect(child, nullptr, this, nullptr);
    }
    if (Instance == this)
        Instance = nullptr;
}

void TMainForm::FormCreate()
{
    resize(DefaultFrameSize(QGuiApplication::primaryScreen()));
    move(PlacedPosition(QPoint(SavedLeft, SavedTop), size()));
    // Menu entries send their hints to the frame as status-tip events (see event());
    // the tracker feeds the hints of the controls under the pointer.
    hintTracker = new THintTracker(this);
    hintTracker->Install();
    // F1 on a control with a help context of its own shows that context.
    (new TContextHelp(this))->Install();
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &TMainForm::UpdateMenuItems);
    // Once a child's activation is over, the keyboard works in it: its controls,
    // Ctrl+Tab / Ctrl+Shift+Tab to the next and previous window, and Ctrl+F4
    // (its window menu's Close) to close it.
    connect(mdiArea, &QMdiArea::subWindowActivated, this,
            [this] { QTimer::singleShot(0, this, &TMainForm::FocusActiveChild); });
    SetStatusPanel(statusBar);
    CategoryWindowOpen.fill(false);
    shoppingList = new TShoppingListModel(ShoppingFileName, this);
    categorySearch = std::make_shared<TCategorySearch>();
    InstallCategorySearch(categorySearch.get());
    UpdateMenuItems();
}

void TMainForm::FormDestroy()
{
    disconnect(mdiArea, &QMdiArea::subWindowActivated, this, &TMainForm::UpdateMenuItems);
    SetStatusPanel(nullptr);
    SavedLeft = static_cast<int16_t>(pos().x());
    SavedTop = static_cast<int16_t>(pos().y());
    if (!WriteSettings())
        ShowExceptionMessage(QStringLiteral("Unable to write to %1").arg(SettingsFilePath()));
}

void TMainForm::BuildMenus()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    menuBar()->setAccessibleName(QStringLiteral("Menu bar"));
    QMenu* menus[3] = {nullptr, nullptr, nullptr};
    for (const TMenuItem& item : MenuItems) {
        const QString name = QString::fromLatin1(item.Name);
        const QString caption = QString::fromLatin1(item.Caption);
        QWidget* owner = item.Level == 0 ? static_cast<QWidget*>(menuBar()) : menus[item.Level - 1];
        QAction* action = nullptr;
        if (item.Command == TMenuCommand::Menu) {
            auto* menu = new QMenu(caption, owner);
            menu->setObjectName(name);
            menu->setAccessibleName(AccessibleCaption(caption));
            menu->installEventFilter(this);
            menus[item.Level] = menu;
            if (item.Level == 0)
                menuBar()->addMenu(menu);
            else
                menus[item.Level - 1]->addMenu(menu);
            action = menu->menuAction();
        } else if (item.Command == TMenuCommand::Separator) {
            // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): MenusNestInOrder()
            action = menus[item.Level - 1]->addSeparator();
        } else {
            // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): MenusNestInOrder()
            action = menus[item.Level - 1]->addAction(caption);
        }
        action->setObjectName(name);
        action->setStatusTip(LongHint(QString::fromLatin1(item.Hint)));
        if (item.HelpContext)
            action->setProperty(HelpContextProperty, item.HelpContext);
        if (*item.Shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(item.Shortcut)));
        if (item.Command == TMenuCommand::Menu || item.Command == TMenuCommand::Separator)
            continue;
        const TMenuCommand command = item.Command;
        const uint8_t category = item.Category;
        connect(action, &QAction::triggered, this,
                [this, command, category] { RunMenuCommand(static_cast<int>(command), category); });
        switch (command) {
        case TMenuCommand::Cascade:
        case TMenuCommand::Tile:
        case TMenuCommand::Arrange:
        case TMenuCommand::MinimizeAll:
            windowCommands.append(action);
            windowMenu = menus[0];
            break;
        default:
            break;
        }
    }
    connect(windowMenu, &QMenu::aboutToShow, this, &TMainForm::FillWindowList);
    // F10 opens the first menu from anywhere in the frame, its child windows too.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setObjectName(QStringLiteral("MenuBarKey"));
    connect(f10, &QShortcut::activated, this, [this] {
        const QList<QAction*> menus = menuBar()->actions();
        if (!menus.isEmpty())
            menuBar()->setActiveAction(menus.first());
    });
}

void TMainForm::RunMenuCommand(int command, int category)
{
    switch (static_cast<TMenuCommand>(command)) {
    case TMenuCommand::ShopingList:
        ShopingList1Click();
        break;
    case TMenuCommand::Options:
        Options1Click();
        break;
    case TMenuCommand::FindAll:
        FindAll1Click();
        break;
    case TMenuCommand::StorageLocations:
        StorageLocations1Click();
        break;
    case TMenuCommand::PrintLabels:
        PrintLabels1Click();
        break;
    case TMenuCommand::PartsList:
        PartsList1Click();
        break;
    case TMenuCommand::ExportCsv:
        ExportToCsv1Click();
        break;
    case TMenuCommand::ImportCsv:
        ImportFromCsv1Click();
        break;
    case TMenuCommand::Exit:
        Exit1Click();
        break;
    case TMenuCommand::Category:
        OpenCategoryWindow(static_cast<uint8_t>(category));
        break;
    case TMenuCommand::Cascade:
        WindowCascadeItemClick();
        break;
    case TMenuCommand::Tile:
        WindowTileItemClick();
        break;
    case TMenuCommand::Arrange:
        WindowArrangeItemClick();
        break;
    case TMenuCommand::MinimizeAll:
        WindowMinimizeItemClick();
        break;
    case TMenuCommand::Contents:
        Contents1Click();
        break;
    case TMenuCommand::Search:
        SearchforHelpOn1Click();
        break;
    case TMenuCommand::HowToUse:
        HowtoUseHelp1Click();
        break;
    case TMenuCommand::About:
        About1Click();
        break;
    case TMenuCommand::Menu:
    case TMenuCommand::Separator:
        break;
    }
}

QList<QMdiSubWindow*> TMainForm::ChildWindows() const
{
    QList<QMdiSubWindow*> children = mdiArea->subWindowList(QMdiArea::CreationOrder);
    // A child that has closed stays in the area's list until it is deleted.
    children.removeIf([](const QMdiSubWindow* child) { return child->isHidden(); });
    return children;
}

void TMainForm::AddChildWindow(QMdiSubWindow* child)
{
    child->setAttribute(Qt::WA_DeleteOnClose);
    if (!mdiArea->subWindowList().contains(child))
        mdiArea->addSubWindow(child);
    // A window that can be resized opens no larger than the area, so that its
    // buttons are not hidden beyond the frame's edge (category windows are fixed).
    if (child->minimumSize() != child->maximumSize())
        child->resize(child->size().boundedTo(mdiArea->viewport()->size()));
    // The menu bar's letters win inside the frame: a field of the child whose
    // caption uses one takes another letter of its caption.
    KeepMnemonicsApart(child, MenuBarLetters(menuBar()));
    child->installEventFilter(this);
    connect(child, &QObject::destroyed, this, &TMainForm::UpdateMenuItems);
    // A message shown while the child opened (a damaged data file) took the
    // activation away; when the frame gets it back the area would give it to the
    // child active before. The new child is the active one.
    openedChild = child;
    QTimer::singleShot(0, this, &TMainForm::FocusActiveChild);
}

void TMainForm::UpdateMenuItems()
{
    const bool any = !ChildWindows().isEmpty();
    for (QAction* command : std::as_const(windowCommands))
        command->setEnabled(any);
}

void TMainForm::FillWindowList()
{
    qDeleteAll(windowListEntries);
    windowListEntries.clear();
    const QList<QMdiSubWindow*> children = ChildWindows();
    if (children.isEmpty())
        return;
    windowListEntries.append(windowMenu->addSeparator());
    const QMdiSubWindow* active = mdiArea->activeSubWindow();
    int number = 1;
    for (QMdiSubWindow* child : children) {
        QString caption = child->windowTitle();
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* entry =
            windowMenu->addAction(number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(caption)
                                              : QStringLiteral("%1 %2").arg(number).arg(caption));
        entry->setObjectName(QStringLiteral("WindowListEntry%1").arg(number));
        entry->setCheckable(true);
        entry->setChecked(child == active);
        QPointer<QMdiSubWindow> target = child;
        connect(entry, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            mdiArea->setActiveSubWindow(target);
        });
        windowListEntries.append(entry);
        ++number;
    }
}

void TMainForm::FocusActiveChild()
{
    if (openedChild && isActiveWindow()) {
        QMdiSubWindow* opened = std::exchange(openedChild, nullptr);
        if (opened->isVisible() && mdiArea->activeSubWindow() != opened) {
            mdiArea->setActiveSubWindow(opened);
            return; // the activation comes back here
        }
    }
    QMdiSubWindow* child = mdiArea->activeSubWindow();
    if (!child || !child->isVisible() || !isActiveWindow())
        return;
    const QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == child || child->isAncestorOf(focus)))
        return;
    // The control that had the keyboard last, else the first in tab order.
    QWidget* last = child->focusWidget();
    if (last && last != child && last->isEnabled() && last->isVisible() &&
        child->isAncestorOf(last)) {
        last->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    for (QWidget* w = child->nextInFocusChain(); w && w != child; w = w->nextInFocusChain()) {
        if (child->isAncestorOf(w) && w->isEnabled() && w->isVisible() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    child->setFocus(Qt::ActiveWindowFocusReason);
}

void TMainForm::ShopingList1Click()
{
    if (shoppingWindow && !shoppingWindow->isHidden()) {
        if (shoppingWindow->isMinimized())
            shoppingWindow->showNormal();
        mdiArea->setActiveSubWindow(shoppingWindow);
        return;
    }
    shoppingWindow = new TShoppingListWindow(*shoppingList);
    AddChildWindow(shoppingWindow);
    shoppingWindow->show();
    shoppingWindow->Open();
}

void TMainForm::Options1Click()
{
    QFont start = CurrentPrintFont();
    if (start.pixelSize() > 0)
        start.setPointSizeF(start.pixelSize() * 72.0 / logicalDpiY());
    QFontDialog* dialog = FontDialog1();
    dialog->setCurrentFont(start);
    if (dialog->exec() == QDialog::Accepted)
        SetPrintFont(dialog->selectedFont());
}

QFontDialog* TMainForm::FontDialog1()
{
    // Made on first use: building the font list is start-up time the frame does not need.
    if (!fontDialog) {
        fontDialog = new QFontDialog(this);
        fontDialog->setObjectName(QStringLiteral("FontDialog1"));
        fontDialog->setOption(QFontDialog::DontUseNativeDialog);
        fontDialog->setWindowTitle(QStringLiteral("Font"));
        fontDialog->setAccessibleName(QStringLiteral("Print font"));
        SetHelpTopic(fontDialog, QStringLiteral("idOptions"));
        NameFontDialogControls(fontDialog);
    }
    return fontDialog;
}

TFindAllWindow* TMainForm::FindAllWindow() const
{
    return findAllWindow;
}

void TMainForm::FindAll1Click()
{
    if (!findAllWindow || findAllWindow->isHidden()) {
        findAllWindow = new TFindAllWindow(categorySearch, OpenCategoryWindow);
        findAllWindow->SetOpenLocation(
            [this](const std::string& location) { ShowStorageLocation(location); });
        AddChildWindow(findAllWindow);
        findAllWindow->show();
    }
    if (findAllWindow->isMinimized())
        findAllWindow->showNormal();
    mdiArea->setActiveSubWindow(findAllWindow);
    findAllWindow->FocusSearchField();
}

TStorageLocationsWindow* TMainForm::StorageLocationsWindow() const
{
    return storageWindow;
}

void TMainForm::StorageLocations1Click()
{
    if (!storageWindow || storageWindow->isHidden()) {
        storageWindow = new TStorageLocationsWindow(OpenCategoryWindow);
        AddChildWindow(storageWindow);
        storageWindow->show();
    }
    if (storageWindow->isMinimized())
        storageWindow->showNormal();
    // Activating it reads the locations and the stock again.
    if (mdiArea->activeSubWindow() == storageWindow)
        storageWindow->Refresh();
    else
        mdiArea->setActiveSubWindow(storageWindow);
    storageWindow->setFocus();
}

void TMainForm::ShowStorageLocation(const std::string& location)
{
    StorageLocations1Click();
    if (storageWindow)
        storageWindow->ShowLocation(location);
}

TLabelDlg* TMainForm::LabelDialog()
{
    if (!labelDlg)
        labelDlg = new TLabelDlg(this);
    return labelDlg;
}

void TMainForm::PrintLabels1Click()
{
    LabelDialog()->Execute(LabelChoicesOf(mdiArea->activeSubWindow()));
}

void TMainForm::PartsList1Click()
{
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Check a Parts List"), QString(),
        QStringLiteral("Parts lists (*.csv *.tsv *.txt);;All files (*)"));
    if (!file.isEmpty())
        OpenPartsList(file);
}

TPartsListWindow* TMainForm::OpenPartsList(const QString& file)
{
    std::optional<TPartsList> list = TPartsListWindow::ReadWithMessage(file, this);
    if (!list)
        return nullptr;
    if (!categoryLists)
        categoryLists = std::make_unique<TFrameCategoryLists>(*mdiArea);
    auto* window = new TPartsListWindow(file, std::move(*list), *categoryLists, OpenCategoryWindow,
                                        shoppingList);
    AddChildWindow(window);
    window->show();
    mdiArea->setActiveSubWindow(window);
    window->setFocus(Qt::OtherFocusReason);
    return window;
}

void TMainForm::ExportToCsv1Click()
{
    if (!categoryLists)
        categoryLists = std::make_unique<TFrameCategoryLists>(*mdiArea);
    if (!exportDlg)
        exportDlg = new TExportDlg(*categoryLists, this);
    exportDlg->Execute();
}

void TMainForm::ImportFromCsv1Click()
{
    if (!categoryLists)
        categoryLists = std::make_unique<TFrameCategoryLists>(*mdiArea);
    if (!importDlg)
        importDlg = new TImportDlg(*categoryLists, this);
    importDlg->Execute();
}

void TMainForm::Exit1Click()
{
    close();
}

// Not QMdiArea::cascadeSubWindows: that resizes every window and stacks them in
// creation order, where Cascade keeps each size and puts the active one on top.
void TMainForm::WindowCascadeItemClick()
{
    // Each window one title bar down and right of the one before; the active one
    // comes last, on top. Windows keep their size (category windows are fixed).
    QList<QMdiSubWindow*> cascaded = ChildWindows();
    cascaded.removeIf([](const QMdiSubWindow* child) { return child->isMinimized(); });
    if (cascaded.isEmpty())
        return;
    QMdiSubWindow* active = mdiArea->activeSubWindow();
    if (cascaded.removeOne(active))
        cascaded.append(active);
    const QRect area = mdiArea->viewport()->rect();
    const int step =
        style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, cascaded.first()) +
        style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, cascaded.first());
    QPoint corner(0, 0);
    for (QMdiSubWindow* child : cascaded) {
        if (child->isMaximized())
            child->showNormal();
        // Start again at the top left when the next window would leave the area.
        if (corner.x() > 0 && (corner.x() + child->width() > area.width() ||
                               corner.y() + child->height() > area.height()))
            corner = QPoint(0, 0);
        child->move(corner);
        child->raise();
        corner += QPoint(step, step);
    }
    mdiArea->setActiveSubWindow(cascaded.last());
}

// Not QMdiArea::tileSubWindows: that tiles in a grid, where Tile stacks the
// windows one above the other.
void TMainForm::WindowTileItemClick()
{
    // Horizontal tiling: the windows one above the other, each the area's full width.
    QList<QMdiSubWindow*> tiled = ChildWindows();
    tiled.removeIf([](const QMdiSubWindow* child) { return child->isMinimized(); });
    if (tiled.isEmpty())
        return;
    const QRect area = mdiArea->viewport()->rect();
    const int count = static_cast<int>(tiled.size());
    const int rowHeight = std::max(1, area.height() / count);
    for (int row = 0; row < count; ++row) {
        QMdiSubWindow* child = tiled[row];
        if (child->isMaximized())
            child->showNormal();
        const int height = row == count - 1 ? area.height() - row * rowHeight : rowHeight;
        child->setGeometry(QRect(0, row * rowHeight, area.width(), height));
    }
}

// QMdiArea has no command that lines up only the minimized windows.
void TMainForm::WindowArrangeItemClick()
{
    // Minimized windows in rows along the bottom of the area, left to right.
    const QRect area = mdiArea->viewport()->rect();
    int x = 0;
    int y = area.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* child : ChildWindows()) {
        if (!child->isMinimized())
            continue;
        const QSize size = child->size();
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= rowHeight;
            rowHeight = 0;
        }
        rowHeight = std::max(rowHeight, size.height());
        child->move(x, y - size.height());
        x += size.width();
    }
}

void TMainForm::WindowMinimizeItemClick()
{
    const QList<QMdiSubWindow*> children = ChildWindows();
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        (*child)->showMinimized();
}

void TMainForm::Contents1Click()
{
    ShowHelpContents();
}

void TMainForm::SearchforHelpOn1Click()
{
    SearchHelp();
}

void TMainForm::HowtoUseHelp1Click()
{
    ShowHelpOnHelp();
}

void TMainForm::About1Click()
{
    if (AboutBox)
        AboutBox->exec();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Children close last to first, each saving its data file; one that refuses
    // (its save failed) keeps itself, those before it and the frame open.
    const QList<QMdiSubWindow*> children = ChildWindows();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        QPointer<QMdiSubWindow> window = *child;
        if (window && !window->close()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

bool TMainForm::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        SetApplicationHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    // A message shown while a window opened (a damaged data file) held the keyboard
    // when that window became active; once the frame is active again it gets it.
    if (event->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, &TMainForm::FocusActiveChild);
    return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
        // A menu opened from the menu bar sends its hints there; a menu opened
        // on its own keeps them to itself, as a window of its own.
        if (event->type() == QEvent::StatusTip)
            SetApplicationHint(static_cast<QStatusTipEvent*>(event)->tip());
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
            // F1 in an open menu: close the menus, then the highlighted entry's topic.
            const QAction* highlighted = menu->activeAction();
            const int context =
                highlighted ? highlighted->property(HelpContextProperty).toInt() : 0;
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            if (context)
                ShowHelpContext(context);
            return true;
        }
        return false;
    }
    if (qobject_cast<QMdiSubWindow*>(watched)) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
            UpdateMenuItems();
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
