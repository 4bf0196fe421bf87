// SPDX-License-Identifier: GPL-3.0-or-later

// The frame: its menu bar against the menu table, the window commands, the
// Window list, the status line, Options, and shutdown with a child that refuses.

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QSvgRenderer>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>
#include <memory>

#include "ModalHelper.h"
#include "TempWorkDir.h"
#include "shell/HintTracker.h"
#include "shell/MainForm.h"
#include "shell/Settings.h"
#include "store/Categories.h"
#include "store/RecordList.h"
#include "widgets/Icons.h"
#include "widgets/PrintFont.h"
#include "widgets/StatusLine.h"
#include "windows/RecordWindow.h"

// QtTest's QTRY_ macros would only return on failure; this one fails the test.
namespace {
// A child standing in for a category window: it may refuse to close, as a
// window whose save failed does, and it records the order of closing.
class TestChild : public QMdiSubWindow
{
public:
    // The log is borrowed and may be null. When given, it has to outlive every close of this
    // window, because closeEvent() appends to it.
    TestChild(const QString& title, QStringList* closed) : closedLog(closed)
    {
        setWindowTitle(title);
        // The label becomes the inner widget that the hint and tool tip tests reach through
        // widget().
        setWidget(new QLabel(title));
        // The cascade test compares against this exact size to show that windows are moved but not
        // resized.
        resize(200, 120);
    }
    // While true, close() on this window returns false and the window stays. Tests may flip it
    // between two attempts.
    bool refuse = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The refusal returns before the log is touched, so the log lists only windows that agreed
        // to close, in the order they did.
        if (refuse) {
            event->ignore();
            return;
        }
        if (closedLog)
            closedLog->append(windowTitle());
        // The base handler completes the close. Without this call the window would be logged as
        // closed without going through the MDI closing steps.
        QMdiSubWindow::closeEvent(event);
    }

private:
    QStringList* closedLog;
};

// Gives each test a fresh, visible frame. Members are destroyed in reverse order, so the frame,
// which writes its position when destroyed, goes while the work directory object still exists.
struct Frame : ::testing::Test
{
    TempWorkDir work;
    // Held by pointer so that a test can destroy the frame early with reset() and look at what its
    // destructor did.
    std::unique_ptr<TMainForm> frame;
    QStringList closed;

