// SPDX-License-Identifier: GPL-3.0-or-later

// Find on real browser windows: the input box, the search by whole key, the
// warning of a failed search and where the cursor ends.

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "OpenCategoryWindow.h"
#include "TempWorkDir.h"
#include "store/ValueCodec.h"
#include "tests/CategoryIndexes.h"
#include "windows/Find.h"

namespace {

// What the user does with the boxes a find shows, and what they showed.
struct TFindAnswers
{
    std::optional<QString> typed; // nullopt: cancel the input box
    bool yes = false;             // the answer to the warning
    QString prompt{};
    int maxLength = 0;
    QString warningTitle{};
    QString warningText{};
    // Stays false unless a message box appears, which lets a test tell a failed search from one
    // that was cancelled or rejected.
    bool warned = false;
};

// Runs `find` while a timer answers the input box and the warning box.
FindResult RunFind(TRecordWindow& window, TFindAnswers& answers)
{
    // FindRecord does not return until its boxes are closed, so the answers have to come from
    // inside their event loops. The timer ticks there every 10 ms and plays the user.
    QTimer timer;
    // The box already answered. It keeps a later tick from answering the same box twice, and a
    // QPointer becomes null when its widget is destroyed, so a new box that happens to get the
    // same address is still handled.
    QPointer<QWidget> handled;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // A box that is not on screen yet is left for a later tick.
        if (!modal || modal == handled || !modal->isVisible())
            return;
        handled = modal;
        if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            answers.prompt = input->labelText();
            answers.maxLength = input->findChild<QLineEdit*>()->maxLength();
            if (answers.typed) {
                input->setTextValue(*answers.typed);
                input->accept();
            } else {
                input->reject();
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // The texts are copied before the click, because the click ends the box.
            answers.warned = true;
            answers.warningTitle = box->windowTitle();
            answers.warningText = box->text();
            EXPECT_TRUE(
                ClickButton(box, answers.yes ? QStringLiteral("&Yes") : QStringLiteral("&No")));
        } else {
            // An unknown box is closed as well as reported; left open it would keep the event loop
            // running and the test would hang.
            ADD_FAILURE() << "unexpected modal " << modal->metaObject()->className();
            modal->close();
        }
    });
    // The timer must run before the find starts, since the next call blocks. The handler refers to
    // locals of this function, and the timer is destroyed with them on return.
    timer.start();
    return FindRecord(window);
}

void AddType(TOpenCategoryWindow& w, const char* type)
{
    w.Add([&](TRecordList& list) {
        list.EditType = type;
        list.EditAmount = 1;
        list.EditNotes.clear();
    });
}

void AddValue(TOpenCategoryWindow& w, const char* text, int notation)
{
    // The lambda returns void, which ASSERT_EQ requires. ValueError is read right after the
    // conversion, so it speaks for this text.
    w.Add([&](TRecordList& list) {
        list.EditValue = StrToValueCode(text, notation);
        ASSERT_EQ(ValueError, TMessage::None) << text;
        list.EditAmount = 1;
    });
}

} // namespace

TEST(Find, TypeKeysMatchWholeAfterFoldingOnlyAToZ)
{
    TempWorkDir work;
    TOpenCategoryWindow w(DigitalICs);
    for (const char* type : {"74LS00", "BC547", "CD4011", "\xC3\x84X1"}) // the last is ÄX1
        AddType(w, type);
    struct Case
    {
        QString typed;
        bool found;
        const char* position; // where the window ends
    };
    // Positions read "record:count", so "2:4" is the second of four. BC547 followed by 30 X must
    // not be cut down to a match, and "äx1" fails on its first letter although its x would fold.
    const Case cases[] = {
        {QStringLiteral("bc547"), true, "2:4"},
        {QStringLiteral("Cd4011"), true, "3:4"},
        {QStringLiteral(" BC547"), false, nullptr},
        {QStringLiteral("BC547 "), false, nullptr},
        {QStringLiteral("BC54"), false, nullptr},
        {QStringLiteral("BC547") + QString(30, QLatin1Char('X')), false, nullptr},
        {QStringLiteral("äx1"), false, nullptr},
        {QStringLiteral("ÄX1"), true, "4:4"},
    };
    for (const Case& c : cases) {
        // Starting from the first record gives failed searches a known place to stay: 1:4 with
        // 74LS00. The cursor command moves the list, and ShowRecord then brings the window to it.
        w.List().RunCursorCommand(cmFirst);
        w.Window().ShowRecord();
        TFindAnswers answers{c.typed};
        const FindResult result = RunFind(w.Window(), answers);
        const std::string name = c.typed.toStdString();
        EXPECT_EQ(result.Result,
                  c.found ? FindResult::Outcome::Found : FindResult::Outcome::NotFound)
            << name;
        EXPECT_EQ(answers.warned, !c.found) << name;
        EXPECT_EQ(w.Position(), QString::fromLatin1(c.position ? c.position : "1:4")) << name;
        // A found key equals the typed text in capitals, as "Cd4011" and CD4011; "ÄX1" has none to
        // change.
        EXPECT_EQ(w.List().EditType, c.found ? c.typed.toUpper().toStdString() : "74LS00") << name;
    }
}

