// SPDX-License-Identifier: GPL-3.0-or-later

// The facts row of the category windows: location, minimum and datasheet in
// every kind with letters of their own, kept per record in Parts.csv, the amount
// below its minimum in the warning colour and said so, and the facts following
// their record through Delete, Ctrl+Z, a merge and the save.

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QToolButton>

#include "BrowseFixture.h"
#include "store/PartFacts.h"
#include "store/ValueCodec.h"
#include "tests/CategoryIndexes.h"
#include "widgets/LazyLineEdit.h"
#include "widgets/SpinField.h"
#include "windows/LocationComboBox.h"
#include "windows/PartFactsFile.h"

namespace {

std::string PartsCsv(const TempWorkDir& work)
{
    QFile file(work.FilePath(QStringLiteral("Parts.csv")));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

void WriteResistors()
{
    RecordingTest::WriteRecords(FixedResistors, 3, [](TRecordList& list, int i) {
        const char* values[] = {"470R", "4K7", "10K"};
        list.EditValue = StrToValueCode(values[i], 0);
        list.EditAmount = int16_t(3 + 10 * i);
    });
}
} // namespace

class PartFactsRowTest : public BrowseTest
{
protected:
    TRecordWindow* OpenActive(uint8_t category)
    {
        TRecordWindow* w = Open(category);
        area.activateWindow();
        area.setActiveSubWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&area));
        // The keyboard in the window, as after a click into it.
        Find(w, "SpinEdit1")->setFocus();
        return w;
    }

    // Types into a facts field as a user does: Alt + its letter, then the text
    // (none: Delete).
    static void TypeInto(TRecordWindow* w, Qt::Key letter, const QString& text)
    {
        QTest::keyClick(QApplication::focusWidget(), letter, Qt::AltModifier);
        QWidget* field = QApplication::focusWidget();
        ASSERT_TRUE(field && w->isAncestorOf(field));
        if (auto* spin = qobject_cast<QSpinBox*>(field))
            spin->selectAll();
        else if (auto* line = qobject_cast<QLineEdit*>(field))
            line->selectAll();
        else if (auto* combo = qobject_cast<QComboBox*>(field))
            combo->lineEdit()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            QTest::keyClicks(field, text);
    }

    // Parts.csv with `rows` below its header.
    void WriteParts(const char* rows)
    {
        QFile file(work.FilePath(QStringLiteral("Parts.csv")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("Category,Part,Location,Minimum,Datasheet\r\n") + rows);
    }

    // What the fields show, painted or in their editors.
    static QString Location(TRecordWindow* w)
    {
        return Find<TLocationComboBox>(w, "LocationBox")->Location();
    }
    static int Minimum(TRecordWindow* w) { return Find<TSpinField>(w, "MinimumEdit")->Number(); }
    static QString Datasheet(TRecordWindow* w)
    {
        return Find<TLazyLineEdit>(w, "DatasheetEdit")->ShownText();
    }
};

TEST_F(PartFactsRowTest, EveryKindHasTheRowWithLettersNoFieldOrMenuUses)
{
    const QString menuLetters = QStringLiteral("FSRCOWH");
    for (const uint8_t category : {DigitalICs, FixedResistors, RectifierDiodes, FixedCapacitors,
                                   VariableResistors, ZenerDiodes, Schematics}) {
        SCOPED_TRACE(int(category));
        TRecordWindow* w = Open(category);
        QMap<QString, int> letters;
        for (const QLabel* label : w->findChildren<QLabel*>())
            if (label->buddy())
                ++letters[QKeySequence::mnemonic(label->text()).toString()];
        for (const QGroupBox* group : w->findChildren<QGroupBox*>())
            ++letters[QKeySequence::mnemonic(group->title()).toString()];
        const struct
        {
            const char* Label;
            const char* Field;
            const char* Letter;
            const char* Name;
        } facts[] = {
            {"LocationLabel", "LocationBox", "Alt+L", "Location:"},
            {"MinimumLabel", "MinimumEdit", "Alt+M", "Minimum:"},
            {"DatasheetLabel", "DatasheetEdit", "Alt+E", "Datasheet:"},
        };
        for (const auto& f : facts) {
            auto* label = Find<QLabel>(w, f.Label);
            QWidget* field = Find(w, f.Field);
            EXPECT_EQ(label->buddy(), field);
            EXPECT_EQ(field->accessibleName(), f.Name);
            const QString letter = QKeySequence::mnemonic(label->text()).toString();
            EXPECT_EQ(letter, f.Letter);
            EXPECT_EQ(letters.value(letter), 1) << "another field of the window has " << f.Letter;
            EXPECT_FALSE(menuLetters.contains(letter.back())) << f.Letter;
        }
        EXPECT_EQ(Find<QToolButton>(w, "DatasheetButton")->accessibleName(), "Open the datasheet");
        // No record: nothing for the facts to belong to.
        EXPECT_FALSE(Find(w, "FactsPanel")->isEnabled());
        w->close();
    }
}

