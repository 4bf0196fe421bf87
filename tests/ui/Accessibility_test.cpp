// SPDX-License-Identifier: GPL-3.0-or-later

// What a screen reader is told, read through Qt's accessibility interfaces: the
// browser window's position and status with their values, every top-level
// window by its role and caption, combo boxes by their labels.

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

#include "BrowseFixture.h"
#include "ModalHelper.h"
#include "dialogs/AddItemDlg.h"
#include "dialogs/Listing.h"
#include "help/Help.h"
#include "help/HelpWindow.h"
#include "shell/MainForm.h"
#include "tests/CategoryIndexes.h"
#include "tools/ColorWizard.h"
#include "widgets/MessageDialog.h"

namespace {

// Reads widgets the way a screen reader does, by asking Qt for an object's accessibility interface
// and taking its name, value or role. Read and RoleOf return a plain substitute when there is no
// interface, so that a missing one shows up as a failed comparison and not as a crash. The first
// two tests look at single controls, mostly in browser windows opened by the fixture; the last one
// builds the main frame, the help window and the dialogs itself.
QString Read(QObject* object, QAccessible::Text text = QAccessible::Name)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(text) : QStringLiteral("(no interface)");
}

QAccessible::Role RoleOf(QObject* object)
{
    // Qt keeps the interface in its own cache, so it is not deleted here.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->role() : QAccessible::NoRole;
}
} // namespace

TEST_F(BrowseTest, PositionAndStatusAreReadWithTheirValues)
{
    // The records are written before the window opens, so that it starts at 1:3.
    WriteRecords(DigitalICs, 3, [](TRecordList& l, int i) {
        l.EditType = "74HC0" + std::to_string(i);
        l.EditAmount = 1;
    });
    TRecordWindow* w = Open(DigitalICs);
    auto* position = Find<QLabel>(w, "Panel3");
    auto* status = Find<QLabel>(w, "Panel4");
    // The name joins the caption and the current text, while the Value query further down gives
    // the text alone.
    EXPECT_EQ(Read(position), "Position 1:3");
    Click(w, "SpeedButton5");
    EXPECT_EQ(Read(position), "Position 2:3");
    EXPECT_EQ(Read(position, QAccessible::Value), "2:3");
    // However the text gets there, the name carries it; QLabel announces the
    // change itself only while no fixed accessible name hides the text.
    EXPECT_TRUE(position->accessibleName().isEmpty());
    EXPECT_EQ(Read(status), "Status");
    // Set directly on the label, past the window's own code, to show that the name is worked out
    // when it is read.
    status->setText(QStringLiteral("Deleted 74HC01."));
    EXPECT_EQ(Read(status), "Status Deleted 74HC01.");
    EXPECT_TRUE(status->accessibleName().isEmpty());
}

TEST_F(BrowseTest, ComboBoxesAreNamedByTheirLabelsAndValuedByTheirItem)
{
    TRecordWindow* w = Open(Schematics);
    auto* files = Find<QComboBox>(w, "ComboBox1");
    files->setEditText(QStringLiteral("amp.pdf"));
    EXPECT_EQ(Read(files), "Filename:");
    EXPECT_EQ(Read(files, QAccessible::Value), "amp.pdf");
    EXPECT_EQ(RoleOf(files), QAccessible::ComboBox);

    TColorWizard wizard;
    wizard.EnsureBuilt();
    auto* band = Find<QComboBox>(&wizard, "Band2");
    band->setCurrentIndex(3);
    // With an empty item text the two comparisons with currentText below would say little.
    EXPECT_FALSE(band->currentText().isEmpty());
    EXPECT_EQ(Read(band), band->accessibleName());
    EXPECT_NE(Read(band), band->currentText());
    EXPECT_EQ(Read(band, QAccessible::Value), band->currentText());
}

TEST(Accessible, EveryTopLevelWindowHasTheWindowRoleAndItsCaption)
{
    // Declared first and so destroyed last: the folder outlasts the frame and the dialogs.
    TempWorkDir work;
    HelpWindow::UseCollection(QStringLiteral(VEXAL_BINARY_DIR "/help/vexal.qhc"));
    TMainForm frame;
    frame.show();
    frame.findChild<QAction*>(QStringLiteral("Digital1"))->trigger();
    ASSERT_EQ(frame.ChildWindows().size(), 1);
    ShowHelpTopic(QStringLiteral("idResWiz"));
    HelpWindow& help = HelpWindow::Instance();
    ASSERT_TRUE(help.isVisible());
    // The dialogs are never shown; role and caption must be right once they are constructed.
    TTipo1AddDlg add;
    TListing listing;
    TMessageDialog message(TMessage::NoAssociatedProgram);
    TColorWizard wizard;

    struct Case
    {
        QWidget* window;
        QAccessible::Role role;
    };
    const Case cases[] = {
        {&frame, QAccessible::Window},   {frame.ChildWindows().first(), QAccessible::Window},
        {&help, QAccessible::Window},    {&add, QAccessible::Dialog},
        {&listing, QAccessible::Dialog}, {&message, QAccessible::Dialog},
        {&wizard, QAccessible::Dialog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window->objectName().toStdString());
        EXPECT_EQ(RoleOf(c.window), c.role);
        // Checked first, because an empty name would equal an empty caption and pass.
        EXPECT_FALSE(c.window->windowTitle().isEmpty());
        EXPECT_EQ(Read(c.window), c.window->windowTitle());
    }
    // The help window's caption names the page shown, and so does its name.
    ShowHelpContents();
    EXPECT_EQ(Read(&help), "Vexal Help");
    // The help window comes from Instance() and does not end with this scope as the frame and
    // dialogs do, so it is closed by hand.
    help.close();
    frame.MdiArea()->closeAllSubWindows();
    HelpWindow::UseCollection(QString());
}