    void SetUp() override
    {
        // Must come before the frame is built, since the constructor takes its position from these
        // two. They are globals and would otherwise carry over what an earlier test left.
        SavedLeft = SavedTop = 20;
        frame = std::make_unique<TMainForm>();
        frame->show();
        // A fatal failure in SetUp() keeps the test body from running, so the tests can rely on an
        // exposed frame.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }

    // Opens a child the way the tests need it: registered with the frame first, then shown. Its
    // title goes to the fixture's list when it closes.
    TestChild* AddChild(const QString& title)
    {
        auto* child = new TestChild(title, &closed);
        frame->AddChildWindow(child);
        child->show();
        return child;
    }

    // Searches the whole object tree below the frame by object name, not by visible text. The
    // result is null when no action has that name, so a renamed action has to be renamed in the
    // tests too.
    QAction* Action(const char* name) const
    {
        return frame->findChild<QAction*>(QLatin1String(name));
    }
};

// Flattens a menu into one text row per entry, depth first. The path grows with each level, so the
// Digital entry inside IC's becomes "&Semiconductors > &IC's | &Digital | Digital series |  | 28 |
// on".
void Describe(const QMenu* menu, const QString& path, QStringList& lines)
{
    for (const QAction* action : menu->actions()) {
        // A separator has no text, hint or shortcut worth comparing, so its row is cut to the path
        // and a dash. Its place among the entries is still checked.
        if (action->isSeparator()) {
            lines << path + QStringLiteral(" | -");
            continue;
        }
        // The four-string arg() fills %1 to %4 in one pass, then the number goes to %5 and the
        // state to %6. An action without a helpContext property shows 0, the same as one set to 0.
        lines << QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6")
                     .arg(path, action->text(), action->statusTip(), action->shortcut().toString())
                     .arg(action->property("helpContext").toInt())
                     .arg(action->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
        // The submenu's own row is already written here, so a parent always stands directly before
        // its entries.
        if (action->menu())
            Describe(action->menu(), path + QStringLiteral(" > ") + action->text(), lines);
    }
}
} // namespace

// Compares the complete list at once, so an added, missing, moved or reworded entry fails as
// surely as a wrong shortcut or help number.
TEST_F(Frame, MenuBarIsExactlyTheTable)
{
    QStringList lines;
    for (const QAction* title : frame->menuBar()->actions()) {
        // Titles on the bar get a short row of two fields, text and hint. Each title must own a
        // menu, because Describe() walks it without a check.
        lines << QStringLiteral("%1 | %2").arg(title->text(), title->statusTip());
        Describe(title->menu(), title->text(), lines);
    }
    // Texts are matched character by character, double blanks included: an empty shortcut leaves
    // "|  |". Neighbouring literals without a comma form one row. The four Window commands are
    // "off" because no child is open yet.
    const QStringList expected = {
        "&File | ",
        "&File | &Shoping List | Components to buy. |  | 6 | on",
        "&File | &Options | Set Vexal options |  | 0 | on",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one row, split for its length
        "&File | Find in &All Categories... | Find a part, a value or a note in every category | "
        "Ctrl+Shift+F | 70 | on",
        "&File | Storage &Locations... | Where the parts are kept: every location and the parts "
        "in it |  | 80 | on",
        "&File | Print La&bels... | Print labels with QR codes for parts or a storage location |  "
        "| 81 | on",
        "&File | Check a &Parts List... | Check a board's parts list against the stock: what is "
        "there, short or missing |  | 85 | on",
        "&File | &Export to CSV... | Write the records of one category or of all of them to CSV "
        "files |  | 71 | on",
        "&File | &Import from CSV... | Add the records of a CSV file to a category |  | 72 | on",
        "&File | -",
        "&File | E&xit | Exit Vexal |  | 0 | on",
        "&Semiconductors | ",
        "&Semiconductors | &IC's | Integrated circuits |  | 0 | on",
        "&Semiconductors > &IC's | &Digital | Digital series |  | 28 | on",
        "&Semiconductors > &IC's | &Analog | Analog series |  | 29 | on",
        "&Semiconductors | &Transistors | Simple Transistors |  | 0 | on",
        "&Semiconductors > &Transistors | &Low Power | Low dissipation transistors |  | 31 | on",
        "&Semiconductors > &Transistors | &High Power | High dissipation transistors |  | 32 | on",
        "&Semiconductors | &Diodes | Diodes family |  | 0 | on",
        "&Semiconductors > &Diodes | &Rectifiers |  |  | 35 | on",
        "&Semiconductors > &Diodes | &Zener | Diodes used mainly for voltage regulation |  | 36 | "
        "on",
        "&Semiconductors > &Diodes | &Bridges | Bridges used in full wave rectification. |  | 37 | "
        "on",
        "&Semiconductors > &Diodes | &Ligh | Light Emitting Diodes |  | 38 | on",
        "&Semiconductors | &Controled Rectifiers | Half wave and full wave controled rectifiers "
        "(SCRs TRIACs and "
        "DIACs) |  | 39 | on",
        "&Resistors | ",
        "&Resistors | &Fixed | Fixed resistance resistors |  | 57 | on",
        "&Resistors | &Variable | Resistors with resistance variable by external causes (NTCs, PTC "
        "and VDRs) |  | 44 | on",
        "&Resistors | &Adjustable | Resistance adjustable by hand (TRIMPOTs and POTEMPs) |  | 45 | "
        "on",
        "&Capacitors | Fixed capacitance capacitors",
        "&Capacitors | &Fixed | Fixed capacitance capacitors |  | 60 | on",
        "&Capacitors | &Polarized | Fixed capacitance polarized capacitors  |  | 48 | on",
        "&Capacitors | &Adjustable | Capacitance adjustable by hand |  | 49 | on",
        "&Others | ",
        "&Others | &Tools | The tools that you have in our electronics workshop |  | 51 | on",
        "&Others | &Schematics | The list of schematics you have. |  | 54 | on",
        "&Others | &Others | Something that can't be inserted in none of the categories available. "
        "|  | 53 | on",
        "&Window | Common window operations",
        "&Window | &Cascade |  |  | 0 | off",
        "&Window | &Tile |  |  | 0 | off",
        "&Window | &Arrange |  |  | 0 | off",
        "&Window | &Minimize All |  |  | 0 | off",
        "&Help | ",
        "&Help | &Contents | Display the help contents | F1 | 0 | on",
        "&Help | &Search for Help On... | Search de help system for a specified topic |  | 0 | on",
        "&Help | &How to Use Help | Describe how to use the help system |  | 0 | on",
        "&Help | -",
        "&Help | &About Vexal... | Display version number and copyright notice |  | 0 | on",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(frame->windowTitle(), "Vexal");
    EXPECT_EQ(frame->property("helpContext").toInt(), 4);
    EXPECT_FALSE(frame->windowIcon().isNull());
}

TEST_F(Frame, IconIsTheDrawingAtEverySizeWithoutTheSvgEngine)
{
    // The sizes come from the bare pixels the build rendered (an SVG icon has none
    // to list), and each is the drawing rendered at that size.
    const QIcon icon = frame->windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    // Fatal on purpose: with an empty list the loop below would run zero times and the test would
    // pass without comparing a pixel.
    ASSERT_EQ(sizes.size(), 5);
    QSvgRenderer svg(ArtworkPath(QStringLiteral("mainicon")));
    for (const QSize& size : sizes) {
        SCOPED_TRACE(size.width());
        // Both images are brought to the same format, since QImage's comparison treats images of
        // different formats as unequal.
        QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, and the drawing need not cover them all, so the
        // background is cleared first.
        drawn.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is compared.
            QPainter painter(&drawn);
            svg.render(&painter);
        }
        EXPECT_EQ(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  drawn);
    }
}

TEST_F(Frame, StartsAtSavedPositionOrOnScreen)
{
    struct Case
    {
        int16_t left, top;
        QPoint expected;
    };
    // The two coordinates stand or fall together: with -5000, 30 the usable 30 is dropped as well
    // and the result is 20, 20. A zero, as in 64, 0, is a valid position and not a sign of
    // "nothing saved".
    const Case cases[] = {
        {20, 20, {20, 20}},
        {64, 0, {64, 0}},
        {-5000, 30, {20, 20}}, // the monitor it was on is gone
        {30, 30000, {20, 20}},
    };
    for (const Case& c : cases) {
        SavedLeft = c.left;
        SavedTop = c.top;
        // The position is read without showing the form, so it has to be set by the constructor.
        // The saved values are assigned anew in each pass before that.
        TMainForm another;
        EXPECT_EQ(another.pos(), c.expected) << c.left << "," << c.top;
    }
}

TEST_F(Frame, WindowCommandsFollowTheChildren)
{
    const char* commands[] = {"WindowCascadeItem", "WindowTileItem", "WindowArrangeItem",
                              "WindowMinimizeItem"};
    // Adds up the enabled flags, so 0 and 4 mean that all four commands agree, and any number
    // between shows that one was left behind.
    auto enabledCount = [&] {
        int count = 0;
        for (const char* name : commands)
            count += Action(name)->isEnabled();
        return count;
    };
    EXPECT_EQ(enabledCount(), 0);
    TestChild* first = AddChild("One");
    EXPECT_EQ(enabledCount(), 4);
    TestChild* second = AddChild("Two");
    TestChild* third = AddChild("Three");
    EXPECT_EQ(enabledCount(), 4);

    Action("WindowMinimizeItem")->trigger();
    for (const TestChild* child : {first, second, third})
        EXPECT_TRUE(child->isMinimized()) << child->windowTitle().toStdString();
    // Arranging lines the minimized windows up along the bottom from the left edge. QRect::right()
    // is the last pixel inside the rectangle, so the neighbour starts at right() + 1 with no gap.
    Action("WindowArrangeItem")->trigger();
    const QRect area = frame->MdiArea()->viewport()->rect();
    EXPECT_EQ(first->geometry().bottom(), area.bottom());
    EXPECT_EQ(first->x(), 0);
    EXPECT_EQ(second->x(), first->geometry().right() + 1);

    // Closing two of three must leave the commands on; only the last close switches them off.
    third->close();
    second->close();
    EXPECT_EQ(enabledCount(), 4);
    first->close();
    EXPECT_EQ(enabledCount(), 0);
    // The count above is taken before any deferred deletion has run, so the commands must follow
    // the close itself. Running the deletions now checks that the late destruction does not
    // disturb them and that the area ends up empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(enabledCount(), 0);
    EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
}

TEST_F(Frame, TileStacksWindowsOverTheFullWidth)
{
    TestChild* first = AddChild("One");
    TestChild* second = AddChild("Two");
    Action("WindowTileItem")->trigger();
    const QRect area = frame->MdiArea()->viewport()->rect();
    // With an area 301 pixels high the first window gets 301 / 2 = 150 rows, 0 to 149. The second
    // starts at 150 and must reach the last row, 300, so it takes the odd pixel.
    EXPECT_EQ(first->geometry(), QRect(0, 0, area.width(), area.height() / 2));
    EXPECT_EQ(second->geometry().top(), area.height() / 2);
    EXPECT_EQ(second->geometry().bottom(), area.bottom());
}

TEST_F(Frame, CascadeStepsWindowsAndPutsTheActiveOneOnTop)
{
    TestChild* first = AddChild("One");
    TestChild* second = AddChild("Two");
    TestChild* third = AddChild("Three");
    // Makes the oldest window the active one, so creation order and cascade order differ: Two,
    // Three, One.
    frame->MdiArea()->setActiveSubWindow(first);
    Action("WindowCascadeItem")->trigger();
    // The step is measured from the result instead of being fixed here. It must be positive, or
    // three windows piled on one spot would satisfy the checks below. With a step of 20 they stand
    // at 0, 20 and 40 in both directions.
    const int step = third->y() - second->y();
    EXPECT_GT(step, 0);
    EXPECT_EQ(second->pos(), QPoint(0, 0));
    EXPECT_EQ(third->pos(), QPoint(step, step));
    EXPECT_EQ(first->pos(), QPoint(2 * step, 2 * step));
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), first);
    // Stacking order runs from bottom to top, so the last entry is the topmost window.
    EXPECT_EQ(frame->MdiArea()->subWindowList(QMdiArea::StackingOrder).last(), first);
    EXPECT_EQ(first->size(), QSize(200, 120)) << "windows keep their size";
}

