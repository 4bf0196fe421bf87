// SPDX-License-Identifier: GPL-3.0-or-later

// Find in All Categories through the real frame: the menu command and its
// shortcut, results that follow the typing across categories, an open window's
// edits found before they are saved, opening a hit by keyboard and mouse, the
// note about a damaged file, F1, and the names screen readers get.

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>
#include <set>

#include "BrowseFixture.h"
#include "ModalHelper.h"
#include "help/HelpWindow.h"
#include "shell/MainForm.h"
#include "store/PartFacts.h"
#include "store/ValueCodec.h"
#include "tests/CategoryIndexes.h"
#include "windows/FindAllWindow.h"
#include "windows/PartFactsFile.h"
#include "windows/SearchResultModel.h"

namespace {

struct Rec
{
    const char* Key; // type or name, or the value in the category's notation
    const char* Notes = "";
    int16_t Amount = 1;
    const char* Description = "";
};

void Save(uint8_t category, const std::vector<Rec>& records)
{
    auto list = CreateRecordList(Categories[category].Kind);
    list->CategoryIndex = category;
    const int notation = CategoryNotation(category);
    for (const Rec& r : records) {
        if (notation >= 0)
            list->EditValue = StrToValueCode(r.Key, notation);
        else if (list->Kind() == 7)
            list->EditName = r.Key;
        else
            list->EditType = r.Key;
        list->EditNotes = r.Notes;
        list->EditAmount = r.Amount;
        list->EditDescription = r.Description;
        list->AddFromEditBuffer();
    }
    list->SaveDataFile();
}

// The results as "Category | Key | Amount | Text" lines (with the location
// before the text when `location`).
std::set<std::string> Rows(const TSearchResultModel& model, bool location = false)
{
    std::set<std::string> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            if (location || c != TSearchResultModel::LocationColumn)
                cells << model.index(r, c).data().toString();
        rows.insert(cells.join(QStringLiteral(" | ")).toStdString());
    }
    return rows;
}

QString AccessibleName(QObject* object)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QString();
}

class FindAllTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        oldPresenter = InstallMessagePresenter([this](TMessage code) { shown.push_back(code); });
        CategoryWindowOpen.fill(false);
        Save(DigitalICs, {{"74HC00", "Quad NAND gate"}, {"4K7NET", "resistor network", 3}});
        Save(FixedResistors, {{"470R", "", 50}, {"4K7", "", 100}, {"10K", "", 80}, {"1M", "", 20}});
        Save(VariableResistors, {{"4K7", "NTC thermistor", 5}});
        Save(Schematics, {{"PSU", "", 0, "Bench supply, 4k7 trimmer"}});
        frame = std::make_unique<TMainForm>();
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }

    void TearDown() override
    {
        frame->close();
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InstallMessagePresenter(std::move(oldPresenter));
    }

    // A key pressed where the keyboard is: the focused control, else the frame.
    void Press(QKeyCombination keys)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : frame.get(), keys.key(), keys.keyboardModifiers());
    }

    // Opens the find window with its shortcut, as a user does.
    TFindAllWindow* OpenFind()
    {
        Press(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
        TFindAllWindow* window = frame->FindAllWindow();
        EXPECT_NE(window, nullptr);
        if (window) {
            EXPECT_EQ(frame->MdiArea()->activeSubWindow(), window);
        }
        return window;
    }

    // Types `text` into the search field and waits for its results.
    void Type(TFindAllWindow* window, const QString& text)
    {
        QTest::keyClicks(window->findChild<QLineEdit*>(QStringLiteral("SearchEdit")), text);
        EXPECT_SOON(!window->SearchPending());
    }

    TRecordWindow* CategoryWindow(uint8_t category) const
    {
        for (QMdiSubWindow* child : frame->ChildWindows())
            if (auto* window = qobject_cast<TRecordWindow*>(child))
                if (window->Category() == category)
                    return window;
        return nullptr;
    }

    TempWorkDir work;
    std::unique_ptr<TMainForm> frame;
    std::vector<TMessage> shown;

private:
    MessagePresenter oldPresenter;
};
} // namespace

