// SPDX-License-Identifier: GPL-3.0-or-later

// The record browser windows through their real controls: what ShowRecord
// enables, how fields are shown and stored, schematic entry in place, and what
// happens when a data file does not load or save.

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <optional>

#include "BrowseFixture.h"
#include "dialogs/AddItemDlg.h"
#include "store/PosixFile.h"
#include "tests/CategoryIndexes.h"
#include "widgets/SpinField.h"

namespace {

// Padding to five digits makes the alphabetical order of the names equal to their numeric order:
// T00002 comes before T00010, while T2 would come after T10. Record i can thus be expected at
// position i + 1.
std::string TypeName(int i)
{
    char text[16];
    std::snprintf(text, sizeof text, "T%05d", i);
    return text;
}

// The amount is one more than the index, so each record can be told from its neighbours and T00000
// still differs from an empty amount.
void Types(TRecordList& list, int i)
{
    list.EditType = TypeName(i);
    list.EditAmount = static_cast<int16_t>(i + 1);
}

// Real key events are sent, so the field's own filtering of keystrokes takes part, which setValue
// would bypass. An empty text leaves the field cleared by the Delete key.
void TypeInto(QSpinBox* spin, const QString& text)
{
    spin->setFocus();
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_Delete);
    QTest::keyClicks(spin, text);
}
} // namespace

// ---------------------------------------------------------------------------
// ShowRecord's enabling rules: first, previous, add, delete, next, last, find, list.

struct EnablingCase
{
    const char* name;
    // Zero means that the test writes no data file at all.
    int records;
    int nexts; // presses of Next after opening
    // Written as cursor:count with the cursor counted from 1. An empty list reads 1:0.
    const char* position;
    // One digit per button in the order of the heading above, 1 for enabled. 11110011 is the last
    // of several records: next and last are off, everything else is on.
    const char* enabled;
};

class ShowRecordEnabling : public BrowseTest, public ::testing::WithParamInterface<EnablingCase>
{
};

TEST_P(ShowRecordEnabling, FollowsCountCursorAndLimit)
{
    const EnablingCase& c = GetParam();
    if (c.records > 0)
        WriteRecords(DigitalICs, c.records, Types);
    TRecordWindow* w = Open(DigitalICs);
    for (int i = 0; i < c.nexts; ++i)
        Click(w, "SpeedButton5");
    EXPECT_EQ(Position(w), QString::fromLatin1(c.position));
    EXPECT_EQ(Enabled(w), c.enabled);
}

