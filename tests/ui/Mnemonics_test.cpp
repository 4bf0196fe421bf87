// SPDX-License-Identifier: GPL-3.0-or-later

// Alt letters: every window and dialog gives each of its controls a letter of
// its own, windows inside the frame leave the menu bar's letters to it, and a
// modal box takes every key while it is open.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "ModalHelper.h"
#include "TempWorkDir.h"
#include "dialogs/AddItemDlg.h"
#include "dialogs/ShoppingAddDlg.h"
#include "shell/MainForm.h"
#include "shell/MenuTable.h"
#include "shell/Startup.h"
#include "store/Categories.h"
#include "store/RecordList.h"
#include "store/Records.h"
#include "tests/CategoryIndexes.h"
#include "widgets/Mnemonics.h"
#include "windows/RecordWindow.h"

namespace {

// What is wrong with the letters of `window`: two captions with one letter, or
// a caption with one of `reserved`.
QStringList Clashes(QWidget* window, const QString& reserved, const QString& where)
{
    QStringList faults;
    QHash<QChar, TMnemonicCaption> taken;
    for (const TMnemonicCaption& caption : MnemonicCaptions(window)) {
        const QChar letter = MnemonicLetter(caption.Text());
        if (reserved.contains(letter))
            faults << where + ": " + caption.Describe() + " takes the menu bar's Alt+" + letter;
        else if (taken.contains(letter))
            faults << where + ": " + caption.Describe() + " and " + taken[letter].Describe() +
                          " share Alt+" + letter;
        else
            taken.insert(letter, caption);
    }
    return faults;
}

QString Where(const QWidget* w)
{
    return w->windowTitle().isEmpty() ? w->objectName() : w->windowTitle();
}

// Runs `open` and checks every modal dialog that comes up meanwhile, then
// closes it (Cancel), so that the next one, if any, can come.
void CheckModals(QStringList& faults, const QString& where, const std::function<void()>& open)
{
    QList<QPointer<QWidget>> seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || seen.contains(modal))
            return;
        seen << modal;
        faults << Clashes(modal, QString(), where + " > " + Where(modal));
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    poll.start(10);
    open();
    QTest::qWait(20);
}

// One record in every category, so that Find and List are offered.
void WriteOneRecordEach()
{
    for (uint8_t c = 0; c < CategoryCount; ++c) {
        auto list = CreateRecordList(Categories[c].Kind);
        list->CategoryIndex = c;
        list->EditValue = 2047;
        list->EditType = "A1";
        list->EditName = "A1";
        list->AddFromEditBuffer();
        list->SaveDataFile();
    }
}

class MnemonicsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame.show();
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    }
    void TearDown() override
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        frame.MdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TRecordWindow* OpenCategory(const char* command)
    {
        frame.findChild<QAction*>(command)->trigger();
        QApplication::processEvents();
        auto* window = qobject_cast<TRecordWindow*>(frame.MdiArea()->activeSubWindow());
        EXPECT_NE(window, nullptr) << command;
        return window;
    }

    TempWorkDir work;
    TMainForm frame;
    TStartupDialogs dialogs{&frame};
};

std::string FocusName()
{
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : std::string("(none)");
}

} // namespace

