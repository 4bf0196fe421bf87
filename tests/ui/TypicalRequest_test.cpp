// SPDX-License-Identifier: GPL-3.0-or-later

// One typical request end to end through the real program's frame and widgets:
// a fixed resistor entered with the colour-band wizard lands in ResFix.dat.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>

#include "BrowseFixture.h"
#include "shell/MainForm.h"
#include "shell/Startup.h"
#include "store/PosixFile.h"

namespace {
// Finds a command by the texts a user sees, "&" included, one level below the menu bar; submenus
// are not searched. Returns null when either text has no match.
QAction* MenuCommand(QMainWindow& frame, const QString& menuText, const QString& commandText)
{
    for (QAction* top : frame.menuBar()->actions()) {
        if (top->text() != menuText || !top->menu())
            continue;
        for (QAction* command : top->menu()->actions())
            if (command->text() == commandText)
                return command;
    }
    return nullptr;
}

QByteArray Hex(const char* text)
{
    // The spaces only make the expected bytes easier to read; they are taken out before the
    // conversion.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}
} // namespace

TEST(TypicalRequest, FixedResistorThroughTheWizardIsWrittenToResFix)
{
    TempWorkDir work;
    std::vector<TMessage> shown;
    // Messages are collected as codes instead of being shown, so the test can check at the end
    // that there were none. The lambda refers to the local vector, so the old presenter is put
    // back before the test returns.
    const MessagePresenter oldPresenter =
        InstallMessagePresenter([&](TMessage code) { shown.push_back(code); });
    // These flags are global and may still be set by an earlier test in the same process.
    CategoryWindowOpen.fill(false);

    TMainForm frame;
    TStartupDialogs dialogs(&frame);
    frame.show();
    QAction* fixed = MenuCommand(frame, QStringLiteral("&Resistors"), QStringLiteral("&Fixed"));
    ASSERT_NE(fixed, nullptr);
    fixed->trigger();
    ASSERT_EQ(frame.MdiArea()->subWindowList().size(), 1);
    auto* window = qobject_cast<TRecordWindow*>(frame.MdiArea()->subWindowList().front());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Fixed Resistors");
    EXPECT_EQ(BrowseTest::Position(window), "1:0");
    EXPECT_EQ(BrowseTest::Enabled(window), "00100000");

    QString wizardShowed;
    // The handlers are nested like the dialogs. This one must exist before SpeedButton3 is
    // clicked, and the wizard's before SpeedButton1, because each click returns only after its
    // dialog has closed.
    ModalAnswer addDialog([&](QWidget* add) {
        ModalAnswer wizard(
            [&](QWidget* w) {
                // Yellow is 4, violet is 7 and red multiplies by 100: 47 x 100 = 4700 ohms, shown
                // as 4K70. The first band is not used for a two-digit value.
                const char* bands[] = {"(none)", "Yellow", "Violet", "Red"};
                for (int n = 0; n < 4; ++n) {
                    auto* band = BrowseTest::Find<QComboBox>(
                        w, QStringLiteral("Band%1").arg(n + 1).toLatin1().constData());
                    // The colour is chosen by its text, so its place in the list does not matter.
                    band->setCurrentIndex(band->findText(QString::fromLatin1(bands[n])));
                }
                BrowseTest::Click(w, "Button1");
                // Copied before OK closes the wizard, and checked once both dialogs are gone.
                wizardShowed = BrowseTest::Find<QLineEdit>(w, "Edit1")->text();
                BrowseTest::Click(w, "OKBtn");
            },
            5000, add);
        BrowseTest::Click(add, "SpeedButton1");
        EXPECT_TRUE(wizard.Answered());
        // The wizard's result has been carried over into the add dialog's own field.
        EXPECT_EQ(BrowseTest::Find<QLineEdit>(add, "Edit1")->text(), "4K70");
        BrowseTest::Click(add, "CheckBox2");
        auto* amount = BrowseTest::Find<QSpinBox>(add, "SpinEdit1");
        // With the old number selected, the typed 10 replaces it instead of being added to its
        // digits.
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("10"));
        BrowseTest::Click(add, "OKBtn");
    });
    BrowseTest::Click(window, "SpeedButton3");
    ASSERT_TRUE(addDialog.Answered());
    EXPECT_EQ(wizardShowed, "4K70");
    EXPECT_EQ(BrowseTest::Position(window), "1:1");
    EXPECT_EQ(BrowseTest::Find<QLineEdit>(window, "Edit1")->text(), "4K70");