// A list of exactly 10000 records still allows Add; with 10001 the third digit turns to 0 while
// the other buttons follow the cursor as usual. The names become part of the test names, so they
// have to be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShowRecordEnabling,
    ::testing::Values(EnablingCase{"Empty", 0, 0, "1:0", "00100000"},
                      EnablingCase{"OneRecord", 1, 0, "1:1", "00110011"},
                      EnablingCase{"FirstOfThree", 3, 0, "1:3", "00111111"},
                      EnablingCase{"MiddleOfThree", 3, 1, "2:3", "11111111"},
                      EnablingCase{"LastOfThree", 3, 2, "3:3", "11110011"},
                      EnablingCase{"AtTheLimit", 10000, 0, "1:10000", "00111111"},
                      EnablingCase{"PastTheLimit", 10001, 0, "1:10001", "00011111"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

TEST_F(BrowseTest, EmptyCategoryShowsEachKindsInitialFields)
{
    struct Case
    {
        uint8_t category;
        int amount;
        std::optional<int> voltage;
        // The size without the facts row, which the checks below add to the height.
        QSize client;
    };
    const Case cases[] = {
        {DigitalICs, 0, std::nullopt, {340, 259}}, {FixedResistors, 0, std::nullopt, {340, 259}},
        {FixedCapacitors, 1, 0, {331, 209}},       {ZenerDiodes, 0, 1, {352, 303}},
        {Schematics, 0, std::nullopt, {377, 289}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.category));
        TRecordWindow* w = Open(c.category);
        // The designed client keeps every size and place; the facts row comes
        // between the fields and the button bar, and the window grows by it.
        auto* facts = Find<QFrame>(w, "FactsPanel");
        // The two panels form the button bar at the bottom. With a client height of 259 and a bar
        // of 60, the fields take 0 to 199, the facts row starts at 199 and the bar moves down by
        // the height of that row.
        const int bar = Find<QFrame>(w, "Panel1")->height() + Find<QFrame>(w, "Panel2")->height();
        EXPECT_EQ(w->widget()->size(), c.client + QSize(0, facts->height()));
        EXPECT_EQ(Find<QFrame>(w, "Bevel1")->geometry(),
                  QRect(0, 0, c.client.width(), c.client.height() - bar));
        EXPECT_EQ(facts->geometry(),
                  QRect(0, c.client.height() - bar, c.client.width(), facts->height()));
        EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "the window is not of fixed size";
        EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
        // The length is passed along with the pointer, so the comparison does not depend on a
        // terminating zero in the table.
        EXPECT_EQ(w->windowTitle(),
                  QString::fromLatin1(Categories[c.category].Name.data(),
                                      qsizetype(Categories[c.category].Name.size())));
        EXPECT_FALSE(w->windowIcon().isNull());
        // The schematics window is left out because its fields are a name, memos and a file list,
        // not an amount.
        if (c.category != Schematics) {
            EXPECT_EQ(Find<QSpinBox>(w, "SpinEdit1")->value(), c.amount);
        }
        if (c.voltage) {
            EXPECT_EQ(Find<QSpinBox>(w, "SpinEdit2")->value(), *c.voltage);
        }
        EXPECT_EQ(Enabled(w), "00100000");
        w->close();
    }
    // Opening a category without records is a normal case and must not produce an error message.
    EXPECT_TRUE(PassedOn.empty());
}

TEST_F(BrowseTest, ShowsValueCodesInTheCategorysNotationAndWattageAsTicks)
{
    WriteRecords(FixedResistors, 1, [](TRecordList& l, int) {
        l.EditValue = 2047;
        // Bit n stands for check box n + 1. 0x82 is 1000 0010 in binary, so bits 1 and 7 tick
        // boxes 2 and 8 and leave the other six clear.
        l.EditWattage = 0x82;
    });
    WriteRecords(AdjustableCapacitors, 1, [](TRecordList& l, int) { l.EditValue = 2022; });
    TRecordWindow* res = Open(FixedResistors);
    EXPECT_EQ(Find<QLineEdit>(res, "Edit1")->text(), "4K70");
    for (int i = 1; i <= 8; ++i) {
        const std::string name = "CheckBox" + std::to_string(i);
        EXPECT_EQ(Find<QCheckBox>(res, name.c_str())->isChecked(), i == 2 || i == 8) << name;
    }
    EXPECT_EQ(Find<QLineEdit>(Open(AdjustableCapacitors), "Edit1")->text(), "2n20");
}

// The steps build on each other: the edits made on the first record are still on screen at the
// end, after all three records have been deleted. Changing the order changes the expected names
// and positions.
TEST_F(BrowseTest, WalksEditsAndDeletes)
{
    WriteRecords(DigitalICs, 3, Types);
    TRecordWindow* w = Open(DigitalICs);
    auto* amount = Find<QSpinBox>(w, "SpinEdit1");
    auto* notes = Find<QPlainTextEdit>(w, "Memo1");

    // Edits reach the record with the next command.
    TypeInto(amount, QStringLiteral("42"));
    notes->setPlainText(QStringLiteral("line one\nline two"));
    // Going to the last record is the command that stores the edits. Coming back to the first one
    // then shows them from the record and not from what was left in the fields.
    Click(w, "SpeedButton6");
    EXPECT_EQ(Find<QLineEdit>(w, "Edit1")->text(), "T00002");
    Click(w, "SpeedButton1");
    EXPECT_EQ(amount->value(), 42);
    EXPECT_EQ(notes->toPlainText(), "line one\nline two");

    // Deleting the last record leaves the cursor on the new last one.
    Click(w, "SpeedButton6");
    Click(w, "SpeedButton4");
    EXPECT_EQ(Position(w), "2:2");
    EXPECT_EQ(Find<QLineEdit>(w, "Edit1")->text(), "T00001");
    // The first click removes T00001 and leaves T00000 at 1:1, the second removes that one too.
    Click(w, "SpeedButton4");
    Click(w, "SpeedButton4");
    // The only record gone: 1:0, only Add, the fields still show what was deleted.
    EXPECT_EQ(Position(w), "1:0");
    EXPECT_EQ(Enabled(w), "00100000");
    EXPECT_EQ(Find<QLineEdit>(w, "Edit1")->text(), "T00000");
    EXPECT_EQ(amount->value(), 42);

    // The file is read only after the window has closed, because closing is what saves the list.
    // The open flag must be cleared as well.
    w->close();
    EXPECT_EQ(ReadRecords(DigitalICs)->Count(), 0);
    EXPECT_FALSE(CategoryWindowOpen[DigitalICs]);
}

TEST_F(BrowseTest, NotesGoBackToTheFileWithCrLfLineBreaks)
{
    WriteRecords(DigitalICs, 1, Types);
    TRecordWindow* w = Open(DigitalICs);
    // Qt's editor uses a single line feed between lines while the stored record uses CR LF, so the
    // conversion has to happen on the way to the file.
    Find<QPlainTextEdit>(w, "Memo1")->setPlainText(QStringLiteral("a\nb"));
    w->close();
    auto list = ReadRecords(DigitalICs);
    // Moving to the first record fills the list's Edit fields from it; the fields are read after
    // that step.
    list->RunCursorCommand(cmFirst);
    EXPECT_EQ(list->EditNotes, "a\r\nb");
}

// ---------------------------------------------------------------------------
// Spin fields: a stored amount outside the typing range survives; typing keeps to
// the range; a text that is not a number keeps the last valid value.

TEST_F(BrowseTest, AmountAboveTheTypingRangeIsShownAndKept)
{
    WriteRecords(DigitalICs, 2, [](TRecordList& l, int i) {
        l.EditType = TypeName(i);
        l.EditAmount = i == 0 ? 1200 : 7;
    });
    TRecordWindow* w = Open(DigitalICs);
    auto* amount = Find<QSpinBox>(w, "SpinEdit1");
    EXPECT_EQ(amount->text(), "1200");
    // Next and First make the amount pass through the field, into the record and back. A field
    // that limited the value to its typing range would lose the 1200 on this trip.
    Click(w, "SpeedButton5");
    Click(w, "SpeedButton1");
    EXPECT_EQ(amount->value(), 1200);
    w->close();
    auto list = ReadRecords(DigitalICs);
    list->RunCursorCommand(cmFirst);
    EXPECT_EQ(list->EditAmount, 1200);
}

// The two fields limit differently. The amount refuses the key that would leave its range, so 1500
// stays at 150 and -999 at -99. The voltage takes the digits and stores the nearest 16-bit limit,
// so 40000 becomes 32767. A text without a number falls back to the stored 5 or 12.
TEST_F(BrowseTest, TypedSpinTextsAreStoredWithinTheirRange)
{
    struct Case
    {
        const char* field;
        const char* typed;
        int stored;
    };
    // The record holds amount 5 and voltage 12.
    const Case cases[] = {
        {"SpinEdit1", "-", 5},         {"SpinEdit1", "abc", 5},         {"SpinEdit1", "", 5},
        {"SpinEdit1", "-5", -5},       {"SpinEdit1", "1500", 150},      {"SpinEdit1", "-999", -99},
        {"SpinEdit2", "40000", 32767}, {"SpinEdit2", "-40000", -32768}, {"SpinEdit2", "-", 12},
        {"SpinEdit2", "33", 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.typed + "'");
        // The file is written again for each case, because closing the window saves what the case
        // before it typed. Two records are needed so that Next and First can leave the edited one
        // and return.
        WriteRecords(ZenerDiodes, 2, [](TRecordList& l, int i) {
            l.EditType = TypeName(i);
            l.EditAmount = 5;
            l.EditVoltage = 12;
        });
        TRecordWindow* w = Open(ZenerDiodes);
        TypeInto(Find<QSpinBox>(w, c.field), QString::fromLatin1(c.typed));
        Click(w, "SpeedButton5");
        Click(w, "SpeedButton1");
        EXPECT_EQ(Find<QSpinBox>(w, c.field)->value(), c.stored);
        w->close();
    }
}

// ---------------------------------------------------------------------------
// Texts: limits in stored bytes, Windows-1252 records kept byte for byte.

TEST_F(BrowseTest, UnchangedWindows1252NotesAreWrittenBackByteForByte)
{
    // The byte E9 followed by a blank is not valid UTF-8, so these notes can be recognised as
    // Windows-1252, where E9 is é and 80 is the euro sign.
    const std::string cafe = "Caf\xe9 \x80 5\r\nok"; // Windows-1252, not UTF-8
    WriteRecords(DigitalICs, 2, [&](TRecordList& l, int i) {
        l.EditType = TypeName(i);
        l.EditNotes = cafe;
    });
    TRecordWindow* w = Open(DigitalICs);
    auto* notes = Find<QPlainTextEdit>(w, "Memo1");
    EXPECT_EQ(notes->toPlainText(), QString::fromUtf8("Café € 5\nok"));
    Click(w, "SpeedButton5");    // stores record 0 unchanged
    notes->appendPlainText("!"); // edits record 1
    w->close();
    auto list = ReadRecords(DigitalICs);
    list->RunCursorCommand(cmFirst);
    // Record 0 was stored from the screen without an edit, so its original bytes must survive.
    // Converting it through the editor's text would have produced UTF-8.
    EXPECT_EQ(list->EditNotes, cafe);
    list->RunCursorCommand(cmNext);
    // An edited text is written as UTF-8: é becomes C3 A9 and the euro sign E2 82 AC. The appended
    // text starts a new paragraph, which adds the CR LF before the exclamation mark.
    EXPECT_EQ(list->EditNotes, "Caf\xc3\xa9 \xe2\x82\xac 5\r\nok\r\n!");
}

TEST_F(BrowseTest, StoredNotesLongerThanTheTypingLimitAreShownWhole)
{
    // 254 bytes of Windows-1252 are 508 bytes as UTF-8.
    const std::string accents(254, '\xe9');
    WriteRecords(DigitalICs, 1, [&](TRecordList& l, int) {
        l.EditType = "X";
        l.EditNotes = accents;
    });
    // The limit of 254 bytes applies to typing. A stored text that needs 508 bytes in the editor
    // must still appear in full, refuse further keys and go back unchanged as its 254 original
    // bytes.
    TRecordWindow* w = Open(DigitalICs);
    auto* notes = Find<QPlainTextEdit>(w, "Memo1");
    EXPECT_EQ(notes->toPlainText(), QString(254, QChar(0xE9)));
    notes->setFocus();
    notes->moveCursor(QTextCursor::End);
    QTest::keyClicks(notes, QStringLiteral("more"));
    EXPECT_EQ(notes->toPlainText().size(), 254) << "typing does not make it longer";
    w->close();
    auto list = ReadRecords(DigitalICs);
    list->RunCursorCommand(cmFirst);
    EXPECT_EQ(list->EditNotes, accents);
}

TEST_F(BrowseTest, MemosStopAt254StoredBytesWithoutCuttingACharacter)
{
    WriteRecords(Schematics, 1, [](TRecordList& l, int) { l.EditName = "AMP"; });
    TRecordWindow* w = Open(Schematics);
    for (const char* memoName : {"Memo1", "Memo2"}) {
        auto* memo = Find<QPlainTextEdit>(w, memoName);
        memo->setFocus();
        QTest::keyClicks(memo, QString(300, QLatin1Char('x')));
        EXPECT_EQ(memo->toPlainText().size(), 254) << memoName;
        memo->clear();
        // This goes in as one insertion, the way pasted text does, and not key by key. 200
        // characters would need 400 bytes; 254 / 2 leaves 127 whole characters.
        memo->insertPlainText(QString(200, QChar(0xE9))); // two bytes each
        EXPECT_EQ(memo->toPlainText(), QString(127, QChar(0xE9))) << memoName;
    }
    // The name can be edited only while a new schematic is being entered, so Add comes first. The
    // name is turned into capitals and stops at 30 characters, 3 from AMP and 27 from the x's.
    Click(w, "SpeedButton3");
    auto* name = Find<QLineEdit>(w, "Edit1");
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("amp") + QString(40, QLatin1Char('x')));
    EXPECT_EQ(name->text(), QStringLiteral("AMP") + QString(27, QLatin1Char('X')));
}

