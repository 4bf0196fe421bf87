// SPDX-License-Identifier: GPL-3.0-or-later

// The help: every context and topic ID reaches a real topic, a missing collection
// is reported, the help window stays usable while a modal dialog waits, search
// finds topics, and the artwork every category names exists.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpSearchEngine>
#include <QHelpSearchResult>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "TempWorkDir.h"
#include "dialogs/AddItemDlg.h"
#include "dialogs/Listing.h"
#include "dialogs/MergeQuestion.h"
#include "help/Help.h"
#include "help/HelpWindow.h"
#include "shell/MainForm.h"
#include "store/Categories.h"
#include "store/Messages.h"
#include "store/PosixFile.h"
#include "store/RecordList.h"
#include "tools/ColorWizard.h"
#include "widgets/Accessible.h"
#include "widgets/Icons.h"
#include "widgets/MessageDialog.h"
#include "windows/Find.h"
#include "windows/RecordWindow.h"

namespace {
// Clicks `widget` through the window system, as a user does: a window that a
// modal dialog blocks drops such a click (a click sent to the widget would not).
void UserClick(QWidget* widget, QPoint at = {})
{
    QWidget* top = widget->window();
    if (at.isNull())
        at = widget->rect().center();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, at));
}

const QString BuiltCollection = QStringLiteral(VEXAL_BINARY_DIR "/help/vexal.qhc");

std::string TopicFile()
{
    return HelpWindow::Instance().CurrentTopic().fileName().toStdString();
}

class HelpTest : public ::testing::Test
{
protected:
    void SetUp() override { HelpWindow::UseCollection(BuiltCollection); }
    void TearDown() override { HelpWindow::UseCollection(QString()); }
};

TEST_F(HelpTest, EveryContextAndTopicIdShowsItsTopic)
{
    struct Case
    {
        int context; // 0: use the topic ID
        QString topicId;
        QString file;
    };
    std::vector<Case> cases{
        {4, {}, "mainwindow.html"},
        {5, {}, "recordwindow.html"},
        {6, {}, "shopping.html"},
        {28, {}, "cat-digital.html"},
        {29, {}, "cat-analog.html"},
        {31, {}, "cat-lptrans.html"},
        {32, {}, "cat-hptrans.html"},
        {35, {}, "cat-rdiodes.html"},
        {36, {}, "cat-zener.html"},
        {37, {}, "cat-rbridges.html"},
        {38, {}, "cat-optic.html"},
        {39, {}, "cat-scrs.html"},
        {44, {}, "cat-resvar.html"},
        {45, {}, "cat-resadj.html"},
        {48, {}, "cat-polcap.html"},
        {49, {}, "cat-capadj.html"},
        {51, {}, "cat-tools.html"},
        {53, {}, "cat-others.html"},
        {54, {}, "cat-schema.html"},
        {57, {}, "cat-resfix.html"},
        {60, {}, "cat-fixcap.html"},
        {0, "Vexal___Contents", "index.html"},
        {0, "idResWiz", "wizard.html"},
        {0, "idHowToUseHelp", "usinghelp.html"},
        {71, {}, "csv.html"},
        {72, {}, "csv.html"},
        {0, "idAddItem", "adding.html"},
    };
    cases.push_back({70, {}, "findall.html"});
    for (int code = 1; code <= 15; ++code)
        cases.push_back(
            {1000 + code, {}, QStringLiteral("msg-%1.html").arg(code, 2, 10, QLatin1Char('0'))});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.context ? std::to_string(c.context) : c.topicId.toStdString());
        if (c.context)
            ShowHelpContext(c.context);
        else
            ShowHelpTopic(c.topicId);
        HelpWindow& help = HelpWindow::Instance();
        EXPECT_TRUE(help.isVisible());
        EXPECT_EQ(TopicFile(), c.file.toStdString());
        // The page itself is in the collection and was shown, not just named.
        EXPECT_FALSE(help.Browser()->documentTitle().isEmpty());
        EXPECT_GT(help.Browser()->toPlainText().size(), 200);
    }
}