    // Closing the window is what saves the new record, so the file is read only after this.
    EXPECT_TRUE(window->close());
    QFile file(work.FilePath(QStringLiteral("ResFix.dat")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Both sides are turned into spaced hex, so a failure prints bytes that can be compared by
    // eye.
    EXPECT_EQ(file.readAll().toHex(' '), Hex("19 05 10 27 F2 03 01 00 FF 07 0A 00 02").toHex(' '));
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(CategoryWindowOpen[10]);
    InstallMessagePresenter(oldPresenter);
}

// The program's own default exception handler shows what a window passes on: a
// data file that does not load, and one that does not save (the frame's close
// then stops at that window).
TEST(TypicalRequest, LoadAndSaveErrorsReachTheDefaultHandlerAndStopTheFrameClose)
{
    TempWorkDir work;
    CategoryWindowOpen.fill(false);
    {
        // The block closes the file, so its bytes are on disk before the program tries to load
        // them.
        QFile foreign(work.FilePath(QStringLiteral("ResFix.dat")));
        ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
        foreign.write("foreign bytes");
    }
    auto frame = std::make_unique<TMainForm>();
    TStartupDialogs dialogs(frame.get());
    frame->show();

    // The error box holds up the trigger below, so its answer is set up first.
    ModalAnswer loadError([](QWidget* modal) { modal->close(); });
    MenuCommand(*frame, QStringLiteral("&Resistors"), QStringLiteral("&Fixed"))->trigger();
    ASSERT_TRUE(loadError.Answered());
    EXPECT_TRUE(loadError.SeenText().startsWith("Error reading data file."))
        << loadError.SeenText().toStdString();
    // The failed load leaves the window open and without records.
    ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(BrowseTest::Position(frame->MdiArea()->subWindowList().front()), "1:0");

    MenuCommand(*frame, QStringLiteral("&Others"), QStringLiteral("&Tools"))->trigger();
    ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 2);
    // A QPointer turns null when its window is deleted, so the check after the refused close can
    // tell whether the window survived.
    QPointer<QMdiSubWindow> tools = frame->MdiArea()->subWindowList().back();
    {
        std::vector<TMessage> shown;
        const MessagePresenter old =
            InstallMessagePresenter([&](TMessage c) { shown.push_back(c); });
        ModalAnswer add([](QWidget* modal) {
            // The added tool gives this window something to save; the Fixed Resistors window has
            // no changes.
            QTest::keyClicks(BrowseTest::Find(modal, "Edit1"), QStringLiteral("screwdriver"));
            BrowseTest::Click(modal, "OKBtn");
        });
        BrowseTest::Click(tools, "SpeedButton3");
        ASSERT_TRUE(add.Answered());
        InstallMessagePresenter(old);
    }
    {
        // The first rename fails. A save writes a temporary file and then renames it, so Tools.dat
        // must not exist afterwards. The fault ends with this block, and the second close can
        // save.
        ScopedFileFault fault(FailNth(FileOp::Rename, 1, EACCES));
        ModalAnswer saveError([](QWidget* modal) { modal->close(); });
        EXPECT_FALSE(frame->close());
        ASSERT_TRUE(saveError.Answered());
        EXPECT_TRUE(saveError.SeenText().startsWith("Error writing"))
            << saveError.SeenText().toStdString();
    }
    EXPECT_TRUE(frame->isVisible());
    ASSERT_TRUE(tools);
    EXPECT_TRUE(CategoryWindowOpen[7]);
    // The close stopped at the Tools window, so the Fixed Resistors window is still open as well.
    EXPECT_TRUE(CategoryWindowOpen[10]);
    EXPECT_FALSE(QFile::exists(work.FilePath(QStringLiteral("Tools.dat"))));

    // The retry closes everything; the foreign file is left as it was.
    EXPECT_TRUE(frame->close());
    // Closed windows are deleted later, through the event loop; none runs here, so those deletions
    // are carried out now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(QFile::exists(work.FilePath(QStringLiteral("Tools.dat"))));
    QFile foreign(work.FilePath(QStringLiteral("ResFix.dat")));
    ASSERT_TRUE(foreign.open(QIODevice::ReadOnly));
    // A window whose file did not load must not write its empty list over that file when it
    // closes, or the user's data would be lost.
    EXPECT_EQ(foreign.readAll(), QByteArray("foreign bytes"));
    EXPECT_FALSE(CategoryWindowOpen[7]);
    EXPECT_FALSE(CategoryWindowOpen[10]);
}
