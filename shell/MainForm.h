// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The MDI frame: menu bar, status line, the window commands, the Options and
// help commands, and the order of shutdown. Category windows are its MDI children.

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <string>

class QAction;
class QCloseEvent;
class QFontDialog;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class TCategorySearch;
class TExportDlg;
class TFindAllWindow;
class TFrameCategoryLists;
class THintTracker;
class TImportDlg;
class TLabelDlg;
class TShoppingListModel;
class TShoppingListWindow;
class TPartsListWindow;
class TStorageLocationsWindow;

class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    QMdiArea* MdiArea() const { return mdiArea; }
    // The Options command's font dialog, made on first use.
    QFontDialog* FontDialog1();

    // The MDI children in the order they were added, first to last.
    QList<QMdiSubWindow*> ChildWindows() const;
    // Puts `child` into the client area and keeps the Window menu up to date for it.
    void AddChildWindow(QMdiSubWindow* child);

    // Enables the four window commands exactly while an MDI child exists.
    void UpdateMenuItems();

    // The shopping list of this run, read from its file at first use.
    TShoppingListModel* ShoppingList() const { return shoppingList; }
    // Checks the parts list `file` in a new Parts List window (what File >
    // Check a Parts List does once a file is chosen); nullptr after telling the
    // user why the file cannot be checked.
    TPartsListWindow* OpenPartsList(const QString& file);

    // Opens the one shopping-list window, or brings it to the front.
    void ShopingList1Click();
    void Options1Click();
    // Opens the window that finds a part in every category, or activates it.
    void FindAll1Click();
    TFindAllWindow* FindAllWindow() const;
    // Opens the one Storage Locations window, or brings it to the front.
    void StorageLocations1Click();
    TStorageLocationsWindow* StorageLocationsWindow() const;
    // The Storage Locations window on `location` (a scanned location label).
    void ShowStorageLocation(const std::string& location);
    // Print Labels, for what the active window offers.
    void PrintLabels1Click();
    void PartsList1Click();
    TLabelDlg* LabelDialog();
    void ExportToCsv1Click();
    void ImportFromCsv1Click();
    void Exit1Click();
    void WindowCascadeItemClick();
    void WindowTileItemClick();
    void WindowArrangeItemClick();
    void WindowMinimizeItemClick();
    void Contents1Click();
    void SearchforHelpOn1Click();
    void HowtoUseHelp1Click();
    void About1Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void BuildMenus();
    void RunMenuCommand(int command, int category);
    void FillWindowList();
    void FocusActiveChild();

    QMdiArea* mdiArea = nullptr;
    QLabel* statusBar = nullptr;
    QFontDialog* fontDialog = nullptr;
    // The export and import dialogs, made on first use; they keep their choices.
    std::unique_ptr<TFrameCategoryLists> categoryLists;
    TExportDlg* exportDlg = nullptr;
    TImportDlg* importDlg = nullptr;
    TLabelDlg* labelDlg = nullptr;
    THintTracker* hintTracker = nullptr;
    TShoppingListModel* shoppingList = nullptr;
    QPointer<TShoppingListWindow> shoppingWindow;
    QMenu* windowMenu = nullptr;
    QList<QAction*> windowCommands;
    QList<QAction*> windowListEntries;
    // The child added last, until the frame has been active with it active.
    QPointer<QMdiSubWindow> openedChild;
    // The one search across categories of the run: the category windows report
    // their lists to it, the find window asks it (its worker shares it).
    std::shared_ptr<TCategorySearch> categorySearch;
    QPointer<TFindAllWindow> findAllWindow;
    QPointer<TStorageLocationsWindow> storageWindow;
};

// The frame of this run, or nullptr before it is created and after it is gone.
TMainForm* MainForm();