TEST_F(HelpTest, HelpMenuCommandsShowTheirTopics)
{
    ShowHelpContents();
    EXPECT_EQ(TopicFile(), "index.html");
    ShowHelpOnHelp();
    EXPECT_EQ(TopicFile(), "usinghelp.html");
    SearchHelp();
    EXPECT_EQ(TopicFile(), "index.html");
    EXPECT_EQ(HelpWindow::Instance().findChild<QTabWidget*>("HelpTabs")->currentIndex(), 2);
}

TEST_F(HelpTest, AContextWithoutTopicShowsTheContentsWithANotice)
{
    EXPECT_FALSE(HelpWindow::Instance().ShowTopic(HelpWindow::ContextIdentifier(77)));
    EXPECT_EQ(TopicFile(), "index.html");
    EXPECT_TRUE(HelpWindow::Instance().findChild<QLabel*>("HelpNotice")->isVisible());
    ShowHelpContext(4);
    EXPECT_FALSE(HelpWindow::Instance().findChild<QLabel*>("HelpNotice")->isVisible());
}

TEST_F(HelpTest, EveryLinkOfEveryTopicLeadsToATopic)
{
    QHelpEngine engine(BuiltCollection);
    engine.setReadOnly(true);
    ASSERT_TRUE(engine.setupData());
    const QString docs = QFileInfo(BuiltCollection).dir().filePath("vexal.qch");
    const QList<QUrl> pages = engine.files(QHelpEngineCore::namespaceName(docs), QString(), "html");
    ASSERT_GT(pages.size(), 40);
    static const QRegularExpression link(R"((?:href|src)="([^"#:]+))");
    for (const QUrl& page : pages) {
        const QString text = QString::fromUtf8(engine.fileData(page));
        ASSERT_FALSE(text.isEmpty()) << page.toString().toStdString();
        for (const QRegularExpressionMatch& m : link.globalMatch(text))
            EXPECT_FALSE(engine.fileData(page.resolved(QUrl(m.captured(1)))).isEmpty())
                << page.toString().toStdString() << " -> " << m.captured(1).toStdString();
    }
}

TEST_F(HelpTest, FullTextSearchFindsTopics)
{
    HelpWindow& help = HelpWindow::Instance();
    ASSERT_TRUE(help.IsReady());
    QHelpSearchEngine* search = help.findChild<QHelpEngine*>()->searchEngine();
    QSignalSpy finished(search, &QHelpSearchEngine::searchingFinished);
    // The index is built in the background after the window opens: ask until
    // it answers.
    QDeadlineTimer deadline(30000);
    int found = 0;
    while (found == 0 && !deadline.hasExpired()) {
        finished.clear();
        search->search(QStringLiteral("tolerance"));
        if (finished.isEmpty())
            finished.wait(5000);
        found = finished.isEmpty() ? 0 : finished.last().first().toInt();
        if (found == 0)
            QTest::qWait(200);
    }
    ASSERT_GT(found, 0);
    bool wizardFound = false;
    for (const QHelpSearchResult& result : search->searchResults(0, found))
        wizardFound = wizardFound || result.url().fileName() == "wizard.html";
    EXPECT_TRUE(wizardFound);
}

TEST(HelpMissing, AMissingCollectionIsReportedAndNothingElseHappens)
{
    QTemporaryDir empty;
    HelpWindow::UseCollection(empty.filePath("vexal.qhc"));
    ClickOnModal ok(QStringLiteral("OK"));
    ShowHelpContext(1005);
    const MessageSeen seen = ok.Seen();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "Vexal Help");
    EXPECT_EQ(seen.text, "The help of Vexal cannot be shown.");
    EXPECT_FALSE(HelpWindow::Instance().isVisible());
    EXPECT_FALSE(HelpWindow::Instance().IsReady());
    EXPECT_TRUE(HelpWindow::Instance().Problem().contains(empty.filePath("vexal.qhc")));
    HelpWindow::UseCollection(QString());
}

// Without its viewer module (not there, or not a library) the help says why,
// as it does without a collection, and the program goes on.
TEST(HelpMissing, AMissingOrBrokenViewerIsReportedAndNothingElseHappens)
{
    struct Case
    {
        const char* name;
        QByteArray viewerBytes; // empty: no file
        const char* problem;
    };
    const Case cases[] = {
        {"missing", {}, "The help viewer libvexal-help.so was not found"},
        {"not a library", "not a library", "The help viewer could not be loaded: "},
    };
    HelpWindow::UseCollection(BuiltCollection);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString viewer = folder.filePath(QStringLiteral("libvexal-help.so"));
        if (!c.viewerBytes.isEmpty()) {
            QFile file(viewer);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.viewerBytes);
        }
        HelpWindow::UseViewerFolder(folder.path());
        ClickOnModal ok(QStringLiteral("OK"));
        ShowHelpContext(1005);
        const MessageSeen seen = ok.Seen();
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.text, "The help of Vexal cannot be shown.");
        HelpWindow& help = HelpWindow::Instance();
        EXPECT_FALSE(help.isVisible());
        EXPECT_FALSE(help.IsReady());
        const QString problem = help.Problem();
        EXPECT_TRUE(problem.startsWith(QLatin1String(c.problem))) << problem.toStdString();
        EXPECT_TRUE(problem.contains(viewer)) << problem.toStdString();
    }
    HelpWindow::UseViewerFolder(QStringLiteral(VEXAL_BINARY_DIR));
    EXPECT_TRUE(HelpWindow::Instance().IsReady());
    HelpWindow::UseCollection(QString());
}

