// SPDX-License-Identifier: GPL-3.0-or-later

// The category windows by keyboard alone: the bar's buttons keep the keyboard,
// the bar's shortcuts, F10 and Alt alone.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "BrowseFixture.h"
#include "ModalHelper.h"
#include "dialogs/AddItemDlg.h"
#include "dialogs/Listing.h"
#include "shell/MainForm.h"
#include "tests/CategoryIndexes.h"
#include "widgets/CategoryText.h"

namespace {

std::string FocusName()
{
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : std::string("(none)");
}

class KeyboardTest : public BrowseTest
{
protected:
    void SetUp() override
    {
        BrowseTest::SetUp();
        area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    }

    TRecordWindow* OpenWith(int records)
    {
        WriteRecords(DigitalICs, records, [](TRecordList& l, int i) {
            l.EditType = QStringLiteral("T%1").arg(i, 5, 10, QLatin1Char('0')).toStdString();
            l.EditAmount = 1;
        });
        TRecordWindow* w = Open(DigitalICs);
        area.setActiveSubWindow(w);
        return w;
    }

    static void Press(QKeyCombination keys)
    {
        QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
    }
};
} // namespace

TEST_F(KeyboardTest, WalkingTwentyRecordsTakesOneKeyPerRecordAndTheButtonKeepsTheKeyboard)
{
    TRecordWindow* w = OpenWith(20);
    Find(w, "SpeedButton5")->setFocus();
    for (int record = 2; record <= 20; ++record) {
        ASSERT_EQ(FocusName(), "SpeedButton5") << "before record " << record;
        Press(Qt::Key_Space);
        ASSERT_EQ(Position(w), QStringLiteral("%1:20").arg(record));
    }
    // Next is disabled on the last record: the nearest enabled button takes the
    // keyboard, never Delete and never a field.
    EXPECT_EQ(FocusName(), "SpeedButton3");
}

TEST_F(KeyboardTest, ADisabledButtonHandsTheKeyboardToItsNearestEnabledNeighbour)
{
    struct Case
    {
        int records;
        const char* startAt; // the button that is pressed by Space, from record 1
        const char* walk;    // pressed first to get there, or ""
        const char* focusAfter;
    };
    const Case cases[] = {
        {20, "SpeedButton2", "SpeedButton5", "SpeedButton3"}, // previous at 2 -> add
        {20, "SpeedButton1", "SpeedButton5", "SpeedButton3"}, // first -> add
        {20, "SpeedButton6", "", "SpeedButton7"},             // last -> find
        {20, "SpeedButton4", "", "SpeedButton4"},             // delete stays on delete
        {1, "SpeedButton4", "", "SpeedButton3"},              // the only record -> add
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.startAt) + " of " + std::to_string(c.records));
        TRecordWindow* w = OpenWith(c.records);
        if (*c.walk)
            Click(w, c.walk);
        Find(w, c.startAt)->setFocus();
        Press(Qt::Key_Space);
        EXPECT_EQ(FocusName(), c.focusAfter);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CategoryWindowOpen.fill(false);
    }
}

TEST_F(KeyboardTest, TheBarsShortcutsWorkFromTheFieldsAndLeaveTheFocusThere)
{
    TRecordWindow* w = OpenWith(20);
    auto* amount = Find<QSpinBox>(w, "SpinEdit1");
    amount->setFocus();
    for (int i = 0; i < 19; ++i)
        Press(Qt::CTRL | Qt::Key_PageDown);
    EXPECT_EQ(Position(w), "20:20");
    EXPECT_EQ(FocusName(), "SpinEdit1");
    struct Case
    {
        QKeyCombination keys;
        const char* position;
    };
    for (const Case& c :
         {Case{Qt::CTRL | Qt::Key_Home, "1:20"}, Case{Qt::CTRL | Qt::Key_End, "20:20"},
          Case{Qt::CTRL | Qt::Key_PageUp, "19:20"}, Case{Qt::CTRL | Qt::Key_Delete, "19:19"}}) {
        Press(c.keys);
        EXPECT_EQ(Position(w), c.position) << QKeySequence(c.keys).toString().toStdString();
    }
    EXPECT_EQ(FocusName(), "SpinEdit1");

    // In the notes the text keys keep their meaning: Ctrl+Home goes to the start
    // of the text, Ctrl+Delete deletes a word.
    auto* notes = Find<QPlainTextEdit>(w, "Memo1");
    notes->setFocus();
    notes->setPlainText(QStringLiteral("first second"));
    notes->moveCursor(QTextCursor::End);
    Press(Qt::CTRL | Qt::Key_Home);
    EXPECT_EQ(notes->textCursor().position(), 0);
    Press(Qt::CTRL | Qt::Key_Delete);
    EXPECT_EQ(notes->toPlainText(), "second");
    EXPECT_EQ(Position(w), "19:19");
    // Ctrl+PgUp is no text key: it works there too.
    Press(Qt::CTRL | Qt::Key_PageUp);
    EXPECT_EQ(Position(w), "18:19");

    // Add, find and list all open their dialogs.
    TTipo1AddDlg add;
    Tipo1AddDlg = &add;
    std::unique_ptr<TListing> listing(Listing ? nullptr : new TListing);
    if (listing)
        Listing = listing.get();
    for (const auto& [keys, dialog] :
         {std::pair{Qt::CTRL | Qt::Key_N, "Tipo1AddDlg"},
          std::pair{Qt::CTRL | Qt::Key_F, "FindBox"}, std::pair{Qt::CTRL | Qt::Key_L, "Listing"}}) {
        QString seen;
        ModalAnswer answer([&](QWidget* modal) {
            seen = modal->objectName();
            static_cast<QDialog*>(modal)->reject();
        });
        area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
        notes->setFocus();
        Press(keys);
        EXPECT_TRUE(answer.Answered()) << dialog;
        EXPECT_EQ(seen.toStdString(), dialog);
    }
    Tipo1AddDlg = nullptr;
    if (listing)
        Listing = nullptr;
}