TEST(Find, TheInputBoxAndTheWarningOfAFailedFind)
{
    TempWorkDir work;
    TOpenCategoryWindow w(DigitalICs);
    AddType(w, "74LS00");
    AddType(w, "BC547");
    ASSERT_EQ(w.Position(), QStringLiteral("2:2"));

    // Both answers give the same outcome and leave the cursor alone; they differ in AddToBuyList.
    // The count in "2:2" also shows that NE555 was not added to this list.
    for (const bool yes : {false, true}) {
        TFindAnswers answers{QStringLiteral("NE555"), yes};
        const FindResult result = RunFind(w.Window(), answers);
        EXPECT_EQ(answers.prompt, QStringLiteral("Type the device to find"));
        EXPECT_EQ(answers.maxLength, 255);
        EXPECT_EQ(answers.warningTitle, QStringLiteral("Warning"));
        EXPECT_EQ(answers.warningText, QStringLiteral("I do not find the device you typed.\n"
                                                      "Do you want to add it to the To Buy List?"));
        EXPECT_EQ(result.Result, FindResult::Outcome::NotFound);
        EXPECT_EQ(result.Key, QStringLiteral("NE555"));
        EXPECT_EQ(result.AddToBuyList, yes);
        // NE555 would sort between the two; the cursor is put back all the same.
        EXPECT_EQ(w.Position(), QStringLiteral("2:2"));
        // CurrentIndex counts from 0, so record 2 has index 1.
        EXPECT_EQ(w.List().CurrentIndex, 1);
    }

    // With no typed text the helper rejects the input box, and the find has to end there without a
    // warning.
    TFindAnswers cancel;
    EXPECT_EQ(RunFind(w.Window(), cancel).Result, FindResult::Outcome::Cancelled);
    EXPECT_FALSE(cancel.warned);
    EXPECT_EQ(w.Position(), QStringLiteral("2:2"));
}

TEST(Find, ValuesAreParsedInTheWindowsNotation)
{
    TempWorkDir work;
    struct Case
    {
        uint8_t category;
        const char* stored; // in the category's notation
        QString typed;
        FindResult::Outcome outcome;
    };
    // 4700R and 4K7 are two spellings of one value, so both find the record. 47K is a valid value
    // that is not stored and leads to the warning box, while 4.7K cannot be read at all and is
    // rejected with a message before that box could come.
    const Case cases[] = {
        {FixedResistors, "4K7", QStringLiteral("4k7"), FindResult::Outcome::Found},
        {FixedResistors, "4K7", QStringLiteral("4700R"), FindResult::Outcome::Found},
        {FixedResistors, "4K7", QStringLiteral("47K"), FindResult::Outcome::NotFound},
        {FixedResistors, "4K7", QStringLiteral("4.7K"), FindResult::Outcome::Rejected},
        {FixedCapacitors, "2N2", QStringLiteral("2n2"), FindResult::Outcome::Found},
        {FixedCapacitors, "2N2", QStringLiteral("2K2"), FindResult::Outcome::Rejected},
        // One text, three notations: kind 5 takes its category's.
        {VariableResistors, "4K7", QStringLiteral("4K7"), FindResult::Outcome::Found},
        {AdjustableCapacitors, "2N2", QStringLiteral("4K7"), FindResult::Outcome::Rejected},
        {AdjustableCapacitors, "2N2", QStringLiteral("2N2"), FindResult::Outcome::Found},
    };
    for (const Case& c : cases) {
        TOpenCategoryWindow w(c.category);
        AddValue(w, c.stored, w.Window().Notation());
        // The window stands on another record when the find begins.
        AddValue(w, w.Window().Notation() == 2 ? "1N" : "1K", w.Window().Notation());
        // Collects the message codes reported while the find runs, so it has to exist before the
        // call.
        TMessageCodes messages;
        TFindAnswers answers{c.typed};
        const FindResult result = RunFind(w.Window(), answers);
        const std::string name = Categories[c.category].Name.data() + (" " + c.typed.toStdString());
        EXPECT_EQ(result.Result, c.outcome) << name;
        const bool rejected = c.outcome == FindResult::Outcome::Rejected;
        EXPECT_EQ(messages.codes, rejected ? std::vector<TMessage>{TMessage::ValueNotAccepted}
                                           : std::vector<TMessage>{})
            << name;
        EXPECT_EQ(answers.warned, c.outcome == FindResult::Outcome::NotFound) << name;
        const int16_t storedCode = StrToValueCode(c.stored, w.Window().Notation());
        // The comparison works both ways: after a failed or rejected find the edit buffer must
        // still hold the other record, 1K or 1N, and not the stored value.
        EXPECT_EQ(w.List().EditValue == storedCode, c.outcome == FindResult::Outcome::Found)
            << name;
    }
}