// The message dialog's Help shows the message's topic; the help window is then
// used with the mouse (which a window blocked by the modal dialog would not
// receive) while the dialog stays open behind it.
TEST_F(HelpTest, MessageHelpCanBeReadAndScrolledWhileTheMessageWaits)
{
    TempWorkDir work;
    bool checked = false;
    ModalAnswer answer([&](QWidget* dialog) {
        UserClick(dialog->findChild<QPushButton*>("HelpBtn"));
        HelpWindow& help = HelpWindow::Instance();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
        EXPECT_EQ(TopicFile(), "msg-05.html");

        // Move on to another topic, then come back with a click on Back.
        const QUrl notation = help.TopicFor("Vexal___Contents").resolved(QUrl("notation.html"));
        help.Browser()->setSource(notation);
        ASSERT_EQ(TopicFile(), "notation.html");
        auto* back = help.findChild<QToolButton*>("HelpBack");
        ASSERT_TRUE(back->isEnabled());
        UserClick(back);
        EXPECT_EQ(TopicFile(), "msg-05.html");

        // A long topic scrolls when its scroll bar is clicked below the handle.
        help.Browser()->setSource(notation);
        help.resize(600, 300);
        QScrollBar* bar = help.Browser()->verticalScrollBar();
        EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->maximum() > 0; }));
        const int before = bar->value();
        UserClick(bar, QPoint(bar->width() / 2, bar->height() - 20));
        EXPECT_GT(bar->value(), before);

        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), dialog);
        checked = true;
        ClickButton(dialog, "OK");
    });
    ShowErrorMessage(TMessage::ValueNotAccepted);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(HelpWindow::Instance().isVisible()); // it outlives the dialog
    HelpWindow::Instance().close();
}