TEST_F(FindAllTest, MenuEntryAndShortcutOpenOneWindow)
{
    QAction* entry = frame->findChild<QAction*>(QStringLiteral("FindAll1"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F")));
    TFindAllWindow* window = OpenFind();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Find in All Categories");
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "SearchEdit");
    EXPECT_EQ(frame->findChild<QLabel*>("SearchLabel")->buddy(), QApplication::focusWidget());

    // A second choice, with a category window in front, brings the same window back.
    frame->findChild<QAction*>(QStringLiteral("Digital1"))->trigger();
    QApplication::processEvents();
    ASSERT_NE(frame->MdiArea()->activeSubWindow(), window);
    window->showMinimized();
    entry->trigger();
    EXPECT_EQ(frame->FindAllWindow(), window);
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), window);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(frame->ChildWindows().size(), 2);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "SearchEdit");
}

TEST_F(FindAllTest, ResultsFollowTheTypingAcrossCategories)
{
    TFindAllWindow* window = OpenFind();
    ASSERT_NE(window, nullptr);
    const TSearchResultModel& results = window->Results();

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4k7"));
    EXPECT_TRUE(window->SearchPending()) << "the search waits for a pause in typing";
    EXPECT_SOON(!window->SearchPending());
    EXPECT_EQ(Rows(results), (std::set<std::string>{
                                 "Digital IC's | 4K7NET | 3 | resistor network",
                                 "Fixed Resistors | 4K70 | 100 | ",
                                 "Variable Resistors | 4K70 | 5 | NTC thermistor",
                                 "Schematics | PSU |  | Bench supply, 4k7 trimmer",
                             }));
    EXPECT_EQ(frame->findChild<QLabel*>("CountLabel")->text(), "4 records found");

    // One more word: every word must match.
    Type(window, QStringLiteral(" ntc"));
    EXPECT_EQ(Rows(results),
              (std::set<std::string>{"Variable Resistors | 4K70 | 5 | NTC thermistor"}));

    // A run still going when the text changes never shows its results: Enter
    // starts the search at once (to open its first hit), "zz" replaces the text
    // before that run can report. Nothing but an empty result appears, and no
    // category opens.
    Press(Qt::Key_Backspace);
    Press(Qt::Key_Backspace);
    Press(Qt::Key_Backspace);
    std::vector<int> shownCounts;
    const QMetaObject::Connection watch =
        QObject::connect(&results, &QAbstractItemModel::modelReset, window,
                         [&] { shownCounts.push_back(results.rowCount()); });
    Press(Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zz"));
    EXPECT_SOON(!window->SearchPending());
    QTest::qWait(100);
    QObject::disconnect(watch);
    EXPECT_EQ(shownCounts, std::vector<int>{0});
    EXPECT_EQ(frame->ChildWindows().size(), 1);
    // "4k7 zz" found nothing; the label says how the value word was read.
    EXPECT_EQ(frame->findChild<QLabel*>("CountLabel")->text(),
              "No record found (read 4k7 as 4K70 ohm)");

    frame->findChild<QLineEdit*>("SearchEdit")->clear();
    EXPECT_FALSE(window->SearchPending());
    EXPECT_EQ(results.rowCount(), 0);
    EXPECT_EQ(frame->findChild<QLabel*>("CountLabel")->text(), "");
    EXPECT_TRUE(shown.empty());
}

TEST_F(FindAllTest, AnOpenWindowIsSearchedWithItsUnsavedEdits)
{
    const QByteArray before = [] {
        QFile file(QStringLiteral("Digital.dat"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    frame->findChild<QAction*>(QStringLiteral("Digital1"))->trigger();
    QApplication::processEvents();
    TRecordWindow* digital = CategoryWindow(DigitalICs);
    ASSERT_NE(digital, nullptr);

    // A note typed in and stored by moving on, and one only typed in, not stored.
    auto* notes = BrowseTest::Find<QPlainTextEdit>(digital, "Memo1");
    notes->setPlainText(QStringLiteral("in the blue drawer"));
    BrowseTest::Click(digital, "SpeedButton5");
    notes->setFocus();
    notes->setPlainText(QStringLiteral("in the red drawer"));

    TFindAllWindow* window = OpenFind();
    ASSERT_NE(window, nullptr);
    Type(window, QStringLiteral("drawer"));
    EXPECT_EQ(Rows(window->Results()), (std::set<std::string>{
                                           "Digital IC's | 4K7NET | 3 | in the blue drawer",
                                           "Digital IC's | 74HC00 | 1 | in the red drawer",
                                       }));

    // A record deleted in the window is gone from the next search.
    frame->MdiArea()->setActiveSubWindow(digital);
    BrowseTest::Click(digital, "SpeedButton4");
    frame->MdiArea()->setActiveSubWindow(window);
    EXPECT_SOON(!window->SearchPending());
    EXPECT_EQ(Rows(window->Results()),
              (std::set<std::string>{"Digital IC's | 4K7NET | 3 | in the blue drawer"}));

    QFile file(QStringLiteral("Digital.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "the search wrote nothing";
}

TEST_F(FindAllTest, EnterOrADoubleClickOpensTheRecordInItsCategory)
{
    TFindAllWindow* window = OpenFind();
    ASSERT_NE(window, nullptr);
    Type(window, QStringLiteral("10000R"));
    ASSERT_EQ(window->Results().rowCount(), 1);

    // Down goes from the field into the results; Enter opens the category there.
    auto* table = frame->findChild<QTableView*>("ResultTable");
    Press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), table);
    EXPECT_EQ(table->currentIndex().row(), 0);
    Press(Qt::Key_Return);
    TRecordWindow* resistors = CategoryWindow(FixedResistors);
    ASSERT_NE(resistors, nullptr);
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), resistors);
    EXPECT_EQ(BrowseTest::Position(resistors), "3:4");
    EXPECT_EQ(BrowseTest::Find<QLineEdit>(resistors, "Edit1")->text(), "10K");

    // The window already open, elsewhere: Enter in the field, typed before the
    // results came, moves it to the first hit.
    BrowseTest::Click(resistors, "SpeedButton6");
    frame->findChild<QAction*>(QStringLiteral("FindAll1"))->trigger();
    QLineEdit* field = frame->findChild<QLineEdit*>("SearchEdit");
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("470r"));
    Press(Qt::Key_Enter);
    // The search answers after the typing pause; the window moves when it does.
    EXPECT_SOON(BrowseTest::Position(resistors) == "1:4");
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), resistors);
    EXPECT_EQ(CategoryWindow(FixedResistors), resistors) << "no second window";

    // A double click on a row of another category opens that one.
    frame->MdiArea()->setActiveSubWindow(window);
    field->selectAll();
    Type(window, QStringLiteral("nand"));
    ASSERT_EQ(window->Results().rowCount(), 1);
    // The rows are laid out once the view has had its turn.
    EXPECT_SOON(table->visualRect(table->model()->index(0, 1)).height() > 1);
    const QRect cell = table->visualRect(table->model()->index(0, 1));
    // Through the window system, as a user's double click comes.
    QWidget* top = table->window();
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {},
                       table->viewport()->mapTo(top, cell.center()));
    TRecordWindow* digital = CategoryWindow(DigitalICs);
    ASSERT_NE(digital, nullptr);
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), digital);
    EXPECT_EQ(BrowseTest::Find<QLineEdit>(digital, "Edit1")->text(), "74HC00");

    // Up on the first row goes back to the field.
    frame->MdiArea()->setActiveSubWindow(window);
    table->setFocus();
    Press(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST_F(FindAllTest, AScannedLabelCodeOpensItsPartAtOnce)
{
    TFindAllWindow* window = OpenFind();
    ASSERT_NE(window, nullptr);
    QLineEdit* field = frame->findChild<QLineEdit*>("SearchEdit");
    auto* count = frame->findChild<QLabel*>("CountLabel");
    // A scanner types the code and Enter at once, before any search answers.
    struct Case
    {
        const char* Code;
        uint8_t Category;
        const char* Shown; // the key field afterwards; "" when the part is missing
        const char* Count;
    };
    const Case cases[] = {
        {"vexal:part/10/10K0", FixedResistors, "10K", ""},
        {"VEXAL:PART/0/74hc00", DigitalICs, "74HC00", ""},
        {"vexal:part/0/4K7NET", DigitalICs, "4K7NET", ""},
        {"vexal:part/0/74HC99", DigitalICs, "4K7NET", "74HC99 is not in Digital IC's"},
        {"vexal:part/10/4X7", FixedResistors, "10K", "4X7 is not in Fixed Resistors"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        frame->MdiArea()->setActiveSubWindow(window);
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(c.Code));
        Press(Qt::Key_Return);
        TRecordWindow* opened = CategoryWindow(c.Category);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(BrowseTest::Find<QLineEdit>(opened, "Edit1")->text(), c.Shown);
        if (*c.Count)
            EXPECT_EQ(count->text(), c.Count);
        else
            EXPECT_EQ(frame->MdiArea()->activeSubWindow(), opened);
    }
}

TEST_F(FindAllTest, ALocationIsFoundAndShownInItsColumn)
{
    QFile facts(work.FilePath(QStringLiteral("Parts.csv")));
    ASSERT_TRUE(facts.open(QIODevice::WriteOnly));
    facts.write("Category,Part,Location,Minimum,Datasheet\r\n"
                "Fixed Resistors,4K7,Drawer 3 shop A,,\r\n"
                "Digital IC's,74HC00,Drawer 3 shop A,,\r\n"
                "Fixed Resistors,1M,Drawer 30,,\r\n");
    facts.close();
    PartFacts().Load();
    TFindAllWindow* window = OpenFind();
    ASSERT_NE(window, nullptr);
    // Every word in the location, or every word in the record's own texts.
    Type(window, QStringLiteral("shop drawer"));
    EXPECT_EQ(Rows(window->Results(), true),
              std::set<std::string>({"Digital IC's | 74HC00 | 1 | Drawer 3 shop A | Quad NAND gate",
                                     "Fixed Resistors | 4K70 | 100 | Drawer 3 shop A | "}));
    QLineEdit* field = frame->findChild<QLineEdit*>("SearchEdit");
    field->clear();
    Type(window, QStringLiteral("drawer 3"));
    EXPECT_EQ(window->Results().rowCount(), 3);
    field->clear();
    Type(window, QStringLiteral("nand"));
    EXPECT_EQ(
        Rows(window->Results(), true),
        std::set<std::string>({"Digital IC's | 74HC00 | 1 | Drawer 3 shop A | Quad NAND gate"}));
    EXPECT_EQ(window->Results().headerData(TSearchResultModel::LocationColumn, Qt::Horizontal),
              "Location");
}

TEST_F(FindAllTest, ADamagedFileIsSearchedForWhatCanBeReadAndNoted)
{
    {
        QFile file(QStringLiteral("ResFix.dat"));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("\x07\x07\x07", 3); // bytes after the last record
    }
    const QByteArray damaged = [] {
        QFile file(QStringLiteral("ResFix.dat"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    TFindAllWindow* window = OpenFind();
    ASSERT_NE(window, nullptr);
    Type(window, QStringLiteral("1M"));
    EXPECT_EQ(Rows(window->Results()), (std::set<std::string>{"Fixed Resistors | 1M | 20 | "}));
    auto* notes = frame->findChild<QLabel*>("NotesLabel");
    EXPECT_TRUE(notes->isVisible());
    EXPECT_EQ(notes->text(), "Some records of Fixed Resistors could not be read.");
    EXPECT_TRUE(shown.empty()) << "no message box for a file that is only searched";
    QFile file(QStringLiteral("ResFix.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
    EXPECT_EQ(QDir().entryList({QStringLiteral("ResFix*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("ResFix.dat")})
        << "no backup";
}

TEST_F(FindAllTest, F1ShowsTheTopicOfTheWindow)
{
    HelpWindow::UseCollection(QStringLiteral(VEXAL_BINARY_DIR "/help/vexal.qhc"));
    TFindAllWindow* window = OpenFind();
    ASSERT_NE(window, nullptr);
    Press(Qt::Key_F1);
    EXPECT_EQ(HelpWindow::Instance().CurrentTopic().fileName(), "findall.html");
    EXPECT_EQ(HelpWindow::Instance().Browser()->documentTitle(),
              "Finding a part in every category");
    HelpWindow::Instance().close();
    HelpWindow::UseCollection(QString());
}

TEST_F(FindAllTest, ControlsAreNamedForScreenReaders)
{
    TFindAllWindow* window = OpenFind();
    ASSERT_NE(window, nullptr);
    Type(window, QStringLiteral("ntc"));
    auto* field = frame->findChild<QLineEdit*>("SearchEdit");
    auto* table = frame->findChild<QTableView*>("ResultTable");
    EXPECT_EQ(AccessibleName(field), "Find:") << "the label's caption, as in every window";
    EXPECT_EQ(AccessibleName(table), "Records found");
    EXPECT_FALSE(field->statusTip().isEmpty());
    EXPECT_FALSE(table->statusTip().isEmpty());

    // The table reads out its header and cells.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(table);
    ASSERT_NE(face, nullptr);
    QAccessibleTableInterface* grid = face->tableInterface();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->columnDescription(0), "Category");
    EXPECT_EQ(grid->columnDescription(3), "Location");
    EXPECT_EQ(grid->columnDescription(4), "Text");
    QAccessibleInterface* cell = grid->cellAt(0, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), "Variable Resistors");

    QStringList unnamed;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (widget->focusPolicy() != Qt::NoFocus && widget->isVisibleTo(window) &&
            AccessibleName(widget).isEmpty())
            unnamed << QString::fromLatin1(widget->metaObject()->className()) + " " +
                           widget->objectName();
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(", ").toStdString();
}