TEST(Find, InNewSchematicModeTheWindowEndsOnTheNewSchematic)
{
    TempWorkDir work;
    TOpenCategoryWindow w(Schematics);
    for (const char* name : {"AMPLIFIER", "RADIO", "ZAPPER"})
        w.Add([&](TRecordList& list) {
            list.EditName = name;
            list.EditDescription.clear();
            list.EditNotes.clear();
            list.EditFilename.clear();
        });
    w.List().RunCursorCommand(cmFirst);
    w.Window().ShowRecord();

    // From here the window holds a schematic that is not in the list yet. The find has to store it
    // first, which is why the count grows from three to four.
    w.Window().findChild<QToolButton*>(QStringLiteral("SpeedButton3"))->click();
    ASSERT_TRUE(w.Window().NewSchematicMode());
    auto* name = w.Window().findChild<QLineEdit*>(QStringLiteral("Edit1"));
    name->setText(QStringLiteral("TUNER"));

    TFindAnswers answers{QStringLiteral("radio")};
    const FindResult result = RunFind(w.Window(), answers);
    EXPECT_EQ(answers.prompt, QStringLiteral("Type the schematic to find"));
    EXPECT_EQ(result.Result, FindResult::Outcome::Found);
    EXPECT_FALSE(w.Window().NewSchematicMode());
    EXPECT_EQ(w.List().Count(), 4);
    EXPECT_EQ(w.List().EditName, "TUNER");
    // RADIO is found as record 2, yet the window stands on TUNER, third in AMPLIFIER, RADIO,
    // TUNER, ZAPPER.
    EXPECT_EQ(w.Position(), QStringLiteral("3:4"));
}

TEST(Find, KeysOfOlderFilesInWindows1252AreFoundByTheSameText)
{
    TempWorkDir work;
    struct Case
    {
        uint8_t category;
        std::vector<const char*> stored;
        QString typed;
        const char* found; // the stored bytes found, or nullptr
    };
    // É is the single byte C9 in Windows-1252 and the pair C3 89 in UTF-8. Ж does not exist in
    // Windows-1252, so "RÉSISTЖ" must not match by losing its last letter. The CÂBLE literals are
    // split because B is a hex digit and would otherwise be read as part of the \xC2 escape.
    const Case cases[] = {
        {DigitalICs, {"A1", "R\xC9SIST"}, QStringLiteral("RÉSIST"), "R\xC9SIST"},
        {DigitalICs, {"A1", "\xC3\x89TAGE"}, QStringLiteral("ÉTAGE"), "\xC3\x89TAGE"},
        // Where both forms are stored, the UTF-8 one is the match.
        {DigitalICs, {"R\xC3\x89SIST", "R\xC9SIST"}, QStringLiteral("RÉSIST"), "R\xC3\x89SIST"},
        // Only a..z fold: é does not find É in either form.
        {DigitalICs, {"A1", "R\xC9SIST"}, QStringLiteral("résist"), nullptr},
        {DigitalICs, {"A1", "R\xC9SIST"}, QStringLiteral("RÉSISTЖ"), nullptr},
        {Schematics,
         {"A1", "C\xC2"
                "BLE"},
         QStringLiteral("CÂBLE"),
         "C\xC2"
         "BLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        TOpenCategoryWindow w(c.category);
        for (const char* key : c.stored)
            w.Add([&](TRecordList& list) {
                // Both key fields are set so that one lambda serves device types and schematic
                // names; the check below reads the one its category uses.
                list.EditType = list.EditName = key;
                list.EditAmount = 1;
            });
        w.List().RunCursorCommand(cmFirst);
        w.Window().ShowRecord();
        TFindAnswers answers{c.typed};
        const FindResult result = RunFind(w.Window(), answers);
        EXPECT_EQ(result.Result,
                  c.found ? FindResult::Outcome::Found : FindResult::Outcome::NotFound);
        const std::string& key = c.category == Schematics ? w.List().EditName : w.List().EditType;
        // A failed find stays on the first record. That is the front of the stored keys because
        // they are listed in byte order, as with C3 before C9.
        EXPECT_EQ(key, c.found ? c.found : c.stored.front());
    }
}
