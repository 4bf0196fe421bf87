// SPDX-License-Identifier: GPL-3.0-or-later

// The Storage Locations window, used from the frame as a user does: locations
// with their counts in natural order and "(no location)" last, a location's
// parts, Enter opening a part in its category window, renaming a location after
// its question, moving parts, printing a location, a scanned location label,
// labels of a location, and F1.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "RecordingFixture.h"
#include "TempWorkDir.h"
#include "help/HelpWindow.h"
#include "shell/MainForm.h"
#include "store/ValueCodec.h"
#include "tests/CategoryIndexes.h"
#include "widgets/PrintFont.h"
#include "windows/FindAllWindow.h"
#include "windows/LabelDlg.h"
#include "windows/StorageLocationsWindow.h"

namespace {

// A tree's rows as "cell | cell" lines.
QStringList Rows(const QTreeWidget* tree)
{
    QStringList rows;
    // Top-level rows are read in the order shown, so a comparison checks sorting too. An empty
    // cell still gets its separator: a part without a minimum ends in " | ", as in "Fixed
    // Resistors | 4K70 | 13 | ".
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < tree->columnCount(); ++c)
            cells << tree->topLevelItem(r)->text(c);
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

// Five parts in two categories, three of them given a location in Parts.csv: 4K7 and 74HC00 in
// Drawer 2, 470R in Drawer 10. 10K and CD4017 have no row there, so they count under "(no
// location)". The numbers expected in the tests follow from this set; a part added here changes
// them.
class StorageLocationsTest : public RecordingTest
{
protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        WriteRecords(FixedResistors, 3, [](TRecordList& list, int i) {
            const char* values[] = {"470R", "4K7", "10K"};
            // The value is stored as a code, not as the text typed, so 4K7 comes back on screen as
            // 4K70.
            list.EditValue = StrToValueCode(values[i], 0);
            // Amounts are 3, 13 and 23, different for each resistor so that a mixed-up row shows.
            list.EditAmount = int16_t(3 + 10 * i);
        });
        WriteRecords(DigitalICs, 2, [](TRecordList& list, int i) {
            const char* types[] = {"74HC00", "CD4017"};
            list.EditType = types[i];
            // 74HC00 gets 5 and CD4017 gets 2.
            list.EditAmount = int16_t(5 - 3 * i);
        });
        QFile file(work.FilePath(QStringLiteral("Parts.csv")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The 4K7 row has to find the record shown as 4K70, so the two spellings must count as the
        // same part. 74HC00 has a minimum of 10 against an amount of 5, which gives the tests a
        // part below its minimum.
        file.write("Category,Part,Location,Minimum,Datasheet\r\n"
                   "Fixed Resistors,470R,Drawer 10,5,\r\n"
                   "Fixed Resistors,4K7,Drawer 2,,\r\n"
                   "Digital IC's,74HC00,Drawer 2,10,\r\n");
        file.close();
        frame = std::make_unique<TMainForm>();
        frame->show();
        frame->activateWindow();
        // Key presses and focus checks depend on an active window, so no test starts before the
        // frame has become one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }

    void TearDown() override
    {
        frame->close();
        frame.reset();
        // No event loop runs between tests, so objects waiting for a deferred delete are removed
        // here, before the base class tears down what it set up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RecordingTest::TearDown();
    }

    // Actions are found by object name, so the wording of a menu can change without touching these
    // tests.
    void Trigger(const char* action) { frame->findChild<QAction*>(action)->trigger(); }

    TStorageLocationsWindow* OpenLocations()
    {
        Trigger("StorageLocations1");
        TStorageLocationsWindow* window = frame->StorageLocationsWindow();
        // ASSERT_NE needs a function that returns void. This one only records the failure and
        // returns the null pointer, and the caller's own ASSERT_NE ends the test.
        EXPECT_NE(window, nullptr);
        if (window) {
            EXPECT_SOON(frame->MdiArea()->activeSubWindow() == window);
        }
        return window;
    }

    static QTreeWidget* Tree(QWidget* window, const char* name)
    {
        return Find<QTreeWidget>(window, name);
    }

    std::string PartsCsv() const
    {
        QFile file(work.FilePath(QStringLiteral("Parts.csv")));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    // Built before SetUp runs, so the records and Parts.csv are written into this folder. As
    // members are destroyed in reverse order, it also outlasts the frame declared below it.
    TempWorkDir work;
    std::unique_ptr<TMainForm> frame;
};
} // namespace

TEST_F(StorageLocationsTest, LocationsAndTheirPartsAndEnterOpensThePart)
{
    TStorageLocationsWindow* window = OpenLocations();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Storage Locations");
    // Natural order compares the numbers as numbers: 2 comes before 10, where plain text order
    // would put "Drawer 10" first.
    EXPECT_EQ(Rows(Tree(window, "LocationList")),
              QStringList({"Drawer 2 | 2", "Drawer 10 | 1", "(no location) | 2"}));
    // The first location is chosen when the window opens, so the parts of Drawer 2 are listed
    // without a click.
    EXPECT_EQ(Rows(Tree(window, "PartList")),
              QStringList({"Digital IC's | 74HC00 | 5 | 10", "Fixed Resistors | 4K70 | 13 | "}));
    // Below its minimum: the amount in the warning colour, the reason beside it.
    EXPECT_EQ(Tree(window, "PartList")->topLevelItem(0)->toolTip(2), "below the minimum of 10");

    // The keyboard: Down to (no location), Enter into its parts, Enter opens one.
    QTreeWidget* locations = Tree(window, "LocationList");
    locations->setFocus();
    // End goes straight to the last row, and the part list follows the current row before Enter is
    // pressed.
    QTest::keyClick(locations, Qt::Key_End);
    EXPECT_EQ(Rows(Tree(window, "PartList")),
              QStringList({"Digital IC's | CD4017 | 2 | ", "Fixed Resistors | 10K | 23 | "}));
    // Enter in the location list moves the focus and opens nothing; the second Enter, in the part
    // list, opens a window.
    QTest::keyClick(locations, Qt::Key_Return);
    QTreeWidget* parts = Tree(window, "PartList");
    EXPECT_EQ(QApplication::focusWidget(), parts);
    // One step down from the first row, CD4017, to 10K. The checks below would fail if Enter
    // opened the first part instead.
    QTest::keyClick(parts, Qt::Key_Down);
    QTest::keyClick(parts, Qt::Key_Return);
    auto* resistors = qobject_cast<TRecordWindow*>(frame->MdiArea()->activeSubWindow());
    ASSERT_NE(resistors, nullptr);
    EXPECT_EQ(resistors->Category(), FixedResistors);
    EXPECT_EQ(Find<QLineEdit>(resistors, "Edit1")->text(), "10K");

    // A location typed in that window shows here when it comes back.
    Find<QComboBox>(resistors, "LocationBox")->setEditText(QStringLiteral("Drawer 2"));
    // The window is still open, so the same action brings it to the front again and the old
    // pointer stays valid. 10K has left "(no location)", so Drawer 2 goes from 2 parts to 3.
    Trigger("StorageLocations1");
    EXPECT_SOON(Rows(Tree(window, "LocationList")).value(0) == "Drawer 2 | 3");
}

TEST_F(StorageLocationsTest, RenameAsksFirstAndEveryPartFollows)
{
    TStorageLocationsWindow* window = OpenLocations();
    ASSERT_NE(window, nullptr);
    {
        // The answer has to be set up before RenameTo, which does not return until its question is
        // closed. The block ends this helper before the one for Yes is made.
        ClickOnModal no(QStringLiteral("No"));
        EXPECT_FALSE(window->RenameTo("Shelf 1"));
        EXPECT_TRUE(no.Seen().text.contains("Its 2 parts go with it"))
            << no.Seen().text.toStdString();
    }
    // After No the old name and its count are still there.
    EXPECT_EQ(Rows(Tree(window, "LocationList")).value(0), "Drawer 2 | 2");
    {
        ClickOnModal yes(QStringLiteral("Yes"));
        EXPECT_TRUE(window->RenameTo("Shelf 1"));
    }
    // The list is sorted again after the rename: Shelf 1 now follows Drawer 10, where Drawer 2
    // came before it.
    EXPECT_EQ(Rows(Tree(window, "LocationList")),
              QStringList({"Drawer 10 | 1", "Shelf 1 | 2", "(no location) | 2"}));
    EXPECT_EQ(window->ChosenLocation(), "Shelf 1");
    EXPECT_EQ(Find<QLabel>(window, "StatusLabel")->text(),
              "Renamed Drawer 2 to Shelf 1: 2 parts moved.");
    // Only the location field of the row changes; the minimum of 10 stays with the part.
    EXPECT_NE(PartsCsv().find("Digital IC's,74HC00,Shelf 1,10,"), std::string::npos) << PartsCsv();

    // The chosen parts of (no location) go to a location typed for them.
    ASSERT_TRUE(window->ShowLocation(""));
    Tree(window, "PartList")->selectAll();
    EXPECT_TRUE(window->MoveTo("drawer 10"));
    // Names differing in case are separate locations, so "drawer 10" gets a row of its own with
    // the two parts moved, CD4017 and 10K. "(no location)" stays in the list even with a count of
    // 0.
    EXPECT_EQ(Rows(Tree(window, "LocationList")),
              QStringList({"Drawer 10 | 1", "drawer 10 | 2", "Shelf 1 | 2", "(no location) | 0"}));
    EXPECT_EQ(Find<QLabel>(window, "StatusLabel")->text(), "Moved 2 parts to drawer 10.");
}

TEST_F(StorageLocationsTest, ALocationPrintsItsParts)
{
    TStorageLocationsWindow* window = OpenLocations();
    ASSERT_NE(window, nullptr);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(work.FilePath(QStringLiteral("drawer.pdf")));
    // Prints the location chosen on opening, Drawer 2.
    ASSERT_TRUE(window->PrintLocation(printer, SystemFont()));
    QProcess text;
    // The pdftotext program must be installed where the test runs; the "-" sends its text to
    // standard output. If it cannot be started, the wait below fails and ends the test.
    text.start(QStringLiteral("pdftotext"), {printer.outputFileName(), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // Each piece is looked for on its own, so the result does not depend on how pdftotext orders
    // or spaces the page.
    for (const char* expected : {"Storage location: Drawer 2", "Digital IC's", "74HC00",
                                 "Amount: 5", "Minimum: 10", "Fixed Resistors", "4K70"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                   << printed.toStdString();
}

TEST_F(StorageLocationsTest, AScannedLocationLabelOpensTheWindowOnIt)
{
    Trigger("FindAll1");
    TFindAllWindow* find = frame->FindAllWindow();
    ASSERT_NE(find, nullptr);
    auto* field = frame->findChild<QLineEdit*>("SearchEdit");
    // The label's text arrives as key presses ended by Return. The space in the name is written as
    // %20 and must be decoded before the location is looked up.
    QTest::keyClicks(field, QStringLiteral("vexal:location/Drawer%2010"));
    QTest::keyClick(field, Qt::Key_Return);
    // Nothing in this test opened the window before, so the scan itself has to create it.
    TStorageLocationsWindow* window = frame->StorageLocationsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_SOON(frame->MdiArea()->activeSubWindow() == window);
    EXPECT_EQ(window->ChosenLocation(), "Drawer 10");
    EXPECT_EQ(Rows(Tree(window, "PartList")), QStringList({"Fixed Resistors | 470R | 3 | 5"}));
}

TEST_F(StorageLocationsTest, LabelsOfALocationAndOfEachOfItsParts)
{
    TStorageLocationsWindow* window = OpenLocations();
    ASSERT_NE(window, nullptr);
    std::vector<TLabel> one, each;
    // Set up before the action, because the dialog holds up Trigger until it is closed. The labels
    // are copied out while the dialog still exists. An ASSERT in here leaves only the lambda, so
    // the sizes are checked again afterwards.
    ModalAnswer answer([&](QWidget* modal) {
        auto* dialog = qobject_cast<TLabelDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* location = dialog->findChild<QRadioButton*>("LocationButton");
        auto* parts = dialog->findChild<QRadioButton*>("LocationPartsButton");
        ASSERT_TRUE(location && parts);
        EXPECT_EQ(location->text(), "The location Drawer 2 as &one label");
        EXPECT_EQ(parts->text(), "One label per pa&rt kept at Drawer 2 (2)");
        // Read before any button is touched: the single location label is the choice the dialog
        // starts with.
        one = dialog->ChosenLabels();
        parts->setChecked(true);
        each = dialog->ChosenLabels();
        modal->close();
    });
    Trigger("PrintLabels1");
    ASSERT_TRUE(answer.Answered());
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Key, "Drawer 2");
    EXPECT_EQ(one[0].Code, "vexal:location/Drawer%202");
    ASSERT_EQ(each.size(), 2u);
    // A part's code holds its category's index and its name: 0 for Digital IC's, 10 for Fixed
    // Resistors. The name is in the form the lists show, 4K70, not the 4K7 of Parts.csv.
    EXPECT_EQ(each[0].Code, "vexal:part/0/74HC00");
    EXPECT_EQ(each[1].Code, "vexal:part/10/4K70");
    EXPECT_EQ(each[1].Location, "Drawer 2");
}

TEST_F(StorageLocationsTest, F1ShowsTheTopicAndEveryControlIsNamed)
{
    // The collection comes from the build folder, so the help must have been built before this
    // test runs.
    HelpWindow::UseCollection(QStringLiteral(VEXAL_BINARY_DIR "/help/vexal.qhc"));
    TStorageLocationsWindow* window = OpenLocations();
    ASSERT_NE(window, nullptr);
    Tree(window, "LocationList")->setFocus();
    // The key goes to whatever has the focus, as it would for a user, so the topic is found from
    // the focused list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(HelpWindow::Instance().CurrentTopic().fileName(), "locations.html");
    HelpWindow::Instance().close();
    // The help window is shared by the whole process; closing it and dropping the collection keeps
    // this test from affecting later ones.
    HelpWindow::UseCollection(QString());
    for (QWidget* control : window->findChildren<QWidget*>()) {
        // A mask, not a comparison: StrongFocus and WheelFocus contain TabFocus too. Controls that
        // Tab does not reach, or that are hidden, may go without a name.
        if (control->focusPolicy() & Qt::TabFocus && control->isVisible()) {
            EXPECT_FALSE(control->accessibleName().isEmpty())
                << control->objectName().toStdString();
        }
    }
    // The buddy is where a label's mnemonic sends the focus.
    EXPECT_EQ(Find<QLabel>(window, "LocationListLabel")->buddy(), Tree(window, "LocationList"));
    EXPECT_EQ(Find<QLabel>(window, "PartListLabel")->buddy(), Tree(window, "PartList"));
}

TEST_F(StorageLocationsTest, ComingBackShowsWhatAnotherProgramWrote)
{
    TStorageLocationsWindow* window = OpenLocations();
    ASSERT_NE(window, nullptr);
    Trigger("FindAll1"); // another window of the frame becomes active
    // The window must really have lost its place first, or the action below would bring nothing
    // back and the new file might go unread.
    EXPECT_SOON(frame->MdiArea()->activeSubWindow() != window);
    QFile file(work.FilePath(QStringLiteral("Parts.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("Category,Part,Location,Minimum,Datasheet\r\n"
               "Fixed Resistors,470R,Shelf 1,5,\r\n");
    file.close();
    Trigger("StorageLocations1");
    EXPECT_SOON(frame->MdiArea()->activeSubWindow() == window);
    // Only 470R has a row now, so the other four of the five parts have no location, and both
    // drawers are gone from the list.
    EXPECT_EQ(Rows(Tree(window, "LocationList")),
              QStringList({"Shelf 1 | 1", "(no location) | 4"}));
}