TEST_F(Frame, WindowMenuListsAndActivatesChildren)
{
    TestChild* first = AddChild("Digital IC's");
    AddChild("Analog IC's");
    // Minimized first, so that choosing its entry has to restore the window as well as activate
    // it.
    first->showMinimized();
    QMenu* window = frame->findChild<QMenu*>("Window1");
    // The window entries are brought up to date when the menu is about to open. Emitting the
    // signal does that without a popup on screen.
    emit window->aboutToShow();
    QStringList entries;
    for (const QAction* action : window->actions())
        if (!action->isSeparator())
            entries << action->text();
    EXPECT_EQ(entries, QStringList({"&Cascade", "&Tile", "&Arrange", "&Minimize All",
                                    "&1 Digital IC's", "&2 Analog IC's"}));
    frame->findChild<QAction*>("WindowListEntry1")->trigger();
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), first);
    EXPECT_FALSE(first->isMinimized());

    first->close();
    // The numbers are given afresh on each opening: with the first window gone, Analog moves from
    // 2 to 1.
    emit window->aboutToShow();
    EXPECT_EQ(window->actions().last()->text(), "&1 Analog IC's");
}

TEST_F(Frame, StatusLineShowsMenuHintsAndControlHints)
{
    auto* line = frame->findChild<QLabel*>("StatusBar");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->parentWidget()->objectName(), "Panel1");
    EXPECT_EQ(line->parentWidget()->height(), 20);

    // Highlighting entries of menus opened from the menu bar, with the pointer.
    QMenuBar* bar = frame->menuBar();
    // Activating a title on the bar opens its menu. The menu must be exposed before entries can be
    // pointed at by their geometry.
    bar->setActiveAction(frame->findChild<QMenu*>("File1")->menuAction());
    QMenu* file = frame->findChild<QMenu*>("File1");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    QTest::mouseMove(file, file->actionGeometry(Action("Exit1")).center());
    EXPECT_SOON(line->text() == QStringLiteral("Exit Vexal"));
    QTest::mouseMove(file, file->actionGeometry(Action("ShopingList1")).center());
    EXPECT_SOON(line->text() == QStringLiteral("Components to buy."));
    file->close();

    bar->setActiveAction(frame->findChild<QMenu*>("Semiconductors1")->menuAction());
    QMenu* semiconductors = frame->findChild<QMenu*>("Semiconductors1");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(semiconductors));
    semiconductors->setActiveAction(Action("Diodes1"));
    QMenu* diodes = frame->findChild<QMenu*>("Diodes1");
    EXPECT_SOON(line->text() == QStringLiteral("Diodes family"));
    semiconductors->setActiveAction(Action("Diodes1"));
    // The Right key opens the submenu of the active entry, which is why Diodes is made active
    // again just before it.
    QTest::keyClick(semiconductors, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(diodes));
    QTest::mouseMove(diodes, diodes->actionGeometry(Action("Zener1")).center());
    EXPECT_SOON(line->text() == QStringLiteral("Diodes used mainly for voltage regulation"));
    // Rectifiers has an empty hint. Moving to it from Zener shows that the line is cleared and
    // does not keep the previous entry's text.
    QTest::mouseMove(diodes, diodes->actionGeometry(Action("Rectifiers1")).center());
    EXPECT_SOON(line->text() == QString());
    // Closes the nested popups one by one until none is left, since an open popup would keep
    // taking mouse and keyboard input.
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();

    SetStatusText(QStringLiteral("Loading records. This may take a while..."));
    EXPECT_EQ(line->text(), "Loading records. This may take a while...");
    ClearStatusText();
    EXPECT_EQ(line->text(), "");
}