// Every command of the menu bar runs once; each window it opens in the frame
// must leave the menu bar's letters free and use each letter once, each dialog
// it shows must use each letter once. In every category window the bar's Add,
// Find and List run as well. A new menu entry, window or dialog is checked by
// this walk without a line of its own; a dialog that neither the menus nor a
// category window's bar reach gets a line in `others`.
TEST_F(MnemonicsTest, EveryWindowAndDialogGivesEachControlALetterOfItsOwn)
{
    WriteOneRecordEach();
    const QString menuLetters = MenuBarLetters(frame.menuBar());
    ASSERT_EQ(menuLetters.size(), frame.menuBar()->actions().size());
    QStringList faults = Clashes(&frame, QString(), QStringLiteral("frame"));

    const QList<TMenuCommand> skipped = {TMenuCommand::Menu, TMenuCommand::Separator,
                                         TMenuCommand::Exit};
    for (const TMenuItem& item : MenuItems) {
        if (skipped.contains(item.Command))
            continue;
        auto* command = frame.findChild<QAction*>(QString::fromLatin1(item.Name));
        ASSERT_NE(command, nullptr) << item.Name;
        if (!command->isEnabled())
            continue;
        const QList<QMdiSubWindow*> before = frame.ChildWindows();
        CheckModals(faults, QString::fromLatin1(item.Name), [&] { command->trigger(); });
        for (QMdiSubWindow* child : frame.ChildWindows())
            if (!before.contains(child))
                faults << Clashes(child, menuLetters, Where(child));
    }
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &frame && top->isVisible() && !top->isModal())
            faults << Clashes(top, QString(), Where(top));

    for (QMdiSubWindow* child : frame.ChildWindows()) {
        auto* window = qobject_cast<TRecordWindow*>(child);
        if (!window)
            continue;
        for (const char* button : {"SpeedButton3", "SpeedButton7", "SpeedButton8"}) {
            auto* b = window->findChild<QToolButton*>(QString::fromLatin1(button));
            ASSERT_NE(b, nullptr);
            frame.MdiArea()->setActiveSubWindow(window);
            if (b->isEnabled())
                CheckModals(faults, Where(window) + " " + button, [&] { b->click(); });
        }
    }

    const std::function<std::unique_ptr<QWidget>()> others[] = {
        [] { return std::make_unique<TShoppingAddDlg>(); },
    };
    for (const auto& make : others) {
        const std::unique_ptr<QWidget> dialog = make();
        faults << Clashes(dialog.get(), QString(), Where(dialog.get()));
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// Alt and a menu letter open that menu from any field of a category window, the
// same menu every time; the field that had the letter answers to the next one
// of its caption. Alt+F, X is Exit, not an "x" typed into the file name.
TEST_F(MnemonicsTest, TheMenuBarsLettersWinInACategoryWindow)
{
    auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    struct Case
    {
        const char* command;
        const char* startIn;
        QKeyCombination keys;
        const char* goesTo; // a field, or "" for the menu bar
        const char* menu;   // the menu that opens instead
    };
    const Case cases[] = {
        {"Schematics1", "Memo1", Qt::ALT | Qt::Key_F, "", "File1"},
        {"Schematics1", "Memo1", Qt::ALT | Qt::Key_I, "ComboBox1", ""},
        {"Schematics1", "Memo1", Qt::ALT | Qt::Key_N, "Edit1", ""},
        {"Schematics1", "Edit1", Qt::ALT | Qt::Key_D, "Memo1", ""},
        {"Schematics1", "Edit1", Qt::ALT | Qt::Key_T, "Memo2", ""},
        {"Schematics1", "Edit1", Qt::ALT | Qt::Key_O, "", "Others1"},
        {"Fixed1", "SpinEdit1", Qt::ALT | Qt::Key_W, "", "Window1"},
        {"Fixed1", "SpinEdit1", Qt::ALT | Qt::Key_T, "CheckBox", ""},
        {"Digital1", "SpinEdit1", Qt::ALT | Qt::Key_S, "", "Semiconductors1"},
        {"Digital1", "SpinEdit1", Qt::ALT | Qt::Key_H, "", "Help1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + QKeySequence(c.keys).toString().toStdString());
        TRecordWindow* window = OpenCategory(c.command);
        ASSERT_NE(window, nullptr);
        QWidget* start = window->findChild<QWidget*>(c.startIn);
        ASSERT_NE(start, nullptr);
        for (int press = 0; press < 2; ++press) {
            frame.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
            start->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return start->hasFocus(); }));
            QTest::keyClick(start, c.keys.key(), c.keys.keyboardModifiers());
            if (*c.goesTo) {
                // A group box's letter goes to one of its boxes.
                EXPECT_TRUE(FocusName().starts_with(c.goesTo)) << FocusName() << " press " << press;
                EXPECT_EQ(openMenu(), nullptr) << "press " << press;
            } else {
                ASSERT_NE(openMenu(), nullptr) << "press " << press;
                EXPECT_EQ(openMenu()->objectName().toStdString(), c.menu);
                while (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
            }
        }
        frame.MdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Alt+F, X in a schematic's file name exits, and the file keeps the name.
    {
        auto list = CreateRecordList(Categories[Schematics].Kind);
        list->CategoryIndex = Schematics;
        list->EditName = "PSU";
        list->EditFilename = "psu.pdf";
        list->AddFromEditBuffer();
        list->SaveDataFile();
    }
    TRecordWindow* schematics = OpenCategory("Schematics1");
    ASSERT_NE(schematics, nullptr);
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    auto* file = schematics->findChild<QWidget*>("ComboBox1");
    file->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->hasFocus(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    ASSERT_NE(openMenu(), nullptr);
    QTest::keyClick(openMenu(), Qt::Key_X);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame.isVisible(); }));
    auto list = CreateRecordList(Categories[Schematics].Kind);
    list->CategoryIndex = Schematics;
    list->LoadDataFile();
    ASSERT_EQ(list->Count(), 1);
    list->RunCursorCommand(cmFirst);
    EXPECT_EQ(list->EditFilename, "psu.pdf");
}

// While Find's question is open, its own letters answer it and no Alt key
// reaches the window behind it: Alt+N is the box's No, not the window's Notes.
TEST_F(MnemonicsTest, AModalBoxTakesEveryAltKey)
{
    WriteOneRecordEach();
    TRecordWindow* window = OpenCategory("Digital1");
    ASSERT_NE(window, nullptr);
    bool closedByItsNo = false;
    ModalSequence answers({
        [](QWidget* input) {
            auto* dialog = qobject_cast<QInputDialog*>(input);
            ASSERT_NE(dialog, nullptr);
            dialog->setTextValue(QStringLiteral("NOSUCHPART"));
            dialog->accept();
        },
        [&](QWidget* box) {
            ASSERT_NE(qobject_cast<QMessageBox*>(box), nullptr);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
            closedByItsNo = QTest::qWaitFor([&] { return !box->isVisible(); }, 500);
            if (!closedByItsNo)
                ClickButton(box, QStringLiteral("No"));
        },
    });
    window->findChild<QToolButton*>("SpeedButton7")->click();
    EXPECT_EQ(answers.Answered(), 2u);
    EXPECT_TRUE(closedByItsNo);
    EXPECT_NE(FocusName(), "Memo1");
}
