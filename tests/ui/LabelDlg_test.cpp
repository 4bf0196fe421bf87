// SPDX-License-Identifier: GPL-3.0-or-later

// The Print Labels dialog, used from the frame's menu as a user does: what the
// active window offers, printing to PDF and scanning the codes back, the first
// position moving on past the labels printed, and a frame with nothing to print.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include "LabelScan.h"
#include "ModalHelper.h"
#include "RecordingFixture.h"
#include "TempWorkDir.h"
#include "shell/MainForm.h"
#include "store/LabelCode.h"
#include "store/ValueCodec.h"
#include "tests/CategoryIndexes.h"
#include "windows/LabelDlg.h"

namespace {

// Sample records go into the store first, then a real main form is shown, and each test drives
// that form through its named actions. Printing opens a modal dialog, which blocks the triggering
// call, so a handler is set up beforehand and does its checks while the dialog is open. The
// handler closes the dialog, and control then returns to the test, which can scan the finished
// PDF. The store and the form are shared by all steps of a test, and the form is destroyed before
// the base fixture is torn down.
class LabelDlgTest : public RecordingTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, and the records are written before the form exists, so a
        // category window opened later finds them.
        RecordingTest::SetUp();
        const char* resistors[] = {"4K7", "10K", "470R"};
        WriteRecords(FixedResistors, 3, [&](TRecordList& list, int i) {
            // The text is stored as a value code and rendered anew for the label: 4K7 given here
            // scans back as 4K70, while 10K and 470R return unchanged.
            list.EditValue = StrToValueCode(resistors[i], 0);
            list.EditAmount = 10;
            list.EditWattage = 2;
        });
        const char* chips[] = {"74HC00", "CD4017/B"};
        WriteRecords(DigitalICs, 2, [&](TRecordList& list, int i) {
            list.EditType = chips[i];
            list.EditNotes = "Logic";
        });
        frame = std::make_unique<TMainForm>();
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }

    void TearDown() override
    {
        frame->close();
        frame.reset();
        // No event loop runs at this point, so objects queued with deleteLater() would otherwise
        // outlive the base fixture's teardown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RecordingTest::TearDown();
    }

    void Trigger(const char* action) { frame->findChild<QAction*>(action)->trigger(); }

    // Runs Print Labels; `use` gets the dialog while it is open.
    void PrintLabelsCommand(const std::function<void(TLabelDlg*)>& use)
    {
        // The handler must exist before the action is triggered, since trigger() returns after the
        // dialog has closed. An ASSERT failing inside `use` leaves that lambda alone, so close()
        // is still reached.
        ModalAnswer answer([&](QWidget* modal) {
            auto* dialog = qobject_cast<TLabelDlg*>(modal);
            EXPECT_NE(dialog, nullptr) << modal->objectName().toStdString();
            if (dialog)
                use(dialog);
            modal->close();
        });
        Trigger("PrintLabels1");
        EXPECT_TRUE(answer.Answered());
    }

    TempWorkDir work;
    std::unique_ptr<TMainForm> frame;
};

TEST_F(LabelDlgTest, AllRecordsOfTheActiveWindowScanBackToTheirRecords)
{
    if (!CanScanLabels())
        GTEST_SKIP() << ScanToolsMissing;
    Trigger("Fixed1");
    const QString pdf = work.FilePath(QStringLiteral("labels.pdf"));
    PrintLabelsCommand([&](TLabelDlg* dialog) {
        auto* all = dialog->findChild<QRadioButton*>("AllRecordsButton");
        ASSERT_NE(all, nullptr);
        EXPECT_EQ(all->text(), "&All 3 records of Fixed Resistors");
        EXPECT_TRUE(dialog->findChild<QRadioButton*>("CurrentRecordButton")->isChecked());
        all->setChecked(true);
        dialog->findChild<QComboBox*>("LayoutBox")->setCurrentIndex(1);
        auto* position = dialog->findChild<QSpinBox*>("PositionBox");
        // Selecting the old number makes the typed digits replace it. With two labels to a row,
        // position 13 has 12 before it: six full rows, hence row 7, column 1.
        position->selectAll();
        QTest::keyClicks(position, QStringLiteral("13"));
        EXPECT_EQ(dialog->FirstPosition(), 13);
        EXPECT_EQ(position->accessibleDescription(), "row 7, column 1");

        QPrinter printer(QPrinter::HighResolution);
        SetUpLabelPrinter(printer, dialog->ChosenLayout());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        ASSERT_TRUE(dialog->PrintTo(printer));
        // 13 and 14 on this sheet, then 1 of the next: 2 is free now.
        EXPECT_EQ(dialog->FirstPosition(), 2);
    });
    // The order in which codes are read off a page is not part of the test, so they are sorted.
    // Digits sort before letters, which puts 470R ahead of 4K70.
    QStringList scanned = ScannedCodes(pdf, work.Path());
    scanned.sort();
    EXPECT_EQ(scanned,
              QStringList({"vexal:part/10/10K", "vexal:part/10/470R", "vexal:part/10/4K70"}));

    // The current record of another window, a key with a slash in it.
    Trigger("Digital1");
    PrintLabelsCommand([&](TLabelDlg* dialog) {
        EXPECT_EQ(dialog->findChild<QRadioButton*>("AllRecordsButton")->text(),
                  "&All 2 records of Digital IC's");
        // The choice is left at its default, the current record, so one label comes back although
        // the window has two records.
        const std::vector<TLabel> labels = dialog->ChosenLabels();
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].Key, "74HC00");
        EXPECT_EQ(labels[0].Line, "Digital IC's, Logic");
        EXPECT_EQ(labels[0].Code, "vexal:part/0/74HC00");
    });
}

TEST_F(LabelDlgTest, WithNothingToPrintItSaysWhatToOpen)
{
    ClickOnModal ok(QStringLiteral("OK"));
    Trigger("PrintLabels1");
    EXPECT_TRUE(ok.Seen().shown);
    EXPECT_TRUE(ok.Seen().text.contains("Storage Locations window"))
        << ok.Seen().text.toStdString();
}

} // namespace