TEST_F(HelpTest, F1InAMenuShowsTheHighlightedEntrysTopic)
{
    TempWorkDir work;
    TMainForm frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    struct Case
    {
        const char* action;
        std::string file;
    };
    for (const Case& c : {Case{"Zener1", "cat-zener.html"}, Case{"Fixed2", "cat-fixcap.html"},
                          Case{"Ligh1", "cat-optic.html"}}) {
        SCOPED_TRACE(c.action);
        auto* entry = frame.findChild<QAction*>(c.action);
        ASSERT_NE(entry, nullptr);
        QMenu* menu = nullptr;
        for (QMenu* candidate : frame.findChildren<QMenu*>())
            if (candidate->actions().contains(entry))
                menu = candidate;
        ASSERT_NE(menu, nullptr);
        menu->popup(frame.mapToGlobal(QPoint(40, 40)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        menu->setActiveAction(entry);
        QTest::keyClick(menu, Qt::Key_F1);
        EXPECT_FALSE(menu->isVisible());
        EXPECT_EQ(TopicFile(), c.file);
    }
}

// F1 in the frame goes to the focused control's help context, or that of its
// nearest enclosing control with one (kind 1's button bar); without one it is
// the Contents command's shortcut.
TEST_F(HelpTest, F1ShowsTheFocusedControlsContextOrTheContents)
{
    TempWorkDir work;
    TMainForm frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    struct Case
    {
        const char* command; // "" for the bare frame
        const char* focus;   // an enabled control of the empty window
        std::string file;
    };
    for (const Case& c :
         {Case{"", "", "index.html"}, Case{"Digital1", "SpeedButton3", "recordwindow.html"},
          Case{"Digital1", "SpinEdit1", "index.html"}, Case{"Fixed1", "SpeedButton3", "index.html"},
          Case{"Fixed1", "SpinEdit1", "index.html"}}) {
        SCOPED_TRACE(std::string(c.command) + " " + c.focus);
        ShowHelpTopic("idResWiz"); // a page that none of the cases shows
        ASSERT_EQ(TopicFile(), "wizard.html");
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        QWidget* target = &frame;
        if (*c.command) {
            frame.findChild<QAction*>(c.command)->trigger();
            ASSERT_EQ(frame.ChildWindows().size(), 1);
            QMdiSubWindow* child = frame.ChildWindows().first();
            target = child->findChild<QWidget*>(c.focus);
            ASSERT_NE(target, nullptr);
        }
        QApplication::processEvents(); // the new window takes the focus first
        target->setFocus();
        ASSERT_TRUE(target->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        EXPECT_EQ(TopicFile(), c.file);
        frame.MdiArea()->closeAllSubWindows();
    }
}

// The contents tree marks the page shown, whichever way it was reached; one click
// on an entry shows its page; the caption names the page once.
TEST_F(HelpTest, ContentsFollowThePageAndOneClickOpensAnEntry)
{
    ShowHelpContents();
    HelpWindow& help = HelpWindow::Instance();
    auto* contents = help.findChild<QHelpContentWidget*>("HelpContents");
    ASSERT_NE(contents, nullptr);
    QHelpContentModel* model = help.findChild<QHelpEngine*>()->contentModel();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !model->isCreatingContents() && model->rowCount() > 0; }));
    contents->expandAll();
    auto marked = [&] {
        const QHelpContentItem* item = model->contentItemAt(contents->currentIndex());
        return item ? item->url().fileName().toStdString() : std::string("(none)");
    };

    ShowHelpTopic("idResWiz");
    EXPECT_EQ(marked(), "wizard.html");
    EXPECT_EQ(help.windowTitle().toStdString(),
              "Vexal Help - " + help.Browser()->documentTitle().toStdString());
    ShowHelpContents();
    EXPECT_EQ(marked(), "index.html");
    EXPECT_EQ(contents->currentIndex(), model->index(0, 0));
    EXPECT_EQ(help.windowTitle(), "Vexal Help");
    ShowHelpContext(1005);
    EXPECT_EQ(marked(), "msg-05.html");

    // One click on "Finding a record".
    QModelIndex find;
    for (int row = 0; row < model->rowCount(model->index(0, 0)); ++row) {
        const QModelIndex at = model->index(row, 0, model->index(0, 0));
        if (model->contentItemAt(at)->url().fileName() == "find.html")
            find = at;
    }
    ASSERT_TRUE(find.isValid());
    contents->scrollTo(find);
    QTest::mouseClick(contents->viewport(), Qt::LeftButton, {},
                      contents->visualRect(find).center());
    EXPECT_EQ(TopicFile(), "find.html");
    EXPECT_EQ(marked(), "find.html");
    help.close();
}