TEST(HintTracker, HintIsTheNearestAncestorsWithinItsWindow)
{
    QWidget window;
    window.setStatusTip(QStringLiteral("Window hint"));
    auto* panel = new QWidget(&window);
    // Of a text with a bar in it, only the part after the bar is the hint, so "Short|Panel hint"
    // gives "Panel hint".
    panel->setStatusTip(QStringLiteral("Short|Panel hint"));
    auto* inPanel = new QWidget(panel);
    auto* bare = new QWidget(&window);
    // Has the window as parent but is a window itself, so the search for a hint stops here.
    // Declared after its parent, it is destroyed first, and the parent never tries to delete this
    // stack object.
    QWidget dialog(&window, Qt::Dialog);
    auto* inDialog = new QWidget(&dialog);

    EXPECT_EQ(THintTracker::HintOf(inPanel), "Panel hint");
    EXPECT_EQ(THintTracker::HintOf(panel), "Panel hint");
    EXPECT_EQ(THintTracker::HintOf(bare), "Window hint");
    EXPECT_EQ(THintTracker::HintOf(inDialog), "") << "a dialog does not take its owner's hint";
    EXPECT_EQ(THintTracker::HintOf(nullptr), "");
}

// The application's style hands out its base style's icons, read when first
// used (the menu bar's extension icon is made with the frame but seldom shown).
TEST(Style, StandardIconsAreTheBaseStylesReadWhenUsed)
{
    // The cast gives null unless the application runs under a proxy style, and everything below
    // compares that proxy with the style it wraps.
    auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    QStyle* base = style->baseStyle();
    for (const QStyle::StandardPixmap pixmap :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_TitleBarCloseButton,
          QStyle::SP_ArrowBack}) {
        SCOPED_TRACE(int(pixmap));
        const QIcon ours = style->standardIcon(pixmap, nullptr, nullptr);
        const QIcon theirs = base->standardIcon(pixmap, nullptr, nullptr);
        // A copy made before the icon is read shares what is read.
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is tested
        const QIcon copy = ours;
        EXPECT_FALSE(ours.isNull());
        EXPECT_EQ(ours.availableSizes(), theirs.availableSizes());
        EXPECT_EQ(ours.actualSize(QSize(64, 64)), theirs.actualSize(QSize(64, 64)));
        // The pixels are taken from the copy, not from the icon that was queried above, to show
        // that both give the base style's picture.
        for (const int size : {16, 32})
            EXPECT_EQ(copy.pixmap(size).toImage(), theirs.pixmap(size).toImage()) << size;
    }
}

