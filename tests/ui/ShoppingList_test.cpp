// SPDX-License-Identifier: GPL-3.0-or-later

// The shopping list in the real frame: Find's Yes puts a part on it, File >
// Shoping List shows it, Bought puts it into stock (the category window open or
// closed), the list outlives the frame, rows removed come back with Ctrl+Z, a bad
// quantity is refused, a damaged file is reported, and the list prints.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "BrowseFixture.h"
#include "ModalHelper.h"
#include "help/ContextHelp.h"
#include "shell/MainForm.h"
#include "shell/Startup.h"
#include "store/PosixFile.h"
#include "tests/CategoryIndexes.h"
#include "widgets/PrintFont.h"
#include "windows/ShoppingListModel.h"
#include "windows/ShoppingListWindow.h"

namespace {

// Runs the event loop until the condition holds or the default wait of qWaitFor runs out. The
// lambda evaluates the condition anew at each poll, so it should have no side effects. As it ends
// in ASSERT_TRUE, it can stand only in functions that return void.
#define ASSERT_SOON(condition)                                                                     \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); })) << #condition
// Gives each test its own work folder, a running frame and a record of the message codes shown.
// Tests write data files with the helpers, drive the windows through menu actions, clicks and
// keys, and then compare the table, the status line and the files on disk. A data file has to be
// written before the window that loads it is opened.
class ShoppingList : public ::testing::Test
{
protected:
    // The presenter goes in before the frame starts, so messages raised during the start are
    // recorded too. The open flags are global and outlive a test, so they are cleared before a
    // window can look at them.
    void SetUp() override
    {
        oldPresenter = InstallMessagePresenter([this](TMessage code) { Shown.push_back(code); });
        CategoryWindowOpen.fill(false);
        StartFrame();
    }

    void TearDown() override
    {
        // The frame closes while the recording presenter is still installed, because saving on
        // close may raise messages. The presenter's lambda holds `this`, so it has to be replaced
        // before the fixture is destroyed.
        StopFrame();
        InstallMessagePresenter(std::move(oldPresenter));
    }

    // Also called in the middle of a test, after StopFrame, to play a second run of the program on
    // the same files. The dialogs take a pointer to the frame and so are made after it.
    void StartFrame()
    {
        frame = std::make_unique<TMainForm>();
        dialogs = std::make_unique<TStartupDialogs>(frame.get());
        frame->show();
        // The window shortcuts (Delete, Ctrl+Z) work in the active window.
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }

    // Closes the frame as Exit does (every window saves) and destroys it.
    void StopFrame()
    {
        // A test may have stopped the frame already to look at the files; the call from TearDown
        // then has nothing left to do.
        if (!frame)
            return;
        EXPECT_TRUE(frame->close());
        // No event loop runs between here and the end of the frame, so deletions put off with
        // deleteLater are delivered by hand while the frame still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The dialogs were given the raw frame pointer, so they go first.
        dialogs.reset();
        frame.reset();
    }

    // Goes through the menu action as a user would, then searches the frame's child windows by
    // type. The same call serves to open the list and to reach the one already open. Returns null,
    // with a failure recorded, when there is none.
    TShoppingListWindow* OpenList()
    {
        auto* command = frame->findChild<QAction*>(QStringLiteral("ShopingList1"));
        EXPECT_TRUE(command && command->isEnabled());
        command->trigger();
        TShoppingListWindow* found = nullptr;
        for (QMdiSubWindow* child : frame->ChildWindows())
            if (auto* list = qobject_cast<TShoppingListWindow*>(child))
                found = list;
        EXPECT_NE(found, nullptr);
        return found;
    }

    // Opens a category through its menu command (`command`: the action's name).
    TRecordWindow* OpenCategory(const char* command, uint8_t category)
    {
        frame->findChild<QAction*>(QString::fromLatin1(command))->trigger();
        // Several category windows can be open together, so the type alone does not settle it; the
        // category number picks the right one.
        for (QMdiSubWindow* child : frame->ChildWindows())
            if (auto* window = qobject_cast<TRecordWindow*>(child))
                if (window->Category() == category)
                    return window;
        ADD_FAILURE() << "no window of category " << int(category);
        return nullptr;
    }