TEST_F(PartFactsRowTest, FactsAreKeptPerRecordInPartsCsvAndLocationsAreOffered)
{
    WriteResistors();
    TRecordWindow* w = OpenActive(FixedResistors);
    TypeInto(w, Qt::Key_L, QStringLiteral("Drawer 10"));
    TypeInto(w, Qt::Key_M, QStringLiteral("5"));
    TypeInto(w, Qt::Key_E, QStringLiteral("https://example.com/470r.pdf"));
    Click(w, "SpeedButton5");
    EXPECT_EQ(Location(w), "");
    TypeInto(w, Qt::Key_L, QStringLiteral("Drawer 2"));
    Click(w, "SpeedButton5");
    TypeInto(w, Qt::Key_L, QStringLiteral("box 3"));
    Click(w, "SpeedButton1");
    EXPECT_EQ(Location(w), "Drawer 10");
    EXPECT_EQ(Minimum(w), 5);
    EXPECT_EQ(Datasheet(w), "https://example.com/470r.pdf");
    // Saved at once, the data file untouched.
    EXPECT_EQ(PartsCsv(work), "Category,Part,Location,Minimum,Datasheet\r\n"
                              "Fixed Resistors,470R,Drawer 10,5,https://example.com/470r.pdf\r\n"
                              "Fixed Resistors,4K70,Drawer 2,0,\r\n"
                              "Fixed Resistors,10K,box 3,0,\r\n");

    // The field offers every location in use, in natural order.
    auto* box = Find<QComboBox>(w, "LocationBox");
    Find(w, "SpinEdit1")->setFocus();
    box->setFocus();
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
        offered << box->itemText(i);
    EXPECT_EQ(offered, QStringList({"box 3", "Drawer 2", "Drawer 10"}));
    EXPECT_EQ(box->currentText(), "Drawer 10") << "offering keeps the text";

    // Clearing every fact drops the part's row.
    TypeInto(w, Qt::Key_M, QStringLiteral("0"));
    TypeInto(w, Qt::Key_L, QString());
    TypeInto(w, Qt::Key_E, QString());
    Click(w, "SpeedButton5");
    EXPECT_EQ(PartsCsv(work).find("470R"), std::string::npos);
}

TEST_F(PartFactsRowTest, AnAmountBelowItsMinimumIsShownAndSaid)
{
    WriteResistors(); // amounts 3, 13, 23
    TRecordWindow* w = OpenActive(FixedResistors);
    auto* amount = Find<QSpinBox>(w, "SpinEdit1");
    const QColor normal = amount->palette().color(QPalette::Text);
    TypeInto(w, Qt::Key_M, QStringLiteral("10"));
    EXPECT_EQ(amount->accessibleDescription(), "below the minimum of 10");
    EXPECT_NE(amount->palette().color(QPalette::Text), normal);
    // Going away and back: the status line says so when the record is shown.
    Click(w, "SpeedButton5");
    EXPECT_EQ(amount->accessibleDescription(), "");
    EXPECT_EQ(amount->palette().color(QPalette::Text), normal);
    Click(w, "SpeedButton2");
    EXPECT_EQ(Find<QLabel>(w, "Panel4")->text(), "470R is below the minimum of 10.");
    EXPECT_EQ(amount->accessibleDescription(), "below the minimum of 10");
    // Typing the amount up to the minimum takes the warning away at once.
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("10"));
    EXPECT_EQ(amount->accessibleDescription(), "");
    Click(w, "SpeedButton5");
    EXPECT_EQ(Find<QLabel>(w, "Panel4")->text(), "");
}