// A message shown while a window opens (a damaged record in its file) must not
// leave another window active; closing the active window goes back to the one
// used before it, not to the oldest.
TEST(Activation, TheWindowOpenedUnderAMessageIsActiveAndClosingGoesBackInUse)
{
    TempWorkDir work;
    {
        // Analog.dat: a header that counts two records over one.
        auto list = CreateRecordList(Categories[1].Kind);
        list->CategoryIndex = 1;
        list->EditType = "LM358";
        list->EditAmount = 2;
        list->AddFromEditBuffer();
        list->SaveDataFile();
        list->FreeItems();
        const QString name = work.FilePath(QString::fromLatin1(
            Categories[1].DataFile.data(), qsizetype(Categories[1].DataFile.size())));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(6));
        ASSERT_EQ(file.write(QByteArray("\x02\x00", 2)), 2);
    }
    TMainForm frame;
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QMdiArea* area = frame.MdiArea();
    auto open = [&](const char* command) {
        frame.findChild<QAction*>(command)->trigger();
        QTest::qWait(50);
        return frame.ChildWindows().last();
    };
    QMdiSubWindow* digital = open("Digital1");
    QMdiSubWindow* lowPower = open("LowPower1");
    ASSERT_EQ(area->activeSubWindow(), lowPower);

    ModalAnswer ok([](QWidget* modal) { EXPECT_TRUE(ClickButton(modal, QStringLiteral("OK"))); });
    QMdiSubWindow* analog = open("Analog1");
    EXPECT_TRUE(ok.Answered());
    EXPECT_EQ(analog->windowTitle(), CategoryName(1));
    // The window manager gives the frame back its activation once the message
    // is gone (the offscreen platform leaves that to the test).
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QTest::qWait(50);
    EXPECT_EQ(area->activeSubWindow(), analog);
    EXPECT_TRUE(analog->isAncestorOf(QApplication::focusWidget()));

    // Used last lowPower, then analog: closing analog goes back to lowPower, not
    // to the oldest (digital); closing lowPower then to digital.
    area->setActiveSubWindow(digital);
    area->setActiveSubWindow(lowPower);
    area->setActiveSubWindow(analog);
    ClickOnModal backupKept(QStringLiteral("OK")); // the damaged file's backup
    analog->close();
    QTest::qWait(50);
    EXPECT_EQ(area->activeSubWindow(), lowPower);
    lowPower->close();
    QTest::qWait(50);
    EXPECT_EQ(area->activeSubWindow(), digital);
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// F10 and Alt alone reach the menu bar, also from a category window's field.
TEST(Accelerators, F10AndAltAloneReachTheMenuBar)
{
    TempWorkDir work;
    TMainForm frame;
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    frame.findChild<QAction*>("Schematics1")->trigger();
    QApplication::processEvents();
    QWidget* notes = frame.ChildWindows().first()->findChild<QWidget*>("Memo1");
    notes->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notes->hasFocus(); }));

    QTest::keyClick(notes, Qt::Key_F10);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "File1");
    menu->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notes->hasFocus(); }));

    QTest::keyClick(notes, Qt::Key_Alt);
    EXPECT_NE(frame.menuBar()->activeAction(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    frame.MdiArea()->closeAllSubWindows();
}