// ---------------------------------------------------------------------------
// Schematics: entry in place (new-schematic mode).

struct SchematicCase
{
    const char* name;
    int nexts;          // presses of Next before Add; the file holds B and D
    // An empty string clears the preset name, which is a different case from nullptr, where the
    // field is not touched.
    const char* typed;  // what replaces "(new)"; nullptr keeps it
    const char* action; // the button pressed afterwards, or "close"
    // This name and the position after it are compared only when a button is pressed. Cases that
    // close the window leave both empty.
    const char* shownName;
    const char* position;
    std::vector<std::string> names; // in the file after closing
};

class SchematicMode : public BrowseTest, public ::testing::WithParamInterface<SchematicCase>
{
};

// Each case adds a schematic in place, leaves the entry mode by a button or by closing, and then
// reads the file. The outcome is thus checked twice, on screen for the buttons and in the stored
// order of names.
TEST_P(SchematicMode, Sequence)
{
    const SchematicCase& c = GetParam();
    WriteRecords(Schematics, 2, [](TRecordList& l, int i) {
        l.EditName = i == 0 ? "B" : "D";
        l.EditDescription = i == 0 ? "bee" : "dee";
    });
    TRecordWindow* w = Open(Schematics);
    for (int i = 0; i < c.nexts; ++i)
        Click(w, "SpeedButton5");
    Click(w, "SpeedButton3");
    auto* name = Find<QLineEdit>(w, "Edit1");
    EXPECT_TRUE(w->NewSchematicMode());
    EXPECT_FALSE(name->isReadOnly());
    EXPECT_EQ(name->text(), "(new)");
    // The description starts empty although the record under the cursor has one, so the entry does
    // not begin as a copy of B or D.
    EXPECT_EQ(Find<QPlainTextEdit>(w, "Memo1")->toPlainText(), "");
    if (c.typed) {
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Delete);
        QTest::keyClicks(name, QString::fromLatin1(c.typed));
        // The description is filled in only together with a name, so that the loop at the end can
        // find it by that name.
        if (*c.typed)
            Find<QPlainTextEdit>(w, "Memo1")->setPlainText(QStringLiteral("typed"));
    }
    // The conversion makes this a comparison of text. Comparing the two pointers would not tell
    // whether the words are equal.
    if (std::string(c.action) == "close") {
        w->close();
    } else {
        Click(w, c.action);
        EXPECT_EQ(name->text(), QString::fromLatin1(c.shownName));
        EXPECT_EQ(Position(w), QString::fromLatin1(c.position));
        EXPECT_FALSE(w->NewSchematicMode());
        EXPECT_TRUE(name->isReadOnly());
        w->close();
    }
    auto list = ReadRecords(Schematics);
    std::vector<std::string> names;
    for (int i = 0; i < list->Count(); ++i) {
        // Setting the index does not fill the Edit fields by itself; loading the record does, so
        // the order of these two lines matters.
        list->CurrentIndex = static_cast<int16_t>(i);
        list->LoadCurrentRecord();
        names.push_back(list->EditName);
        if (c.typed && *c.typed && list->EditName == c.typed) {
            EXPECT_EQ(list->EditDescription, "typed");
        }
        // The new text must go into a record of its own. If it were stored into the record under
        // the cursor, B would lose its description here.
        if (list->EditName == "B") {
            EXPECT_EQ(list->EditDescription, "bee");
        }
    }
    EXPECT_EQ(names, c.names);
}