// The status line shows its texts in its own font, inside the panel: a hint
// far wider than the frame is cut at its end and never widens the frame.
TEST_F(Frame, StatusLineKeepsItsFontAndThePanelsSize)
{
    auto* line = frame->findChild<QLabel*>("StatusBar");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->font().family(), "Arial");
    EXPECT_EQ(line->font().pixelSize(), 11);
    // Sizes are recorded before the long hint is set, so any growth it causes shows as a
    // difference.
    const QSize frameSize = frame->size();
    const QSize frameMinimum = frame->minimumSizeHint();
    const QRect panelRect = line->parentWidget()->rect();

    // The text is 32 characters long, so 40 repeats make 1280 characters.
    SetApplicationHint(QStringLiteral("A hint far wider than any frame ").repeated(40));
    // Layout changes are posted as events. Without this pause the sizes would be compared before a
    // widened label could have pushed the frame.
    QTest::qWait(50);
    EXPECT_EQ(frame->size(), frameSize);
    EXPECT_EQ(frame->minimumSizeHint(), frameMinimum);
    EXPECT_EQ(line->parentWidget()->rect(), panelRect);
    EXPECT_TRUE(panelRect.contains(line->geometry()));
    // The label must be taller than its font, so the letters are not cut at top or bottom.
    EXPECT_GT(line->height(), line->fontMetrics().height());
    // The hint is set through a free function and not on this frame, so it is emptied again before
    // the test ends.
    SetApplicationHint(QString());
}