TEST_F(PartFactsRowTest, FactsFollowTheRecordThroughDeleteUndoMergeAndSave)
{
    WriteResistors();
    TRecordWindow* w = OpenActive(FixedResistors);
    TypeInto(w, Qt::Key_L, QStringLiteral("Drawer 1"));
    Click(w, "SpeedButton5");
    TypeInto(w, Qt::Key_L, QStringLiteral("Drawer 2"));
    Click(w, "SpeedButton5");
    TypeInto(w, Qt::Key_L, QStringLiteral("Drawer 3"));

    // 10K deleted and brought back: its facts with it.
    Click(w, "SpeedButton4");
    // Ctrl+Z from the location field, where the keyboard still is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Find<QLineEdit>(w, "Edit1")->text(), "10K");
    EXPECT_EQ(Location(w), "Drawer 3");

    // An add that merges into 4K70 keeps its facts.
    TRecordList& list = w->List();
    list.EditValue = StrToValueCode("4K7", 0);
    list.EditAmount = 5;
    list.RunCursorCommand(cmAdd);
    w->ShowRecord();
    EXPECT_EQ(Find<QSpinBox>(w, "SpinEdit1")->value(), 18);
    EXPECT_EQ(Location(w), "Drawer 2");

    // 470R still deleted when the window saves: its row goes; the others stay.
    Click(w, "SpeedButton1");
    Click(w, "SpeedButton4");
    w->close();
    EXPECT_EQ(PartsCsv(work), "Category,Part,Location,Minimum,Datasheet\r\n"
                              "Fixed Resistors,4K70,Drawer 2,0,\r\n"
                              "Fixed Resistors,10K,Drawer 3,0,\r\n");
}

TEST_F(PartFactsRowTest, DatasheetLinksOpenByTheDocumentLinksRules)
{
    WriteResistors();
    TRecordWindow* w = OpenActive(FixedResistors);
    // Web addresses go to the browser; anything else is a file name, so that
    // a made-up scheme never reaches an opener.
    for (const char* link :
         {"missing.pdf", "javascript:alert(1)", "file:///no/such/sheet.pdf", "ssh://host/x"}) {
        SCOPED_TRACE(link);
        Shown.clear();
        Find<QLineEdit>(w, "DatasheetEdit")->setText(QString::fromLatin1(link));
        Click(w, "DatasheetButton");
        EXPECT_EQ(Shown, std::vector<TMessage>{TMessage::FileNotFound});
    }
}

TEST_F(PartFactsRowTest, ADamagedFactsFileIsReportedOnceAndItsGoodRowsUsed)
{
    WriteResistors();
    WriteParts("Fixed Resistors,470R,Drawer 1,,\r\n"
               "Fixed Resistors,4K7,Drawer 2,many,\r\n");
    QString seen;
    ModalAnswer answer([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            seen = box->text();
        modal->close();
    });
    TRecordWindow* w = OpenActive(FixedResistors);
    EXPECT_TRUE(answer.Answered());
    EXPECT_TRUE(seen.contains("line 3, column Minimum")) << seen.toStdString();
    EXPECT_EQ(Location(w), "Drawer 1");
    Click(w, "SpeedButton5"); // no second message
    EXPECT_EQ(Location(w), "");
}

TEST_F(PartFactsRowTest, ComingBackShowsWhatAnotherProgramWroteButKeepsWhatWasTyped)
{
    WriteResistors();
    QWidget otherProgram;
    auto goAwayAndBack = [&] {
        otherProgram.show();
        otherProgram.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&otherProgram));
        area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    };
    WriteParts("Fixed Resistors,470R,Drawer 1,5,\r\n");
    TRecordWindow* w = OpenActive(FixedResistors);
    ASSERT_EQ(Location(w), "Drawer 1");

    WriteParts("Fixed Resistors,470R,Shelf 7,20,https://example.com/470r.pdf\r\n");
    goAwayAndBack();
    EXPECT_EQ(Location(w), "Shelf 7");
    EXPECT_EQ(Minimum(w), 20);
    EXPECT_EQ(Datasheet(w), "https://example.com/470r.pdf");
    EXPECT_EQ(Find<QLabel>(w, "Panel4")->text(), "470R is below the minimum of 20.");

    // A location typed but not yet kept stays through another change of the file,
    // and is kept on top of it.
    TypeInto(w, Qt::Key_L, QStringLiteral("Bin 4"));
    WriteParts("Fixed Resistors,470R,Shelf 8,20,https://example.com/470r.pdf\r\n"
               "Fixed Resistors,4K7,Box 9,,\r\n");
    goAwayAndBack();
    EXPECT_EQ(Location(w), "Bin 4");
    Click(w, "SpeedButton5");
    EXPECT_EQ(Location(w), "Box 9");
    EXPECT_EQ(PartsCsv(work), "Category,Part,Location,Minimum,Datasheet\r\n"
                              "Fixed Resistors,470R,Bin 4,20,https://example.com/470r.pdf\r\n"
                              "Fixed Resistors,4K70,Box 9,0,\r\n");

    // A folder in the file's place: said once, and the rows read before stay.
    ASSERT_TRUE(QFile::remove(work.FilePath(QStringLiteral("Parts.csv"))));
    ASSERT_TRUE(QDir(work.Path()).mkdir(QStringLiteral("Parts.csv")));
    QString seen;
    {
        ModalAnswer answer([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                seen = box->text();
            modal->close();
        });
        otherProgram.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&otherProgram));
        area.activateWindow(); // the message comes up as the window becomes active
        EXPECT_SOON(answer.Answered());
    }
    EXPECT_TRUE(seen.contains("could not be read again")) << seen.toStdString();
    EXPECT_TRUE(seen.contains("read before stay shown")) << seen.toStdString();
    EXPECT_EQ(Location(w), "Box 9");
}