// Screen readers and UI automation can tell every control of the help window,
// on every tab, apart: the search field and the clear buttons of the fields too.
TEST_F(HelpTest, EveryHelpWindowControlHasAnAccessibleName)
{
    SearchHelp();
    HelpWindow& help = HelpWindow::Instance();
    help.findChild<QLineEdit*>("HelpIndexFilter")->setText("wizard"); // shows its clear button
    QStringList unnamed;
    for (const QWidget* widget : help.findChildren<QWidget*>()) {
        const bool control =
            widget->focusPolicy() != Qt::NoFocus || qobject_cast<const QAbstractButton*>(widget);
        if (control && widget->accessibleName().isEmpty())
            unnamed << QString::fromLatin1(widget->metaObject()->className()) + " " +
                           widget->objectName();
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(", ").toStdString();
    EXPECT_EQ(help.findChild<QTabWidget*>("HelpTabs")->accessibleName(), "Help navigation");
    help.findChild<QLineEdit*>("HelpIndexFilter")->clear();
    help.close();
}

// Help asked for from a modal dialog is never smaller than its normal size, lies
// wholly on the screen and leaves the dialog's buttons free: beside, below or
// above the dialog where that has room, else with the dialog moved until both
// are whole on the screen, else over the part of the dialog away from its
// buttons, else with the dialog moved until its buttons are clear. A
// help window the user moved off the dialog stays there. Tried on every screen
// (ctest adds a 1024 x 768 one beside the 800 x 800 offscreen screen).
TEST_F(HelpTest, HelpFromADialogLeavesTheDialogFree)
{
    HelpWindow& help = HelpWindow::Instance();
    struct Case
    {
        const char* name;
        QPoint at; // of the dialog, from the screen's available top left
        QSize size;
        Qt::Orientation buttons; // a row along the bottom or a column at the right
        bool clearOfDialog;      // the help window covers none of the dialog
    };
    ASSERT_FALSE(QGuiApplication::screens().isEmpty());
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        SCOPED_TRACE(
            QStringLiteral("screen %1x%2").arg(area.width()).arg(area.height()).toStdString());
        const QSize add(400, 300); // about the size of an Add Item dialog
        const QPoint centred((area.width() - add.width()) / 2, (area.height() - add.height()) / 2);
        const Case cases[] = {
            {"narrow dialog on the left", {2, 2}, {140, 150}, Qt::Vertical, true},
            {"wide dialog at the top", {20, 20}, {area.width() - 40, 160}, Qt::Horizontal, true},
            {"centred dialog, buttons at its bottom", centred, add, Qt::Horizontal, false},
            {"dialog at the bottom",
             {centred.x(), area.height() - add.height() - 10},
             add,
             Qt::Horizontal,
             false},
            {"centred dialog, buttons at its right", centred, add, Qt::Vertical, false},
            // Help above or below it when it moves: the question stays readable.
            {"small centred question",
             {(area.width() - 300) / 2, (area.height() - 170) / 2},
             {300, 170},
             Qt::Horizontal,
             true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            help.hide();
            help.setGeometry(area.center().x() - 300, area.top() + 40, 600, 400); // too small
            QDialog dialog;
            dialog.setWindowTitle("Asking");
            auto* layout = c.buttons == Qt::Horizontal ? static_cast<QBoxLayout*>(new QVBoxLayout)
                                                       : new QHBoxLayout;
            dialog.setLayout(layout);
            layout->addWidget(new QLabel("?"), 1);
            auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                                 QDialogButtonBox::Help,
                                             c.buttons);
            layout->addWidget(box);
            dialog.setGeometry(QRect(area.topLeft() + c.at, c.size));
            QRect helpFrame;
            QRect dialogFrame;
            QList<QRect> buttons;
            ModalAnswer answer([&](QWidget* modal) {
                ASSERT_EQ(modal->screen(), screen);
                ShowHelpTopic("idResWiz");
                QApplication::processEvents();
                helpFrame = help.frameGeometry();
                dialogFrame = modal->frameGeometry();
                for (const QPushButton* button : modal->findChildren<QPushButton*>())
                    buttons << QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
                // Moved by the user off the dialog, the window stays there next time.
                for (const QPoint nudge :
                     {QPoint(0, 10), QPoint(0, -10), QPoint(10, 0), QPoint(-10, 0)}) {
                    const QRect moved = helpFrame.translated(nudge);
                    if (!area.contains(moved) || moved.intersects(dialogFrame))
                        continue;
                    help.move(moved.topLeft());
                    ShowHelpContext(5);
                    EXPECT_EQ(help.frameGeometry(), moved);
                    break;
                }
                static_cast<QDialog*>(modal)->reject();
            });
            dialog.exec();
            ASSERT_TRUE(answer.Answered());
            const auto shown = [](const QRect& r) {
                return QStringLiteral("%1,%2 %3x%4")
                    .arg(r.x())
                    .arg(r.y())
                    .arg(r.width())
                    .arg(r.height())
                    .toStdString();
            };
            SCOPED_TRACE("help " + shown(helpFrame) + ", dialog " + shown(dialogFrame));
            // The normal size, 860 x 580, where the screen holds it.
            const QSize margins = helpFrame.size() - help.size();
            EXPECT_GE(helpFrame.width(), std::min(860 + margins.width(), area.width()));
            EXPECT_GE(helpFrame.height(), std::min(580 + margins.height(), area.height()));
            EXPECT_TRUE(area.contains(helpFrame));
            EXPECT_TRUE(area.contains(dialogFrame));
            ASSERT_EQ(buttons.size(), 3);
            for (const QRect& button : buttons)
                EXPECT_FALSE(button.intersects(helpFrame)) << "button " << shown(button);
            if (c.clearOfDialog) {
                EXPECT_FALSE(helpFrame.intersects(dialogFrame));
            }
        }
    }
    help.close();
}

