// SPDX-License-Identifier: GPL-3.0-or-later

// Opening category windows from the frame: one window per category, the
// captions and icons of the table, reopening after a close, and a second
// category command that runs while the first window is being created.

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "TempWorkDir.h"
#include "shell/MainForm.h"
#include "shell/OpenCategory.h"
#include "store/Categories.h"
#include "widgets/StatusLine.h"
#include "windows/RecordWindow.h"

namespace {
// Drives a real main frame through its menu actions and reads the result back from the frame's
// list of child windows and the global CategoryWindowOpen flags. The fixture gives a test its own
// work folder and a frame already exposed on screen, and takes the frame down in two steps, close
// and then destruction, because data files and settings are written at different ones. Windows are
// addressed by their position in ChildWindows(), so the order in which they were opened matters to
// the checks.
struct Opening : ::testing::Test
{
    // Declared before the frame so that it is built first and destroyed last; the frame still
    // writes into it while closing and being destroyed.
    TempWorkDir work;
    std::unique_ptr<TMainForm> frame;

    void SetUp() override
    {
        frame = std::make_unique<TMainForm>();
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }

    void TearDown() override
    {
        // Null when a test has already destroyed the frame itself, as the exit test does.
        if (frame)
            frame->close();
        frame.reset();
    }

    QStringList Captions() const
    {
        QStringList captions;
        for (const QMdiSubWindow* child : frame->ChildWindows())
            captions << child->windowTitle();
        return captions;
    }

    TRecordWindow* Window(int index) const
    {
        // Gives null for an index out of range as well as for a child of another class.
        return qobject_cast<TRecordWindow*>(frame->ChildWindows().value(index));
    }

    // The entry is the action's object name, not its menu text, and must exist in the frame.
    void Choose(const char* entry) { frame->findChild<QAction*>(QLatin1String(entry))->trigger(); }
};

// QIcon has no equality operator, so icons are compared as pixels rendered at one size.
QImage IconImage(const QMdiSubWindow* window)
{
    return window->windowIcon().pixmap(32, 32).toImage();
}
} // namespace

TEST_F(Opening, OneWindowPerCategoryAndAnExistingOneIsLeftAlone)
{
    Choose("Digital1");
    Choose("Analog1");
    EXPECT_EQ(Captions(), QStringList({"Digital IC's", "Analog IC's"}));
    EXPECT_EQ(Window(0)->Category(), 0);
    EXPECT_EQ(Window(1)->Category(), 1);
    EXPECT_EQ(Window(0)->Kind(), 1);
    EXPECT_TRUE(CategoryWindowOpen[0] && CategoryWindowOpen[1]);

    // With window 0 minimized and window 1 active, a repeated command that restored or activated
    // window 0 would show in the checks below.
    Window(0)->showMinimized();
    frame->MdiArea()->setActiveSubWindow(Window(1));
    Choose("Digital1");
    EXPECT_EQ(frame->ChildWindows().size(), 2);
    EXPECT_TRUE(Window(0)->isMinimized());
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), Window(1));
}

TEST_F(Opening, ClosingClearsTheFlagAndReopeningMakesANewWindow)
{
    Choose("Tools1");
    QPointer<TRecordWindow> first = Window(0);
    ASSERT_TRUE(first);
    EXPECT_TRUE(CategoryWindowOpen[7]);
    first->close();
    // Deferred deletion waits for the event loop; delivering it here destroys the window now,
    // which the QPointer shows by turning null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_FALSE(CategoryWindowOpen[7]);
    EXPECT_TRUE(frame->ChildWindows().isEmpty());

    Choose("Tools1");
    ASSERT_EQ(Captions(), QStringList({"Tools"}));
    EXPECT_EQ(Window(0)->Category(), 7);
}