    // Find in `window`: types `typed`, and answers the warning with Yes or No.
    static void FindAndAnswer(TRecordWindow* window, const QString& typed, bool yes)
    {
        // The click at the end does not return until the dialogs it opens are closed, so they are
        // answered from a timer that fires inside their own event loops. It has to be running
        // before the click.
        QTimer timer;
        QPointer<QWidget> handled;
        bool warned = false;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // A dialog can still be the active modal one at the next tick, so the last one handled
            // is passed over. The QPointer turns null when that dialog is destroyed, so a later
            // dialog at the same address is not mistaken for it.
            if (!modal || modal == handled || !modal->isVisible())
                return;
            handled = modal;
            if (auto* input = qobject_cast<QInputDialog*>(modal)) {
                input->setTextValue(typed);
                input->accept();
            } else if (modal->objectName() == QStringLiteral("FindWarning")) {
                warned = true;
                EXPECT_TRUE(
                    ClickButton(modal, yes ? QStringLiteral("&Yes") : QStringLiteral("&No")));
            } else {
                // An unforeseen dialog is recorded as a failure and closed, since left open it
                // would keep the click from returning and hang the test.
                ADD_FAILURE() << "unexpected modal " << modal->objectName().toStdString();
                modal->close();
            }
        });
        timer.start();
        BrowseTest::Click(window, "SpeedButton7");
        // Fails when the part was found after all, or when Find never got as far as asking.
        EXPECT_TRUE(warned);
    }

    // Writes one record per row, with the same text as type and name. The notes "kept" are a
    // marker: a later test checks that buying a part changes the amount and leaves them alone.
    static void WriteTypes(uint8_t category, const std::vector<std::pair<const char*, int>>& rows)
    {
        auto list = CreateRecordList(Categories[category].Kind);
        list->CategoryIndex = category;
        for (const auto& [type, amount] : rows) {
            list->EditType = type;
            list->EditName = type;
            list->EditAmount = int16_t(amount);
            list->EditNotes = "kept";
            list->AddFromEditBuffer();
        }
        list->SaveDataFile();
        list->FreeItems();
    }

    // The table as text, row by row in the order shown: "cell|cell|...".
    static QStringList Rows(TShoppingListWindow* window)
    {
        // Reads the model the table is showing, so sorting counts and hidden details of the list
        // behind it do not.
        QStringList rows;
        const QAbstractItemModel* shown = window->Table()->model();
        for (int row = 0; row < shown->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < shown->columnCount(); ++column)
                cells << shown->index(row, column).data().toString();
            // The date differs from day to day and would spoil fixed expectations. With it gone
            // the notes come last, so a row without notes ends in a bar, as in "Digital
            // IC's|74HC00|2|".
            cells.removeLast(); // the date of today
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    static void SelectAll(TShoppingListWindow* window)
    {
        window->Table()->setFocus();
        window->Table()->selectAll();
    }

    // Returns the raw bytes on disk, line ends included, so expectations spell out \r\n. A missing
    // file gives an empty array.
    QByteArray ShoppingFile() const
    {
        QFile file(work.FilePath(QStringLiteral("Shopping.csv")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Replaces the whole file behind the program's back: before the list is opened to set up a
    // case, or while it is open to play another program.
    void WriteShoppingFile(const QByteArray& text) const
    {
        QFile file(work.FilePath(QStringLiteral("Shopping.csv")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Adds a row through the window's Add dialog.
    static void AddThroughDialog(TShoppingListWindow* window, const QString& category,
                                 const QString& part, int quantity, const QString& notes)
    {
        // The answer is set up before the click on AddBtn, because that click returns only after
        // the dialog has closed.
        ModalAnswer add([&](QWidget* dialog) {
            auto* combo = BrowseTest::Find<QComboBox>(dialog, "ComboBox1");
            combo->setCurrentIndex(combo->findText(category));
            auto* edit = BrowseTest::Find<QLineEdit>(dialog, "Edit1");
            edit->clear();
            // The part is typed key by key so that the field's handling of typed text takes part;
            // the notes are simply set.
            QTest::keyClicks(edit, part);
            auto* spin = BrowseTest::Find<QSpinBox>(dialog, "SpinEdit1");
            spin->setValue(quantity);
            BrowseTest::Find<QLineEdit>(dialog, "Edit2")->setText(notes);
            BrowseTest::Click(dialog, "OKBtn");
        });
        BrowseTest::Click(window, "AddBtn");
        // Without this a dialog that never appeared would show up only later, as a missing row.
        EXPECT_TRUE(add.Answered());
    }

    // Declared before the frame, so the folder is there first and, members being destroyed in
    // reverse order, goes last.
    TempWorkDir work;
    std::unique_ptr<TMainForm> frame;
    std::unique_ptr<TStartupDialogs> dialogs;
    std::vector<TMessage> Shown;

private:
    MessagePresenter oldPresenter;
};
} // namespace

TEST_F(ShoppingList, FindYesShowsTheRowAndBoughtPutsItIntoStockOnDisk)
{
    // Stock holds 7400 but not 74HC00, so each Find below ends in the warning that offers the
    // shopping list.
    WriteTypes(DigitalICs, {{"7400", 3}});
    TRecordWindow* digital = OpenCategory("Digital1", DigitalICs);
    ASSERT_NE(digital, nullptr);

    FindAndAnswer(digital, QStringLiteral("74hc00"), true);
    EXPECT_EQ(StatusText(), "Added 74HC00 to the shopping list.");
    // A second Yes for the same part raises its row from 1 to 2 instead of adding another; the No
    // for 74HC04 leaves no trace. That is why one row with quantity 2 is expected.
    FindAndAnswer(digital, QStringLiteral("74HC00"), true);
    FindAndAnswer(digital, QStringLiteral("74HC04"), false);
    // Putting a part on the list adds no record to the category: the position stays 1:1 here and
    // becomes 1:2 only after Bought.
    EXPECT_EQ(BrowseTest::Position(digital), "1:1");

    TShoppingListWindow* list = OpenList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), "Shopping List");
    EXPECT_EQ(Rows(list), QStringList({"Digital IC's|74HC00|2|"}));
    // The comparison stops after the empty notes, just before the date, which depends on the day
    // of the run.
    EXPECT_TRUE(ShoppingFile().startsWith("Category,Part,Quantity,Notes,Added\r\n"
                                          "Digital IC's,74HC00,2,,"));
    // A second choice of the command activates the one window.
    EXPECT_EQ(OpenList(), list);
    // The category window and a single list window, although the list command was chosen twice.
    EXPECT_EQ(frame->ChildWindows().size(), 2);

    SelectAll(list);
    BrowseTest::Click(list, "BoughtBtn");
    EXPECT_EQ(StatusText(), "Put 1 row into stock.");
    EXPECT_TRUE(Rows(list).isEmpty());
    // The open window took the part into its list and shows it; its cursor stays.
    EXPECT_EQ(BrowseTest::Position(digital), "1:2");
    EXPECT_TRUE(Shown.empty());

    // Closing the frame makes the category window save, so the file is read back only afterwards.
    StopFrame();
    auto stock = BrowseTest::ReadRecords(DigitalICs);
    ASSERT_TRUE(stock->FindKey(std::string_view("74HC00")));
    stock->LoadCurrentRecord();
    EXPECT_EQ(stock->EditAmount, 2);
    stock->FreeItems();
    // A list bought empty keeps its file, with the heading line alone.
    EXPECT_EQ(ShoppingFile(), "Category,Part,Quantity,Notes,Added\r\n");
}

TEST_F(ShoppingList, FindYesKeysThePartAsTheCategoryStoresIt)
{
    struct Case
    {
        const char* command;
        uint8_t category;
        const char* typed;
        const char* listed;
    };
    // Each typed text comes back in the category's own spelling: 4700r is 4.7 kilohms and is
    // listed as 4K70, 2200p is 2.2 nanofarads and becomes 2n20, and names turn to capitals.
    const Case cases[] = {
        {"Digital1", DigitalICs, "74hc00", "Digital IC's|74HC00|1|"},
        {"Fixed1", FixedResistors, "4700r", "Fixed Resistors|4K70|1|"},
        {"Adjustable2", 13, "2200p", "Adjustable Capacitors|2n20|1|"},
        {"Schematics1", Schematics, "bench psu", "Schematics|BENCH PSU|1|"},
    };
    QStringList expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto list = CreateRecordList(Categories[c.category].Kind);
        list->CategoryIndex = c.category;
        // Type, name and value are all filled, so the same lines can write a record for any of the
        // four categories. None of the typed parts matches it, so Find has to ask.
        list->EditType = "OTHER";
        list->EditName = "OTHER";
        list->EditValue = 1000;
        list->EditAmount = 1;
        list->AddFromEditBuffer();
        list->SaveDataFile();
        list->FreeItems();
        TRecordWindow* window = OpenCategory(c.command, c.category);
        ASSERT_NE(window, nullptr);
        FindAndAnswer(window, QString::fromLatin1(c.typed), true);
        expected << QString::fromLatin1(c.listed);
    }
    // The list is opened once, after all four parts were added from windows that stay open; its
    // rows follow the order of adding.
    EXPECT_EQ(Rows(OpenList()), expected);
}

// Find then Yes for a part the list holds at its most says so instead of "Added";
// one below the most still grows to it.
TEST_F(ShoppingList, FindYesForAPartAtTheMostSaysSo)
{
    WriteTypes(DigitalICs, {{"7400", 3}});
    struct Case
    {
        const char* quantity;
        const char* status;
    };
    // Both cases end with 32767 in the row, the first because it cannot grow and the second by
    // 32766 + 1. Only the status line tells them apart.
    const Case cases[] = {
        {"32767", "74HC00 is on the shopping list 32767 times already, the most it takes."},
        {"32766", "Added 74HC00 to the shopping list."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        WriteShoppingFile(QByteArray("Category,Part,Quantity,Notes,Added\r\n"
                                     "Digital IC's,74HC00,") +
                          c.quantity + ",,2026-12-01\r\n");
        TRecordWindow* digital = OpenCategory("Digital1", DigitalICs);
        ASSERT_NE(digital, nullptr);
        FindAndAnswer(digital, QStringLiteral("74hc00"), true);
        // The second file is news to the list read for the first: it says so after.
        EXPECT_TRUE(StatusText().startsWith(QString::fromLatin1(c.status)))
            << StatusText().toStdString();
        EXPECT_EQ(Rows(OpenList()), QStringList({"Digital IC's|74HC00|32767|"}));
        // The frame lives on into the next case, so its windows are closed and really deleted
        // here; otherwise the next case would meet the old category window again.
        frame->MdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ShoppingList, BoughtWithTheCategoryClosedChangesTheDataFileAndKeepsOtherFields)
{
    // 74HC00 is in stock once, so buying 10 must give 11 and leave two records. Nothing is written
    // for Schematics and Fixed Resistors, whose records have to come from Bought itself.
    WriteTypes(DigitalICs, {{"7400", 3}, {"74HC00", 1}});
    TShoppingListWindow* list = OpenList();
    AddThroughDialog(list, QStringLiteral("Digital IC's"), QStringLiteral("74hc00"), 10,
                     QStringLiteral("shop A"));
    AddThroughDialog(list, QStringLiteral("Schematics"), QStringLiteral("psu"), 1, {});
    AddThroughDialog(list, QStringLiteral("Fixed Resistors"), QStringLiteral("4k7"), 50, {});
    EXPECT_EQ(Rows(list), QStringList({"Digital IC's|74HC00|10|shop A", "Schematics|PSU|1|",
                                       "Fixed Resistors|4K70|50|"}));

    SelectAll(list);
    BrowseTest::Click(list, "BoughtBtn");
    EXPECT_EQ(StatusText(), "Put 3 rows into stock.");
    EXPECT_TRUE(Rows(list).isEmpty());

    // On disk at once: the amount added, the notes as they were.
    auto digital = BrowseTest::ReadRecords(DigitalICs);
    // FindKey makes the record current and LoadCurrentRecord copies it into the edit fields;
    // without the second step EditAmount would not be that of the part.
    ASSERT_TRUE(digital->FindKey(std::string_view("74HC00")));
    digital->LoadCurrentRecord();
    EXPECT_EQ(digital->EditAmount, 11);
    EXPECT_EQ(digital->EditNotes, "kept");
    EXPECT_EQ(digital->Count(), 2);
    digital->FreeItems();
    auto resistors = BrowseTest::ReadRecords(FixedResistors);
    // Resistors are looked up by a 16-bit number instead of a text, so the key passed here is the
    // code under which 4K70 is stored.
    ASSERT_TRUE(resistors->FindKey(int16_t(2047)));
    resistors->LoadCurrentRecord();
    EXPECT_EQ(resistors->EditAmount, 50);
    resistors->FreeItems();
    auto schematics = BrowseTest::ReadRecords(Schematics);
    EXPECT_TRUE(schematics->FindKey(std::string_view("PSU")));
    schematics->FreeItems();
}

TEST_F(ShoppingList, BoughtWhoseDataFileCannotBeSavedKeepsTheRowsAndTheFile)
{
    WriteTypes(DigitalICs, {{"7400", 3}});
    const QByteArray before = [&] {
        QFile file(work.FilePath(QStringLiteral("Digital.dat")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    TShoppingListWindow* list = OpenList();
    AddThroughDialog(list, QStringLiteral("Digital IC's"), QStringLiteral("7400"), 2, {});
    // Taken after the row was added, so the later comparison shows that the failed purchase did
    // not touch the list's file.
    const QByteArray listed = ShoppingFile();

    SelectAll(list);
    {
        // Makes the first rename fail with EACCES. The block ends the fault before the files are
        // read back and before the frame saves on closing.
        ScopedFileFault fault(FailNth(FileOp::Rename, 1, EACCES));
        ModalAnswer error([](QWidget* modal) { modal->close(); });
        BrowseTest::Click(list, "BoughtBtn");
        ASSERT_TRUE(error.Answered());
        EXPECT_TRUE(error.SeenText().startsWith("Error writing")) << error.SeenText().toStdString();
    }
    // The row stays on the list and stock stays at 3, not 5, so the purchase can be tried again
    // without counting the parts twice.
    EXPECT_EQ(Rows(list), QStringList({"Digital IC's|7400|2|"}));
    EXPECT_EQ(ShoppingFile(), listed);
    auto digital = BrowseTest::ReadRecords(DigitalICs);
    ASSERT_TRUE(digital->FindKey(std::string_view("7400")));
    digital->LoadCurrentRecord();
    EXPECT_EQ(digital->EditAmount, 3);
    digital->FreeItems();
}

TEST_F(ShoppingList, BoughtIntoAFullCategoryNamesThePartsLeftInOneShortMessage)
{
    // The category full; one part of the list is there already and merges.
    std::vector<std::string> keys;
    // The rows below hold pointers into these strings, so `keys` must be complete before they are
    // taken and must not change until WriteTypes has returned.
    keys.reserve(TRecordList::MaxListSize);
    // Zero-padded numbers keep the keys distinct and equally long: P00000, P00001 and so on, up to
    // the most records a category holds.
    for (int i = 0; i < TRecordList::MaxListSize; ++i)
        keys.push_back(QStringLiteral("P%1").arg(i, 5, 10, QChar('0')).toStdString());
    std::vector<std::pair<const char*, int>> rows;
    rows.reserve(keys.size());
    for (const std::string& key : keys)
        rows.emplace_back(key.c_str(), 1);
    WriteTypes(DigitalICs, rows);
    QByteArray text("Category,Part,Quantity,Notes,Added\r\n"
                    "Digital IC's,P00000,4,,2026-12-01\r\n");
    // With the P00000 row above this makes 21 rows: one part that is in stock already and needs no
    // new record, and N0 to N19, which find no room.
    for (int i = 0; i < 20; ++i)
        text += QByteArray("Digital IC's,N") + QByteArray::number(i) + ",1,,2026-12-01\r\n";
    WriteShoppingFile(text);
    TShoppingListWindow* list = OpenList();
    ASSERT_EQ(Rows(list).size(), 21);

    SelectAll(list);
    ModalAnswer refused([](QWidget* modal) { modal->close(); });
    BrowseTest::Click(list, "BoughtBtn");
    ASSERT_TRUE(refused.Answered());
    // Closing one message must be enough; a message per refused part would leave the next one open
    // here.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const QString seen = refused.SeenText();
    // Three line breaks at most, so four lines however many parts are refused.
    EXPECT_LE(seen.count('\n'), 3) << seen.toStdString();
    // Twelve parts, N0 to N11, are named and the other 8 are counted, which makes the 20 also
    // shown in brackets. The comma after N1 keeps N10 and N11 from passing for it.
    for (const char* part : {"N0,", "N1,", "N11 and 8 more"})
        EXPECT_TRUE(seen.contains(QLatin1String(part))) << part << " in " << seen.toStdString();
    EXPECT_FALSE(seen.contains(QLatin1String("N12"))) << seen.toStdString();
    EXPECT_TRUE(seen.contains(QLatin1String("(20)"))) << seen.toStdString();
    EXPECT_EQ(StatusText(), "Put 1 row into stock.");
    // The merged row has left the list; the 20 refused ones are still there to be bought later.
    EXPECT_EQ(Rows(list).size(), 20);
}

TEST_F(ShoppingList, ANewFrameShowsTheListAsItWas)
{
    TShoppingListWindow* list = OpenList();
    // The comma, the quotes and the letters outside ASCII all have to survive being written to a
    // comma-separated file and read again.
    AddThroughDialog(list, QStringLiteral("Digital IC's"), QStringLiteral("74hc00"), 4,
                     QStringLiteral("Ünïcode, \"quoted\""));
    AddThroughDialog(list, QStringLiteral("Fixed Capacitors"), QStringLiteral("100n"), 20, {});
    // Edited in place: the quantity of the second row.
    QTableView* table = list->Table();
    const QModelIndex quantity = table->model()->index(1, TShoppingListModel::QuantityColumn);
    table->setCurrentIndex(quantity);
    table->edit(quantity);
    // The editor exists only while the cell is being edited, so it is looked up by name after
    // edit() has opened it.
    auto* editor = table->findChild<QLineEdit*>(QStringLiteral("QuantityEditor"));
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClicks(editor, QStringLiteral("25"));
    QTest::keyClick(editor, Qt::Key_Return);
    const QStringList expected = {"Digital IC's|74HC00|4|Ünïcode, \"quoted\"",
                                  "Fixed Capacitors|100n|25|"};
    // Return hands the text over through the event loop, so the model may not hold 25 straight
    // after the key press.
    EXPECT_SOON(Rows(list) == expected);

    // The new frame has to show the same rows, the edited quantity included.
    StopFrame();
    StartFrame();
    EXPECT_EQ(Rows(OpenList()), expected);
}

TEST_F(ShoppingList, DeleteRemovesTheSelectedRowsAndCtrlZBringsThemBack)
{
    TShoppingListWindow* list = OpenList();
    for (const char* part : {"7400", "7402", "7404"})
        AddThroughDialog(list, QStringLiteral("Digital IC's"), QString::fromLatin1(part), 1, {});
    // The keys go to the table with the keyboard in it, the frame active again.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QTableView* table = list->Table();
    table->setFocus();
    ASSERT_SOON(table->hasFocus());
    // Rows 0 and 2 are chosen with a gap between them: the first call clears any old selection,
    // the second adds to it.
    table->selectionModel()->select(table->model()->index(0, 0),
                                    QItemSelectionModel::ClearAndSelect |
                                        QItemSelectionModel::Rows);
    table->selectionModel()->select(table->model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Kept byte for byte, so that undo is also held to restoring the dates, which Rows leaves out.
    const QByteArray full = ShoppingFile();

    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_EQ(Rows(list), QStringList({"Digital IC's|7402|1|"}));
    // Removal reaches the file at once, without waiting for the window to close.
    EXPECT_FALSE(ShoppingFile().contains("7404"));

    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    // The rows return to their old places, on both sides of 7402, instead of being added at the
    // end, and they are selected again.
    EXPECT_EQ(Rows(list), QStringList({"Digital IC's|7400|1|", "Digital IC's|7402|1|",
                                       "Digital IC's|7404|1|"}));
    EXPECT_EQ(ShoppingFile(), full);
    EXPECT_EQ(list->SelectedRows(), QList<int>({0, 2}));
}

TEST_F(ShoppingList, ARowAnotherProgramAddedSurvivesTheNextAddAndTheStatusLineSaysSo)
{
    TShoppingListWindow* list = OpenList();
    AddThroughDialog(list, QStringLiteral("Digital IC's"), QStringLiteral("7400"), 1, {});
    EXPECT_EQ(Rows(list), QStringList({"Digital IC's|7400|1|"}));
    // A spreadsheet appends a row while the window shows the list.
    WriteShoppingFile(ShoppingFile() + "Zener Diodes,BZX5V1,3,from the sheet,\r\n");
    // This add must take in the changed file before it writes, or it would overwrite the foreign
    // row. The order shows it: the foreign row comes before 7402.
    AddThroughDialog(list, QStringLiteral("Digital IC's"), QStringLiteral("7402"), 1, {});
    EXPECT_EQ(Rows(list),
              QStringList({"Digital IC's|7400|1|", "Zener Diodes|BZX5V1|3|from the sheet",
                           "Digital IC's|7402|1|"}));
    EXPECT_TRUE(ShoppingFile().contains("BZX5V1,3,from the sheet"));
    EXPECT_TRUE(StatusText().contains("changed by another program: the list was read again"))
        << StatusText().toStdString();
    // The next change finds the file as the list left it.
    AddThroughDialog(list, QStringLiteral("Digital IC's"), QStringLiteral("7404"), 1, {});
    EXPECT_FALSE(TShoppingListModel::Current()->List().ReadAgain());
}

TEST_F(ShoppingList, AQuantityOutsideOneTo32767IsRefusedWithAMessage)
{
    TShoppingListWindow* list = OpenList();
    AddThroughDialog(list, QStringLiteral("Digital IC's"), QStringLiteral("7400"), 5, {});
    QTableView* table = list->Table();
    const QModelIndex quantity = table->model()->index(0, TShoppingListModel::QuantityColumn);
    // 0 and 32768 lie just outside the two ends of the range; the others are a negative number,
    // letters, an empty cell and a fraction. Each must leave the 5 in place.
    for (const char* typed : {"0", "-3", "32768", "abc", "", "1.5"}) {
        SCOPED_TRACE(typed);
        table->setCurrentIndex(quantity);
        table->edit(quantity);
        auto* editor = table->findChild<QLineEdit*>(QStringLiteral("QuantityEditor"));
        ASSERT_NE(editor, nullptr);
        editor->clear();
        QTest::keyClicks(editor, QString::fromLatin1(typed));
        // Set up before Return, because the message may open during the key press or only once
        // events run; the wait below covers both.
        ModalAnswer refusal([](QWidget* modal) { ClickButton(modal, QStringLiteral("OK")); });
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_SOON(refusal.Answered());
        EXPECT_TRUE(refusal.SeenText().contains("from 1 to 32767"))
            << refusal.SeenText().toStdString();
        EXPECT_EQ(quantity.data().toString(), "5");
    }
    // After six refusals the cell can still be edited, and the upper end itself, 32767, is
    // accepted.
    table->edit(quantity);
    auto* editor = table->findChild<QLineEdit*>(QStringLiteral("QuantityEditor"));
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClicks(editor, QStringLiteral("32767"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_SOON(quantity.data().toString() == "32767");
}

TEST_F(ShoppingList, TheAddDialogChecksThePartAsTheCategoryDoes)
{
    TShoppingListWindow* list = OpenList();
    ModalAnswer add([&](QWidget* dialog) {
        auto* combo = BrowseTest::Find<QComboBox>(dialog, "ComboBox1");
        combo->setCurrentIndex(combo->findText(QStringLiteral("Fixed Resistors")));
        QTest::keyClicks(BrowseTest::Find<QLineEdit>(dialog, "Edit1"), QStringLiteral("12x"));
        // 12X is no resistor value, so OK must leave the dialog open with the text still in it,
        // already in capitals.
        BrowseTest::Click(dialog, "OKBtn");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(BrowseTest::Find<QLineEdit>(dialog, "Edit1")->text(), "12X");
        // The refused dialog is still open and modal, so it has to be cancelled for the click on
        // AddBtn to return.
        BrowseTest::Click(dialog, "CancelBtn");
    });
    BrowseTest::Click(list, "AddBtn");
    ASSERT_TRUE(add.Answered());
    // The refusal comes as a message code through the recording presenter, so no second dialog
    // needs an answer.
    EXPECT_EQ(Shown, std::vector<TMessage>{TMessage::ValueNotAccepted});
    EXPECT_TRUE(Rows(list).isEmpty());
    // Adjustable capacitors take 2n2 and the value is kept as the code.
    AddThroughDialog(list, QStringLiteral("Adjustable Capacitors"), QStringLiteral("2n2"), 1, {});
    // 2n2 and 2200p are the same capacitance, so the second add finds the first row and raises it
    // to 2.
    AddThroughDialog(list, QStringLiteral("Adjustable Capacitors"), QStringLiteral("2200p"), 1, {});
    EXPECT_EQ(Rows(list), QStringList({"Adjustable Capacitors|2n20|2|"}));
}

TEST_F(ShoppingList, ADamagedFileLoadsTheGoodRowsAndSaysWhichLinesWereSkipped)
{
    WriteShoppingFile("Category,Part,Quantity,Notes,Added\r\n"
                      "Digital IC's,7400,2,,2024-05-17\r\n"
                      "Nowhere,7400,2,,2024-05-17\r\n"
                      "Digital IC's,7402,0,,2024-05-17\r\n"
                      "Fixed Resistors,12X,1,,2024-05-17\r\n");
    // The report appears while the window is opening, so its answer has to be waiting before
    // OpenList is called.
    ModalAnswer report([](QWidget* modal) { modal->close(); });
    TShoppingListWindow* list = OpenList();
    ASSERT_TRUE(report.Answered());
    for (const char* line : {"Line 3", "Line 4", "Line 5"})
        EXPECT_TRUE(report.SeenText().contains(QString::fromLatin1(line)))
            << line << " in " << report.SeenText().toStdString();
    EXPECT_FALSE(report.SeenText().contains("Line 2"));
    EXPECT_EQ(Rows(list), QStringList({"Digital IC's|7400|2|"}));

    // The first change keeps the file as it was.
    AddThroughDialog(list, QStringLiteral("Digital IC's"), QStringLiteral("7404"), 1, {});
    EXPECT_TRUE(QFile::exists(work.FilePath(QStringLiteral("Shopping.csv.bak"))));
}

TEST_F(ShoppingList, PrintsOneBlockPerRowGroupedByCategory)
{
    TShoppingListWindow* list = OpenList();
    // The resistors are added on both sides of the Digital IC, so the printout can come out
    // grouped only if printing gathers them; the Digital IC's block comes first although it was
    // added second.
    AddThroughDialog(list, QStringLiteral("Fixed Resistors"), QStringLiteral("4k7"), 50, {});
    AddThroughDialog(list, QStringLiteral("Digital IC's"), QStringLiteral("7400"), 2,
                     QStringLiteral("shop A"));
    AddThroughDialog(list, QStringLiteral("Fixed Resistors"), QStringLiteral("10k"), 5, {});
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = work.FilePath(QStringLiteral("list.pdf"));
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(list->PrintList(printer, SystemFont()));
    EXPECT_EQ(printer.docName(), "Vexal Shopping List");

    QProcess text;
    // Needs the pdftotext program on the machine. The final "-" sends the text to standard output,
    // where the test reads it.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    QStringList lines = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The layout option pads with blanks, so runs of them are reduced to one and empty lines
    // dropped before comparing.
    for (QString& line : lines)
        line = line.simplified();
    lines.removeAll(QString());
    // These lines carry the date of the run. "Notes:" stays in the expectation even where it is
    // empty, since the label is printed all the same.
    lines.removeIf([](const QString& line) { return line.startsWith("Added:"); });
    EXPECT_EQ(lines, QStringList({"Shopping List", "Digital IC's", "Part: 7400", "Quantity: 2",
                                  "Notes: shop A", "Fixed Resistors", "Part: 4K70", "Quantity: 50",
                                  "Notes:", "Part: 10K", "Quantity: 5", "Notes:"}));
}

TEST_F(ShoppingList, EveryControlHasANameAndAHintAndF1ShowsItsTopic)
{
    TShoppingListWindow* list = OpenList();
    // All five controls share one help context, 6; the accessible name and the status tip must
    // merely not be empty.
    for (const char* name : {"AddBtn", "RemoveBtn", "BoughtBtn", "PrintBtn", "ShoppingTable"}) {
        SCOPED_TRACE(name);
        QWidget* control = BrowseTest::Find(list, name);
        EXPECT_FALSE(control->accessibleName().isEmpty());
        EXPECT_FALSE(control->statusTip().isEmpty());
        EXPECT_EQ(TContextHelp::HelpContextOf(control), 6);
    }
    ModalAnswer add([](QWidget* dialog) {
        for (const char* name : {"ComboBox1", "Edit1", "SpinEdit1", "Edit2"}) {
            QWidget* control = BrowseTest::Find(dialog, name);
            EXPECT_FALSE(control->accessibleName().isEmpty()) << name;
            EXPECT_FALSE(control->statusTip().isEmpty()) << name;
        }
        // Cancel ends the modal dialog without adding a row and lets the click on AddBtn return.
        BrowseTest::Click(dialog, "CancelBtn");
    });
    BrowseTest::Click(list, "AddBtn");
    EXPECT_TRUE(add.Answered());
}

TEST_F(ShoppingList, AddBelowMinimumOrdersTheDifferenceAndSaysHowManyRows)
{
    // 74HC00 has 2 in stock against a minimum of 10, CD4017 has 5 against 3 and needs nothing, and
    // 7402 is not in stock at all against 4.
    WriteTypes(0, {{"74HC00", 2}, {"CD4017", 5}});
    QFile facts(work.FilePath(QStringLiteral("Parts.csv")));
    ASSERT_TRUE(facts.open(QIODevice::WriteOnly));
    facts.write("Category,Part,Location,Minimum,Datasheet\r\n"
                "Digital IC's,74HC00,,10,\r\n"
                "Digital IC's,CD4017,,3,\r\n"
                "Digital IC's,7402,,4,\r\n");
    // Closing flushes the text to disk; the QFile object itself lives on to the end of the test,
    // too late for the windows that read the file.
    facts.close();
    WriteShoppingFile("Category,Part,Quantity,Notes,Added\r\n"
                      "Digital IC's,7402,2,cheap,2024-05-17\r\n");
    // The open window's amount as typed, not yet stored, counts.
    TRecordWindow* digital = OpenCategory("Digital1", 0);
    ASSERT_NE(digital, nullptr);
    // Raises 74HC00 from the stored 2 to 4 in the window, so 10 - 4 = 6 are ordered; going by the
    // stored amount would give 8.
    BrowseTest::Find<QSpinBox>(digital, "SpinEdit1")->setValue(4);
    TShoppingListWindow* list = OpenList();
    auto* button = BrowseTest::Find<QToolButton>(list, "AddBelowBtn");
    EXPECT_EQ(button->text(), "Add Below M&inimum");
    button->click();
    // 7402 was on the list with 2 and is raised to the 4 it lacks, keeping its notes; 74HC00 is
    // new and comes last. Hence one row raised and one added.
    EXPECT_EQ(Rows(list), QStringList({"Digital IC's|7402|4|cheap", "Digital IC's|74HC00|6|"}));
    EXPECT_EQ(StatusText(), "Below minimum: 1 row added, 1 row raised.");
    // Nothing is lowered or added twice.
    button->click();
    EXPECT_EQ(Rows(list), QStringList({"Digital IC's|7402|4|cheap", "Digital IC's|74HC00|6|"}));
    EXPECT_EQ(StatusText(), "No part is below its minimum that the list does not already hold.");
    EXPECT_TRUE(ShoppingFile().contains("74HC00,6"));
}