TEST(Artwork, EveryNamedIconAndPictureIsAValidDrawing)
{
    QStringList names{"mainicon",       "resistorbands", "glyph-first", "glyph-previous",
                      "glyph-add",      "glyph-delete",  "glyph-next",  "glyph-last",
                      "glyph-find",     "glyph-list",    "glyph-open",  "glyph-wizard",
                      "glyph-capwizard"};
    for (const TCategory& category : Categories)
        names << QString::fromUtf8(category.Icon.data(), qsizetype(category.Icon.size()));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = ArtworkPath(name);
        ASSERT_FALSE(path.isEmpty());
        QSvgRenderer svg(path);
        EXPECT_TRUE(svg.isValid());
        EXPECT_FALSE(IconByName(name).pixmap(16, 16).isNull());
    }
    // The product picture is rendered at build time, at one and two times its size.
    EXPECT_EQ(QPixmap(ArtworkPath("product")).size(), QSize(205, 113));
    EXPECT_EQ(QPixmap(ArtworkPath("product@2x")).size(), QSize(410, 226));
    EXPECT_EQ(QSvgRenderer(ArtworkPath("resistorbands")).defaultSize(), QSize(393, 89));
}

// Keeps a picture of the help window for the README and the build's artifacts.
TEST_F(HelpTest, ScreenshotOfTheHelpWindow)
{
    ShowHelpTopic("idResWiz");
    HelpWindow& help = HelpWindow::Instance();
    help.resize(900, 600);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    QTest::qWait(100);
    QDir().mkpath(VEXAL_BINARY_DIR "/artifacts");
    const QImage shot = help.grab().toImage();
    EXPECT_EQ(shot.size(), help.size());
    EXPECT_TRUE(shot.save(VEXAL_BINARY_DIR "/artifacts/help.png"));
}
// Keeps a picture of the frame with category windows, their icons and button
// glyphs, for the build's artifacts.
TEST(Artwork, ScreenshotOfTheFrameWithCategoryWindows)
{
    TempWorkDir work;
    TMainForm frame;
    frame.resize(900, 620);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    for (const char* command : {"Digital1", "Fixed1", "Zener1", "Fixed2", "Schematics1"}) {
        QAction* action = frame.findChild<QAction*>(command);
        ASSERT_NE(action, nullptr) << command;
        action->trigger();
    }
    ASSERT_EQ(frame.ChildWindows().size(), 5);
    frame.WindowCascadeItemClick();
    QTest::qWait(100);
    const QImage shot = frame.grab().toImage();
    QDir().mkpath(VEXAL_BINARY_DIR "/artifacts");
    EXPECT_TRUE(shot.save(VEXAL_BINARY_DIR "/artifacts/frame.png"));
    for (QMdiSubWindow* child : frame.ChildWindows())
        EXPECT_FALSE(child->windowIcon().isNull()) << child->windowTitle().toStdString();
    frame.MdiArea()->closeAllSubWindows();
}
} // namespace