TEST_F(Frame, PointerOverControlsSetsTheirHints)
{
    auto* line = frame->findChild<QLabel*>("StatusBar");
    TestChild* child = AddChild("One");
    child->widget()->setStatusTip(QStringLiteral("Child hint"));
    QTest::mouseMove(child->widget(), child->widget()->rect().center());
    EXPECT_SOON(line->text() == QStringLiteral("Child hint"));
    // Aims near the top right corner of the area, away from the child. Leaving a widget with a
    // hint for a place without one must clear the line.
    QTest::mouseMove(frame->MdiArea()->viewport(),
                     QPoint(frame->MdiArea()->viewport()->width() - 5, 5));
    EXPECT_SOON(line->text() == QString());
}

TEST_F(Frame, NoToolTipWindowOpens)
{
    TestChild* child = AddChild("One");
    child->widget()->setToolTip(QStringLiteral("A tip"));
    const QPoint centre = child->widget()->rect().center();
    // Sends the event Qt would deliver after the pointer had rested on the widget, so the test
    // does not depend on the hover delay.
    QHelpEvent tip(QEvent::ToolTip, centre, child->widget()->mapToGlobal(centre));
    QApplication::sendEvent(child->widget(), &tip);
    QTest::qWait(50);
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(Frame, OptionsConfirmSetsPrintFontAndCancelKeepsIt)
{
    EXPECT_EQ(CurrentPrintFont().pixelSize(), 13);
    QFont chosen(QStringLiteral("Liberation Mono"));
    chosen.setPointSize(11);
    {
        // Has to exist before the action is triggered, because trigger() does not return until the
        // dialog is closed. The block ends the helper before the next dialog is answered.
        ModalAnswer confirm([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFontDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->setCurrentFont(chosen);
            dialog->accept();
        });
        Action("Options1")->trigger();
    }
    EXPECT_EQ(CurrentPrintFont().family(), chosen.family());
    EXPECT_EQ(CurrentPrintFont().pointSize(), 11);
    {
        ModalAnswer cancel([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFontDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->currentFont().family(), chosen.family())
                << "starts from the last confirmed font";
            // Picks a clearly different font before rejecting; with the same one, a cancel that
            // wrongly stored its choice would go unnoticed.
            dialog->setCurrentFont(QFont(QStringLiteral("Liberation Serif"), 20));
            dialog->reject();
        });
        Action("Options1")->trigger();
    }
    EXPECT_EQ(CurrentPrintFont().family(), chosen.family());
    EXPECT_EQ(CurrentPrintFont().pointSize(), 11);
    // The print font is not part of the frame and would outlive this test, so the chosen font is
    // replaced here.
    SetPrintFont(SystemFont());
}

TEST_F(Frame, ShutdownClosesChildrenLastToFirstAndStopsAtARefusal)
{
    AddChild("One");
    TestChild* second = AddChild("Two");
    AddChild("Three");
    // The refusing window is the middle one, so the test can tell what is closed before it from
    // what is never asked after it.
    second->refuse = true;

    EXPECT_FALSE(frame->close());
    // Three, the newest, closes first, then Two refuses. One is not in the log and two windows
    // remain, so the shutdown stopped there and left the frame visible.
    EXPECT_EQ(closed, QStringList({"Three"}));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->ChildWindows().size(), 2);

    second->refuse = false;
    EXPECT_TRUE(frame->close());
    // The log still holds Three from the first attempt. The second close() goes on with the
    // windows that are left.
    EXPECT_EQ(closed, QStringList({"Three", "Two", "One"}));
}