// The button that ends the entry first stores the new record in name order, then acts. From A at
// 1:3, Next shows B at 2:3, but First stays on the new C. A cleared name discards the entry for a
// button, while closing stores even an empty one. In the file an empty name comes before "(new)",
// which comes before the letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchematicMode,
    ::testing::Values(
        SchematicCase{"NextShowsTheRecordAfterTheNewOne",
                      0,
                      "A",
                      "SpeedButton5",
                      "B",
                      "2:3",
                      {"A", "B", "D"}},
        SchematicCase{"NextOnANewLastShowsIt", 0, "Z", "SpeedButton5", "Z", "3:3", {"B", "D", "Z"}},
        SchematicCase{
            "FirstShowsTheNewOneNotTheFirst", 1, "C", "SpeedButton1", "C", "2:3", {"B", "C", "D"}},
        SchematicCase{"ClearedNameDiscardsTheEntry", 0, "", "SpeedButton5", "B", "1:2", {"B", "D"}},
        SchematicCase{
            "DeleteRemovesAndReAddsTheNewOne", 0, "C", "SpeedButton4", "C", "2:3", {"B", "C", "D"}},
        SchematicCase{"CloseStoresTheTypedName", 0, "C", "close", "", "", {"B", "C", "D"}},
        SchematicCase{"CloseStoresThePresetName", 0, nullptr, "close", "", "", {"(new)", "B", "D"}},
        SchematicCase{"CloseStoresAnEmptyName", 0, "", "close", "", "", {"", "B", "D"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrowseTest, SchematicAddEmptiesTheFileListButLeavesButtonsAndPosition)
{
    WriteRecords(Schematics, 2, [](TRecordList& l, int i) {
        l.EditName = i == 0 ? "B" : "D";
        l.EditFilename = "/tmp/b.sch";
    });
    TRecordWindow* w = Open(Schematics);
    auto* files = Find<QComboBox>(w, "ComboBox1");
    EXPECT_EQ(files->currentText(), "/tmp/b.sch");
    files->addItem(QStringLiteral("/tmp/other.sch"));
    Click(w, "SpeedButton5");
    EXPECT_EQ(files->count(), 1) << "moving between records keeps the list";
    // The state is taken right before Add, on the last record, so that it can be compared after
    // the entry mode has begun.
    const std::string before = Enabled(w);
    Click(w, "SpeedButton3");
    EXPECT_EQ(files->count(), 0);
    EXPECT_EQ(files->currentText(), "");
    EXPECT_EQ(Enabled(w), before);
    // The new schematic is not counted until it is stored, so the position still describes the
    // record that was shown before.
    EXPECT_EQ(Position(w), "2:2");
}

// ---------------------------------------------------------------------------
// Data files that do not load or save.

TEST_F(BrowseTest, ForeignFileOpensEmptyAndIsNotTouchedOnClose)
{
    // The length is given explicitly: 23 characters without the terminating zero, so the later
    // comparison covers exactly what was written.
    const QByteArray foreign("not a data file of ours", 23);
    {
        QFile file(work.FilePath(QStringLiteral("ResFix.dat")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(foreign);
    }
    TRecordWindow* w = Open(FixedResistors);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->LoadFailed());
    EXPECT_EQ(PassedOn, std::vector<std::string>{"Error reading data file."});
    EXPECT_EQ(StatusText(), "Loading records. This may take a while...");
    EXPECT_EQ(Position(w), "1:0");
    EXPECT_EQ(Enabled(w), "00100000");
    EXPECT_TRUE(w->close());
    // A failed load leaves an empty list in the window. Saving that list on close would replace
    // the user's file, so the bytes have to be identical afterwards.
    EXPECT_EQ(FileBytes(FixedResistors), foreign);
    EXPECT_FALSE(CategoryWindowOpen[FixedResistors]);
    // Still the one message from opening: closing must not add a second.
    EXPECT_EQ(PassedOn.size(), 1u);
}

TEST_F(BrowseTest, PartlyReadFileTellsWhereTheBackupIsWhenSaving)
{
    WriteRecords(DigitalICs, 2, Types);
    const QByteArray whole = FileBytes(DigitalICs);
    {
        QFile file(work.FilePath(QStringLiteral("Digital.dat")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Without its last 3 bytes the second record is incomplete. The first can still be read,
        // which gives one record at 1:1 and a warning instead of a failed load.
        file.write(whole.left(whole.size() - 3));
    }
    TRecordWindow* w = Open(DigitalICs);
    EXPECT_EQ(Shown, std::vector<TMessage>{TMessage::DataFileCorrupted});
    EXPECT_EQ(Position(w), "1:1");
    QString seen;
    // Closing shows a modal message and waits for it, so the answer is prepared beforehand. A
    // failed ASSERT inside the lambda leaves just the lambda, which is why Answered is checked
    // again after closing.
    ModalAnswer answer([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        seen = box->text();
        box->accept();
    });
    EXPECT_TRUE(w->close());
    ASSERT_TRUE(answer.Answered());
    const auto list = ReadRecords(DigitalICs);
    EXPECT_EQ(list->Count(), 1);
    // The message names the copy, and the copy holds the file as it was.
    const QStringList backups =
        QDir(work.Path()).entryList({QStringLiteral("Digital*")}, QDir::Files);
    ASSERT_EQ(backups.size(), 2) << backups.join(QLatin1Char(' ')).toStdString();
    // Two files match the pattern, the saved one and the copy. The copy is picked as the one that
    // is not Digital.dat, so neither its exact name nor the order of the listing matters.
    const QString& backup = backups.at(backups.at(0) == "Digital.dat" ? 1 : 0);
    EXPECT_TRUE(seen.contains(backup)) << seen.toStdString();
    QFile copy(work.FilePath(backup));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy must hold the shortened file with the incomplete second record, since the saved
    // file now contains just the one that could be read.
    EXPECT_EQ(copy.readAll(), whole.left(whole.size() - 3));
}

TEST_F(BrowseTest, FileChangedByAnotherProgramIsKeptAndNamedWhenSaving)
{
    WriteRecords(DigitalICs, 2, Types);
    TRecordWindow* w = Open(DigitalICs);
    // Another program puts its own version there while the window is open.
    WriteRecords(DigitalICs, 1, Types);
    // These bytes are taken while the window still holds its own two records. They are what the
    // backup has to contain after the window has saved over the file.
    const QByteArray theirs = FileBytes(DigitalICs);
    QString seen;
    ModalAnswer answer([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        seen = box->text();
        box->accept();
    });
    EXPECT_TRUE(w->close());
    ASSERT_TRUE(answer.Answered());
    EXPECT_TRUE(seen.contains(QStringLiteral("Another program changed this data file")))
        << seen.toStdString();
    const QString backup = work.FilePath(QStringLiteral("Digital.dat.bak"));
    EXPECT_TRUE(seen.contains(backup)) << seen.toStdString();
    QFile copy(backup);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), theirs);
    // The window's two records win in the data file, and the other program's single record
    // survives in the copy.
    EXPECT_EQ(ReadRecords(DigitalICs)->Count(), 2);
    EXPECT_EQ(Shown, std::vector<TMessage>{});
}

// ---------------------------------------------------------------------------
// Adding through the dialog.

class WindowAddTest : public BrowseTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first. The global pointer is then aimed at a dialog owned by this
        // fixture, which is the one the window opens on Add.
        BrowseTest::SetUp();
        dialog = std::make_unique<TTipo1AddDlg>();
        Tipo1AddDlg = dialog.get();
    }
    void TearDown() override
    {
        // The pointer is cleared while the dialog still exists, as the fixture frees it only when
        // it is destroyed itself. No later test can then reach a deleted dialog through it.
        Tipo1AddDlg = nullptr;
        BrowseTest::TearDown();
    }

    // Presses Add and answers the dialog with `type` and `amount` (OK), or Cancel.
    void Add(TRecordWindow* w, const char* type, const char* amount, bool ok = true)
    {
        // The answer is registered before Add is pressed, because that click returns only once the
        // dialog has closed. Selecting the old content first makes the typed text replace it.
        ModalAnswer answer([&](QWidget* modal) {
            auto* edit = Find<QLineEdit>(modal, "Edit1");
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(type));
            auto* spin = Find<QSpinBox>(modal, "SpinEdit1");
            spin->selectAll();
            QTest::keyClicks(spin, QString::fromLatin1(amount));
            Click(modal, ok ? "OKBtn" : "CancelBtn");
        });
        Click(w, "SpeedButton3");
        EXPECT_TRUE(answer.Answered());
    }

    std::unique_ptr<TTipo1AddDlg> dialog;
};

