// SPDX-License-Identifier: GPL-3.0-or-later

// Delete stays immediate and Ctrl+Z brings the deleted records back, last deleted
// first, through the add (a key added again meanwhile takes the record back in).

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>

#include "BrowseFixture.h"
#include "tests/CategoryIndexes.h"

namespace {

// As the keyboard does: to the focus widget, else to the active window.
void PressCtrlZ()
{
    QWidget* target =
        QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
}

QString StatusOf(QWidget* window)
{
    return BrowseTest::Find<QLabel>(window, "Panel4")->text();
}

// The status text is seen whole: it fits the panel, and the tooltip has the full wording.
void ExpectStatusFits(QWidget* window, const char* starts)
{
    auto* panel = BrowseTest::Find<QLabel>(window, "Panel4");
    SCOPED_TRACE(panel->text().toStdString());
    EXPECT_TRUE(panel->text().startsWith(QLatin1String(starts)));
    EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->text()), panel->contentsRect().width());
    EXPECT_TRUE(panel->toolTip().startsWith(QLatin1String(starts)));
}
} // namespace

class DeleteUndoTest : public BrowseTest
{
protected:
    TRecordWindow* OpenActive(uint8_t category)
    {
        TRecordWindow* w = Open(category);
        area.activateWindow();
        area.setActiveSubWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&area));
        return w;
    }

    // The keys of the window's list in order, with their amounts: "A1 B2".
    static std::string Keys(TRecordWindow* w)
    {
        TRecordList& list = w->List();
        const int16_t at = list.CurrentIndex;
        std::string keys;
        for (int i = 0; i < list.Count(); ++i) {
            list.CurrentIndex = static_cast<int16_t>(i);
            list.LoadCurrentRecord();
            keys += (keys.empty() ? "" : " ") + list.EditType + std::to_string(list.EditAmount);
        }
        list.CurrentIndex = at;
        list.LoadCurrentRecord();
        return keys;
    }
};

TEST_F(DeleteUndoTest, CtrlZBringsBackTheDeletedRecordsLastDeletedFirst)
{
    WriteRecords(DigitalICs, 3, [](TRecordList& l, int i) {
        l.EditType = std::string(1, char('A' + i));
        l.EditAmount = static_cast<int16_t>(i + 1);
        l.EditNotes = "note " + l.EditType;
    });
    TRecordWindow* w = OpenActive(DigitalICs);
    Click(w, "SpeedButton5");
    Click(w, "SpeedButton4"); // B, at once
    EXPECT_EQ(Keys(w), "A1 C3");
    EXPECT_EQ(StatusOf(w), "Deleted B. Ctrl+Z brings it back.");
    Click(w, "SpeedButton4"); // C
    EXPECT_EQ(StatusOf(w), "Deleted C. Ctrl+Z brings it back.");
    EXPECT_EQ(Position(w), "1:1");

    Find<QAbstractButton>(w, "SpeedButton3")->setFocus();
    PressCtrlZ();
    EXPECT_EQ(Keys(w), "A1 C3");
    EXPECT_EQ(Position(w), "2:2") << "the cursor is on the record brought back";
    PressCtrlZ();
    EXPECT_EQ(Keys(w), "A1 B2 C3");
    EXPECT_EQ(Position(w), "2:3");
    EXPECT_EQ(Find<QPlainTextEdit>(w, "Memo1")->toPlainText(), "note B");
    PressCtrlZ(); // nothing left to bring back
    EXPECT_EQ(Keys(w), "A1 B2 C3");
    EXPECT_TRUE(Shown.empty());
    // The next command clears what the status said about the last one.
    EXPECT_EQ(StatusOf(w), "Brought back B.");
    Click(w, "SpeedButton1");
    EXPECT_EQ(StatusOf(w), "");

    ASSERT_TRUE(w->close());
    EXPECT_EQ(ReadRecords(DigitalICs)->Count(), 3);
}

TEST_F(DeleteUndoTest, AKeyAddedAgainMeanwhileTakesTheDeletedOneBackThroughTheAdd)
{
    WriteRecords(FixedResistors, 1, [](TRecordList& l, int) {
        l.EditValue = 2047; // 4K7
        l.EditAmount = 10;
        l.EditWattage = 0x02;
    });
    TRecordWindow* w = OpenActive(FixedResistors);
    Click(w, "SpeedButton4");
    EXPECT_EQ(StatusOf(w), "Deleted 4K70. Ctrl+Z brings it back.");
    // Booked again with other ticks before the user notices.
    TRecordList& list = w->List();
    list.EditValue = 2047;
    list.EditAmount = 3;
    list.EditWattage = 0x80;
    list.RunCursorCommand(cmAdd);
    w->ShowRecord();

    {
        ClickOnModal cancel(QStringLiteral("Cancel"));
        PressCtrlZ();
        EXPECT_EQ(cancel.Seen().title, "Warning");
    }
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.EditAmount, 3) << "Cancel changes nothing";
    // The box has gone; the window is active again, as a desktop makes it.
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    {
        ClickOnModal keep(QStringLiteral("&No"));
        PressCtrlZ(); // still there to bring back
        EXPECT_TRUE(keep.Seen().shown);
    }
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.EditAmount, 13);
    EXPECT_EQ(list.EditWattage, 0x80);
    EXPECT_EQ(StatusOf(w), "Brought back 4K70.");
}

TEST_F(DeleteUndoTest, InATextFieldCtrlZUndoesTheTyping)
{
    WriteRecords(Schematics, 2, [](TRecordList& l, int i) { l.EditName = i == 0 ? "A" : "B"; });
    TRecordWindow* w = OpenActive(Schematics);
    Click(w, "SpeedButton4");
    auto* notes = Find<QPlainTextEdit>(w, "Memo2");
    notes->setFocus();
    QTest::keyClicks(notes, "xy");
    PressCtrlZ();
    EXPECT_EQ(w->List().Count(), 1) << "the typing was undone, not the delete";
    EXPECT_NE(notes->toPlainText(), "xy");
    Find<QAbstractButton>(w, "SpeedButton3")->setFocus();
    PressCtrlZ();
    EXPECT_EQ(w->List().Count(), 2);
}

TEST_F(DeleteUndoTest, TheStatusOfDeleteAndCtrlZFitsThePanelForShortAndLongKeys)
{
    for (const std::string& key : {std::string("BC557"), std::string(TypeLimit, 'W')}) {
        SCOPED_TRACE(key);
        WriteRecords(DigitalICs, 2, [&](TRecordList& l, int i) {
            l.EditType = i == 0 ? "A" : key;
            l.EditAmount = 1;
        });
        TRecordWindow* w = OpenActive(DigitalICs);
        Click(w, "SpeedButton6"); // the last: the key
        Click(w, "SpeedButton4");
        ExpectStatusFits(w, "Deleted");
        if (key.size() < 10) {
            EXPECT_TRUE(StatusOf(w).contains("BC557") && StatusOf(w).contains("Ctrl+Z"));
        }
        EXPECT_EQ(Find<QLabel>(w, "Panel4")->toolTip(),
                  QString::fromStdString("Deleted " + key + ". Ctrl+Z brings it back."));
        PressCtrlZ();
        ExpectStatusFits(w, "Brought back");
        // The next command says nothing of the one before.
        Click(w, "SpeedButton1");
        EXPECT_EQ(StatusOf(w), "");
        EXPECT_EQ(Find<QLabel>(w, "Panel4")->toolTip(), "");
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