// F1 anywhere in a dialog shows that dialog's topic, whichever control has the
// keyboard.
TEST_F(HelpTest, F1InEveryDialogShowsItsTopic)
{
    TempWorkDir work;
    TMainForm frame; // installs F1
    frame.show();
    TTipo1AddDlg add;
    TColorWizard wizard;
    TListing listing;
    TMessageDialog message(TMessage::NoAssociatedProgram);
    struct Case
    {
        QDialog* dialog;
        std::string file;
    };
    for (const Case& c : {Case{&add, "adding.html"}, Case{&wizard, "wizard.html"},
                          Case{&listing, "listing.html"}, Case{&message, "msg-15.html"}}) {
        SCOPED_TRACE(c.dialog->objectName().toStdString());
        ShowHelpTopic("context-4");
        ASSERT_EQ(TopicFile(), "mainwindow.html");
        ModalAnswer answer([&](QWidget* modal) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus || focus->window() != modal)
                focus = modal->nextInFocusChain();
            QTest::keyClick(focus, Qt::Key_F1);
            EXPECT_EQ(TopicFile(), c.file);
            static_cast<QDialog*>(modal)->reject();
        });
        c.dialog->exec();
        EXPECT_TRUE(answer.Answered());
    }

    // Options (Qt's font dialog): F1 opens its topic, and a screen reader can name
    // every control that takes the keyboard.
    {
        ShowHelpTopic("context-4");
        QStringList unnamed;
        ModalAnswer answer([&](QWidget* modal) {
            for (QWidget* w : modal->findChildren<QWidget*>())
                if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus) &&
                    AccessibleCaption(w->accessibleName()).isEmpty() &&
                    !qobject_cast<QAbstractButton*>(w))
                    unnamed << QString::fromLatin1(w->metaObject()->className());
            QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_F1);
            EXPECT_EQ(TopicFile(), "options.html");
            static_cast<QDialog*>(modal)->reject();
        });
        frame.findChild<QAction*>("Options1")->trigger();
        EXPECT_TRUE(answer.Answered());
        EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1Char(' ')).toStdString();
    }

    // The find box and its warning.
    frame.findChild<QAction*>("Digital1")->trigger();
    auto* window = qobject_cast<TRecordWindow*>(frame.ChildWindows().first());
    ASSERT_NE(window, nullptr);
    window->List().EditType = "BC547";
    window->List().RunCursorCommand(cmAdd);
    window->ShowRecord();
    for (const char* typed : {"", "XYZ"}) {
        SCOPED_TRACE(typed);
        std::vector<std::string> seen;
        auto pressF1 = [&](QWidget* modal) {
            ShowHelpTopic("context-4");
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : modal,
                            Qt::Key_F1);
            const QUrl topic = HelpWindow::Instance().CurrentTopic();
            seen.push_back(modal->objectName().toStdString() + " " + TopicFile() + "#" +
                           topic.fragment().toStdString());
        };
        ModalAnswer box([&](QWidget* modal) {
            pressF1(modal);
            if (!*typed) {
                static_cast<QDialog*>(modal)->reject();
                return;
            }
            modal->findChild<QLineEdit*>()->setText(typed);
            static_cast<QDialog*>(modal)->accept();
        });
        std::unique_ptr<ModalAnswer> warning;
        if (*typed)
            warning = std::make_unique<ModalAnswer>(
                [&](QWidget* modal) {
                    pressF1(modal);
                    EXPECT_TRUE(ClickButton(modal, "No"));
                },
                5000, nullptr);
        FindRecord(*window);
        std::vector<std::string> expected{"FindBox find.html#"};
        if (*typed)
            expected.push_back("FindWarning find.html#notfound");
        EXPECT_EQ(seen, expected);
    }
    frame.MdiArea()->closeAllSubWindows();
    HelpWindow::Instance().close();
}