TEST_F(WindowAddTest, AddsMergesAndLeavesEverythingAsItWasOnCancel)
{
    WriteRecords(DigitalICs, 2, Types); // T00000 (1), T00001 (2)
    TRecordWindow* w = Open(DigitalICs);
    // The lower-case name still finds T00001, so no record is added: the amounts 2 and 5 become 7
    // and the count stays at 2.
    Add(w, "t00001", "5");
    EXPECT_EQ(Position(w), "2:2");
    EXPECT_EQ(Find<QSpinBox>(w, "SpinEdit1")->value(), 7) << "merged into T00001";
    Add(w, "A1", "3");
    // A1 sorts before the T names, so the cursor follows the new record to the first place.
    EXPECT_EQ(Position(w), "1:3");
    EXPECT_EQ(Find<QLineEdit>(w, "Edit1")->text(), "A1");
    // Cancel: no record, no refresh, even of an unstored edit on screen.
    TypeInto(Find<QSpinBox>(w, "SpinEdit1"), "9");
    Add(w, "B2", "1", false);
    EXPECT_EQ(Position(w), "1:3");
    // The text is compared rather than the value, because the 9 is still an unfinished edit that
    // has not been stored.
    EXPECT_EQ(Find<QSpinBox>(w, "SpinEdit1")->text(), "9");
    EXPECT_EQ(w->List().Count(), 3);
    EXPECT_TRUE(Shown.empty());
}