// The keyboard's window keys: Ctrl+Tab and Ctrl+Shift+Tab move between the
// category windows, Ctrl+F4 closes the active one, which saves its data file.
TEST_F(Frame, WindowKeysSwitchAndCloseCategoryWindows)
{
    // Key presses go to the focus widget, and there is none unless the frame is the active window.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    Action("Digital1")->trigger();
    Action("Analog1")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(frame->ChildWindows().size(), 2);
    QMdiSubWindow* digital = frame->ChildWindows().at(0);
    QMdiSubWindow* analog = frame->ChildWindows().at(1);
    QMdiArea* area = frame->MdiArea();
    ASSERT_EQ(area->activeSubWindow(), analog);
    // The keyboard is in the window just opened.
    EXPECT_TRUE(analog->isAncestorOf(QApplication::focusWidget()));

    // Looks up the focus widget at each press, because switching windows moves the focus and an
    // earlier widget may be gone after a close.
    auto press = [](QKeyCombination keys) {
        QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
    };
    press(Qt::CTRL | Qt::Key_Tab);
    EXPECT_EQ(area->activeSubWindow(), digital);
    // Qt reports Shift+Tab as Key_Backtab, so the backward step is sent with that key.
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab);
    EXPECT_EQ(area->activeSubWindow(), analog);
    // A second step back from the first window wraps round to the last, so with two windows each
    // press changes sides.
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab);
    EXPECT_EQ(area->activeSubWindow(), digital);

    // A record in the digital window, so that its close has something to save.
    auto* window = static_cast<TRecordWindow*>(digital);
    // The edit fields are filled first, since cmAdd makes the new record from them.
    window->List().EditType = "74HC00";
    window->List().EditAmount = 4;
    window->List().RunCursorCommand(cmAdd);
    window->ShowRecord();

    press(Qt::CTRL | Qt::Key_F4);
    EXPECT_EQ(frame->ChildWindows(), QList<QMdiSubWindow*>{analog});
    // Index 0 is the Digital window's flag; closing must clear it.
    EXPECT_FALSE(CategoryWindowOpen[0]);
    EXPECT_GT(QFileInfo(work.FilePath("Digital.dat")).size(), 0);
    // The remaining window has to become active by itself, or the next Ctrl+F4 would have no
    // target.
    EXPECT_EQ(area->activeSubWindow(), analog);
    press(Qt::CTRL | Qt::Key_F4);
    EXPECT_TRUE(frame->ChildWindows().isEmpty());
    press(Qt::CTRL | Qt::Key_F4); // nothing left to close
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(Frame, DestroyingWritesPositionAndReportsAFailedWrite)
{
    frame->move(64, 48);
    frame.reset();
    // Zeroed so that the 64 and 48 checked below can only come from the file and not from memory.
    SavedLeft = SavedTop = 0;
    ReadSettings();
    EXPECT_EQ(SavedLeft, 64);
    EXPECT_EQ(SavedTop, 48);

    ASSERT_TRUE(QFile::remove(SettingsFilePath()));
    // A directory under the settings file's name makes the write fail whatever the user's
    // permissions are.
    ASSERT_TRUE(QDir().mkpath(SettingsFilePath()));
    frame = std::make_unique<TMainForm>();
    // Set up before the reset, because the failure message is a modal box opened while the frame
    // is being destroyed, and it waits for an answer.
    ClickOnModal ok(QStringLiteral("OK"));
    frame.reset();
    EXPECT_EQ(ok.Seen().title, "Vexal");
    EXPECT_EQ(ok.Seen().text, QStringLiteral("Unable to write to %1.").arg(SettingsFilePath()));
}

TEST_F(Frame, EveryControlAndMenuHasAnAccessibleName)
{
    AddChild("One");
    // Names are collected instead of failing one by one, so a single run lists every control that
    // lacks one.
    QStringList unnamed;
    for (const QWidget* widget : frame->findChildren<QWidget*>()) {
        // Counts as a control what can take the focus, any menu, and the status line, which is a
        // plain label and would otherwise be passed over.
        const bool control = widget->focusPolicy() != Qt::NoFocus ||
                             qobject_cast<const QMenu*>(widget) ||
                             widget->objectName() == "StatusBar";
        if (control && widget->isVisibleTo(frame.get()) && widget->accessibleName().isEmpty() &&
            !qobject_cast<const QMdiSubWindow*>(widget))
            unnamed << QString::fromLatin1(widget->metaObject()->className()) + " " +
                           widget->objectName();
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(", ").toStdString();
    // The accessible name is the menu title without its ampersand, which only marks the shortcut
    // letter.
    EXPECT_EQ(frame->findChild<QMenu*>("Semiconductors1")->accessibleName(), "Semiconductors");
}