// F1 in the message boxes that a save or an add may show opens their topics:
// the backup kept of a file changed on disk or of a damaged one, and the
// question before an add overwrites a record's notes.
TEST_F(HelpTest, F1InTheBackupMergeAndFailedSaveBoxesShowsTheirTopics)
{
    TempWorkDir work;
    TMainForm frame; // installs F1
    frame.show();
    const QString file = work.FilePath("Digital.dat");
    auto open = [&] {
        frame.findChild<QAction*>("Digital1")->trigger();
        return qobject_cast<TRecordWindow*>(frame.ChildWindows().last());
    };
    // Presses F1 in the next message box, notes the topic and closes the box.
    std::string seen;
    auto pressF1 = [&](QWidget* modal) {
        ShowHelpTopic("context-4");
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : modal,
                        Qt::Key_F1);
        const QUrl topic = HelpWindow::Instance().CurrentTopic();
        seen = modal->objectName().toStdString() + " " + topic.fileName().toStdString() + "#" +
               topic.fragment().toStdString();
        static_cast<QDialog*>(modal)->reject();
    };

    TRecordWindow* window = open();
    ASSERT_NE(window, nullptr);
    for (const char* type : {"BC547", "BC557"}) {
        window->List().EditType = type;
        window->List().EditNotes = "NPN";
        window->List().RunCursorCommand(cmAdd);
    }
    window->List().EditType = "BC547";
    window->List().EditNotes = "PNP";
    {
        ModalAnswer answer(pressF1);
        EXPECT_EQ(AskBeforeMerge(window, window->List(), 0), TMergeAnswer::Cancel);
        EXPECT_TRUE(answer.Answered());
        EXPECT_EQ(seen, "MergeWarning adding.html#merge");
    }
    ASSERT_TRUE(window->close());
    QApplication::processEvents();
    ASSERT_TRUE(QFileInfo(file).size() > 0);

    // Another program writes to the file while its window is open.
    window = open();
    {
        QFile other(file);
        ASSERT_TRUE(other.open(QIODevice::Append));
        other.write("more");
    }
    {
        ModalAnswer answer(pressF1);
        ASSERT_TRUE(window->close());
        EXPECT_TRUE(answer.Answered());
        EXPECT_EQ(seen, "BackupKept gettingstarted.html#changed");
    }
    QApplication::processEvents();

    // A file cut short: DataFileCorrupted when it opens, the backup when it closes.
    ASSERT_TRUE(QFile::resize(file, QFileInfo(file).size() - 3));
    {
        ModalAnswer damaged([](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); });
        window = open();
        EXPECT_TRUE(damaged.Answered());
    }
    {
        ModalAnswer answer(pressF1);
        ASSERT_TRUE(window->close());
        EXPECT_TRUE(answer.Answered());
        EXPECT_EQ(seen, "BackupKept gettingstarted.html#damaged");
    }

    // A close that cannot save: the box explains its ways out.
    window = open();
    {
        ScopedFileFault readOnly(FailNth(FileOp::Open, 1, EROFS));
        ModalAnswer answer(pressF1);
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(answer.Answered());
        EXPECT_EQ(seen, "CloseSaveFailed gettingstarted.html#savefailed");
    }
    ASSERT_TRUE(window->close());
    HelpWindow::Instance().close();
}