TEST_F(WindowAddTest, AddPastTheRecordLimitKeepsTheRecordAndSaysSo)
{
    WriteRecords(DigitalICs, 10000, Types);
    TRecordWindow* w = Open(DigitalICs);
    // The record that goes over the limit is accepted and the message appears afterwards. ZZZ
    // sorts behind T09999 and so becomes number 10001; from then on Add is disabled.
    Add(w, "ZZZ", "1");
    EXPECT_EQ(Shown, std::vector<TMessage>{TMessage::RecordLimit});
    EXPECT_EQ(Position(w), "10001:10001");
    EXPECT_EQ(Find<QLineEdit>(w, "Edit1")->text(), "ZZZ");
    EXPECT_FALSE(Find<QAbstractButton>(w, "SpeedButton3")->isEnabled());
}

TEST_F(BrowseTest, EveryControlIsNamedAndEveryLabelHasItsBuddy)
{
    for (uint8_t category : {DigitalICs, FixedResistors, uint8_t(8), FixedCapacitors,
                             AdjustableCapacitors, ZenerDiodes, Schematics}) {
        SCOPED_TRACE(int(category));
        TRecordWindow* w = Open(category);
        // Qt adds helper widgets of its own to spin and combo boxes, so their inner line edits are
        // excluded by looking at the parent.
        for (QWidget* c : w->widget()->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c) ||
                                 qobject_cast<QAbstractSpinBox*>(c) ||
                                 qobject_cast<QPlainTextEdit*>(c) || qobject_cast<QComboBox*>(c);
            // The inner line edits of spin and combo boxes are named through them.
            const bool inner = qobject_cast<QAbstractSpinBox*>(c->parentWidget()) ||
                               qobject_cast<QComboBox*>(c->parentWidget());
            if (control && !inner) {
                EXPECT_FALSE(c->accessibleName().isEmpty()) << c->objectName().toStdString();
            }
        }
        for (QLabel* label : w->findChildren<QLabel*>()) {
            // The ampersand marks a shortcut letter, and a label can pass its shortcut on only to
            // a buddy.
            if (label->text().contains(QLatin1Char('&'))) {
                EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
            }
        }
        // The trailing blank belongs to the text and is part of the comparison.
        EXPECT_EQ(Find(w, "SpeedButton1")->statusTip(), "Jump to the first record ");
        w->close();
    }
}