TEST_F(Opening, EveryEntryOpensItsCategoryAndSharedIconsLookAlike)
{
    const std::pair<const char*, int> entries[] = {
        {"Digital1", 0},     {"Analog1", 1},      {"LowPower1", 2}, {"HiPower1", 3},
        {"Ligh1", 4},        {"Controled1", 5},   {"Others2", 6},   {"Tools1", 7},
        {"Rectifiers1", 8},  {"Bridges1", 9},     {"Fixed1", 10},   {"Variable1", 11},
        {"Adjustable1", 12}, {"Adjustable2", 13}, {"Zener1", 14},   {"Fixed2", 15},
        {"Polarized1", 16},  {"Schematics1", 17},
    };
    for (const auto& [entry, category] : entries) {
        Choose(entry);
        // Windows stay open through the loop, so the newest is last: after "Zener1", the 15th
        // entry, the size is 15 and the index 14. As the entries run in category order, index and
        // category agree, which the icon checks rely on.
        TRecordWindow* window = Window(static_cast<int>(frame->ChildWindows().size()) - 1);
        ASSERT_NE(window, nullptr) << entry;
        EXPECT_EQ(window->Category(), category) << entry;
        EXPECT_EQ(window->Kind(), Categories[category].Kind) << entry;
        EXPECT_EQ(window->windowTitle().toStdString(), Categories[category].Name) << entry;
        EXPECT_FALSE(window->windowIcon().isNull()) << entry;
    }
    ASSERT_EQ(frame->ChildWindows().size(), CategoryCount);
    EXPECT_EQ(IconImage(Window(13)), IconImage(Window(15))) << "FixCap and Fixcap";
    EXPECT_EQ(IconImage(Window(2)), IconImage(Window(3))) << "Transist";
    // Guards against the equalities above holding merely because all icons are alike.
    EXPECT_NE(IconImage(Window(0)), IconImage(Window(1)));
}

TEST_F(Opening, CommandQueuedDuringCreationOpensItsOwnCategory)
{
    // Queued before the first opening; they run inside its status text.
    QMetaObject::invokeMethod(
        frame.get(), [] { OpenCategoryWindow(1); }, Qt::QueuedConnection);
    // Asks for the category whose opening is already under way; it must not add a second window.
    QMetaObject::invokeMethod(
        frame.get(), [] { OpenCategoryWindow(0); }, Qt::QueuedConnection);
    OpenCategoryWindow(0);

    // The nested window was finished first; the outer one kept its category.
    ASSERT_EQ(Captions(), QStringList({"Analog IC's", "Digital IC's"}));
    EXPECT_EQ(Window(0)->Category(), 1);
    EXPECT_EQ(Window(1)->Category(), 0);
    // Runs anything still queued, so a late duplicate would be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->ChildWindows().size(), 2);
}

TEST_F(Opening, ExitSavesEveryWindowThenWritesTheSettings)
{
    Choose("Digital1");
    Choose("Analog1");
    for (int index : {0, 1}) {
        TRecordList& list = Window(index)->List();
        list.EditType = index == 0 ? "74HC00" : "LM358";
        list.EditAmount = 3;
        list.RunCursorCommand(204);
        Window(index)->ShowRecord();
    }
    // Shows that the file found later comes from the close.
    ASSERT_FALSE(QFile::exists(work.FilePath("Digital.dat")));
    ASSERT_TRUE(frame->close());
    EXPECT_TRUE(frame->ChildWindows().isEmpty());
    // A missing file has size 0, so this checks existence too.
    EXPECT_GT(QFileInfo(work.FilePath("Digital.dat")).size(), 8);
    EXPECT_GT(QFileInfo(work.FilePath("Analog.dat")).size(), 8);
    EXPECT_FALSE(QFile::exists(work.ConfigPath() + "/Vexal.ini")) << "written when the frame goes";
    // Destroys the frame, the step that writes the settings.
    frame.reset();
    EXPECT_TRUE(QFile::exists(work.ConfigPath() + "/Vexal.ini"));
}