TEST_F(PartFactsRowTest, BrowsedFactsAreWhatTheFieldsShowAndTellAndWhatIsTypedStays)
{
    WriteResistors(); // amounts 3, 13, 23
    WriteParts("Fixed Resistors,470R,Drawer 1,2,https://example.com/470r.pdf\r\n"
               "Fixed Resistors,4K70,Drawer 2,,\r\n"
               "Fixed Resistors,10K,Box 3,30,10k.pdf\r\n");
    TRecordWindow* w = OpenActive(FixedResistors);
    auto* location = Find<TLocationComboBox>(w, "LocationBox");
    auto* locationEdit = location->findChild<TLazyLineEdit*>();
    const auto told = [&](const char* field) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(Find(w, field));
        return face ? face->text(QAccessible::Value) : QStringLiteral("(no interface)");
    };

    // Browsed with the keyboard elsewhere, the fields paint the facts; the
    // warning and the status line follow the minimum painted.
    Click(w, "SpeedButton5");
    Click(w, "SpeedButton5");
    EXPECT_TRUE(locationEdit->Painting());
    EXPECT_EQ(Location(w), "Box 3");
    EXPECT_EQ(Minimum(w), 30);
    EXPECT_EQ(Datasheet(w), "10k.pdf");
    EXPECT_EQ(Find(w, "SpinEdit1")->accessibleDescription(), "below the minimum of 30");
    EXPECT_EQ(Find<QLabel>(w, "Panel4")->text(), "10K is below the minimum of 30.");

    // A screen reader reads the facts of every record shown.
    QAccessible::setActive(true);
    EXPECT_EQ(told("LocationBox"), "Box 3");
    EXPECT_EQ(told("MinimumEdit"), "30");
    EXPECT_EQ(told("DatasheetEdit"), "10k.pdf");
    Click(w, "SpeedButton2");
    EXPECT_EQ(told("LocationBox"), "Drawer 2");
    EXPECT_EQ(told("MinimumEdit"), "0");
    EXPECT_EQ(told("DatasheetEdit"), "");
    QAccessible::setActive(false);

    // A click into a painted location edits it with the caret where it landed;
    // leaving the field and the record keeps what was typed.
    Click(w, "SpeedButton2");
    // Where the caret goes after "Dra", measured on the text in the editor.
    locationEdit->Reveal();
    QPoint at(0, locationEdit->height() / 2);
    while (at.x() < locationEdit->width() && locationEdit->cursorPositionAt(at) != 3)
        at.rx()++;
    Click(w, "SpeedButton5");
    Click(w, "SpeedButton2");
    ASSERT_TRUE(locationEdit->Painting());
    QTest::mouseClick(locationEdit, Qt::LeftButton, {}, at);
    ASSERT_TRUE(location->hasFocus());
    QTest::keyClicks(location, QStringLiteral("X"));
    QTest::keyClick(location, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Find(w, "MinimumEdit"));
    EXPECT_EQ(Location(w), "DraXwer 1");
    Click(w, "SpeedButton5");
    Click(w, "SpeedButton1");
    EXPECT_EQ(Location(w), "DraXwer 1");
    EXPECT_NE(PartsCsv(work).find("Fixed Resistors,470R,DraXwer 1,2,"), std::string::npos)
        << PartsCsv(work);
}