TEST_F(BrowseTest, SchematicFileFieldCollectsChosenFilesAndOpensWhatIsTyped)
{
    WriteRecords(Schematics, 1, [](TRecordList& l, int) { l.EditName = "AMP"; });
    {
        QFile doc(work.FilePath(QStringLiteral("amp.sch")));
        // Opening for writing creates an empty file, which is enough for the file dialog to accept
        // the name.
        ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    }
    TRecordWindow* w = Open(Schematics);
    auto* files = Find<QComboBox>(w, "ComboBox1");
    files->setEditText(QStringLiteral("typed.sch"));
    for (int pick = 1; pick <= 2; ++pick) {
        ModalAnswer chooser([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            // This is the object name of the input line in Qt's own file dialog; the platform's
            // native dialog would not offer it.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(work.FilePath(QStringLiteral("amp.sch")));
            // QFileDialog declares accept as protected while it is public in QDialog, so the call
            // goes through the base class. It is virtual and still runs the file dialog's own
            // checks.
            static_cast<QDialog*>(dialog)->accept();
            // A dialog that refused the name would stay open and keep showPopup waiting, so it is
            // closed by hand after the failure is recorded.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the file dialog did not take the file";
                dialog->reject();
            }
        });
        files->showPopup();
        ASSERT_TRUE(chooser.Answered());
        files->hidePopup();
        EXPECT_EQ(files->count(), pick) << "the same file twice is listed twice";
    }
    const QString chosen = QFileInfo(work.FilePath(QStringLiteral("amp.sch"))).absoluteFilePath();
    EXPECT_EQ(files->itemText(0), chosen);
    EXPECT_EQ(files->itemText(1), chosen);
    // Choosing files fills the list but must not overwrite the name being typed.
    EXPECT_EQ(files->currentText(), "typed.sch");

    // The open button uses the text on screen, stored or not.
    Click(w, "SpeedButton11");
    // The file typed.sch does not exist, and the message proves that the button used this text and
    // not one of the two chosen entries, which do exist.
    EXPECT_EQ(Shown, std::vector<TMessage>{TMessage::FileNotFound});
    files->setEditText(QString());
    Click(w, "SpeedButton11");
    // The list is unchanged from the check before, so the second click added no message.
    EXPECT_EQ(Shown, std::vector<TMessage>{TMessage::FileNotFound}) << "an empty name does nothing";
}
