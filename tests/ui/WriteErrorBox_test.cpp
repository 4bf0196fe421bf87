// SPDX-License-Identifier: GPL-3.0-or-later

// "Error writing." when a category window's close cannot save: the box names the
// file and the system's reason, and offers Retry, "Save a Copy..." and "Close
// Without Saving" (after a second question), so that a window can always be
// closed; Cancel keeps it open. The frame's close of every window asks per window.

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <optional>

#include "BrowseFixture.h"
#include "shell/MainForm.h"
#include "shell/Startup.h"
#include "store/PosixFile.h"
#include "tests/CategoryIndexes.h"
#include "widgets/WriteErrorBox.h"

namespace {

void Types(TRecordList& list, int i)
{
    list.EditType = "T" + std::to_string(i);
    list.EditAmount = static_cast<int16_t>(i + 1);
}

// No file can be created in the working folder, as on a read-only file system:
// a save there fails, a copy elsewhere does not.
FileFaultHook ReadOnlyWorkingFolder()
{
    return [](const FileCall& call) {
        const std::string path = call.Path;
        return call.Op == FileOp::Open && path.find('/') == std::string::npos &&
                       path.find(TAtomicFile::TemporaryMarker) != std::string::npos
                   ? FileFault::Error(EROFS)
                   : FileFault{};
    };
}

QMessageBox* Box(QWidget* modal)
{
    auto* box = qobject_cast<QMessageBox*>(modal);
    EXPECT_NE(box, nullptr) << "not a message box: " << modal->metaObject()->className();
    return box;
}

ModalAnswer::Action Press(const char* button)
{
    return [button](QWidget* modal) { BrowseTest::Click(modal, button); };
}

ModalAnswer::Action ChooseFolder(const QString& folder)
{
    return [folder](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr) << "not a file dialog";
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        dialog->setDirectory(folder);
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(folder);
        QMetaObject::invokeMethod(dialog, &QDialog::accept);
    };
}

class WriteErrorBox : public BrowseTest
{
protected:
    // Opens Digital IC's on one record and changes its amount to 77.
    TRecordWindow* OpenChanged()
    {
        WriteRecords(DigitalICs, 1, Types);
        before = FileBytes(DigitalICs);
        readOnly.emplace(ReadOnlyWorkingFolder());
        TRecordWindow* w = Open(DigitalICs);
        auto* amount = Find<QSpinBox>(w, "SpinEdit1");
        amount->setFocus();
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("77"));
        return w;
    }

    static int AmountIn(const QString& folder)
    {
        const QString old = QDir::currentPath();
        QDir::setCurrent(folder);
        auto list = ReadRecords(DigitalICs);
        QDir::setCurrent(old);
        list->RunCursorCommand(cmFirst);
        return list->Count() == 1 ? list->EditAmount : -1;
    }

    QByteArray before;
    std::optional<ScopedFileFault> readOnly;
};
} // namespace

TEST_F(WriteErrorBox, SaysWhatAndWhyAndCancelKeepsTheWindowUntilARetrySaves)
{
    TRecordWindow* w = OpenChanged();
    QPointer<TRecordWindow> alive(w);
    QString text, details;
    QStringList buttons;
    ModalAnswer cancel([&](QWidget* modal) {
        QMessageBox* box = Box(modal);
        text = box->text();
        details = box->informativeText();
        for (const QAbstractButton* button : box->buttons())
            buttons << button->text() + QLatin1Char('|') + button->accessibleName();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    EXPECT_FALSE(w->close());
    ASSERT_TRUE(cancel.Answered());
    EXPECT_EQ(text, "Error writing.");
    EXPECT_EQ(details, QStringLiteral("File: %1\nReason: Read-only file system.")
                           .arg(work.FilePath(QStringLiteral("Digital.dat"))));
    buttons.sort();
    EXPECT_EQ(buttons,
              QStringList({"&Cancel|Cancel", "&Retry|Retry", "&Save a Copy...|Save a Copy...",
                           "Close &Without Saving|Close Without Saving"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(alive);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(CategoryWindowOpen[DigitalICs]);
    EXPECT_EQ(StatusText(), "") << "no save is under way";
    EXPECT_TRUE(PassedOn.empty());
    EXPECT_EQ(FileBytes(DigitalICs), before);
    EXPECT_EQ(Position(w), "1:1");

    // The cause gone, Retry saves and closes.
    ModalSequence retry({[&](QWidget* modal) {
        readOnly.reset();
        Click(modal, "RetryBtn");
    }});
    EXPECT_TRUE(w->close());
    EXPECT_EQ(retry.Answered(), 1u);
    EXPECT_FALSE(CategoryWindowOpen[DigitalICs]);
    EXPECT_EQ(AmountIn(work.Path()), 77);
}

// A copy is not made over the data file itself; an existing file elsewhere is
// replaced only when the user says so. Once made, the window closes and the
// data file is left as it was.
TEST_F(WriteErrorBox, SaveACopyWritesTheRecordsToAFolderTheUserPicksAndCloses)
{
    TRecordWindow* w = OpenChanged();
    const QString elsewhere = work.FilePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    {
        QFile old(elsewhere + QStringLiteral("/Digital.dat"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old copy");
    }
    QString itself, replace, saved;
    ModalSequence answers({
        Press("SaveCopyBtn"),
        ChooseFolder(work.Path()),
        [&](QWidget* modal) {
            itself = Box(modal)->text();
            modal->close();
        },
        Press("SaveCopyBtn"),
        ChooseFolder(elsewhere),
        [&](QWidget* modal) {
            replace = Box(modal)->text();
            ClickButton(modal, QStringLiteral("No"));
        },
        Press("SaveCopyBtn"),
        ChooseFolder(elsewhere),
        [&](QWidget* modal) { ClickButton(modal, QStringLiteral("Yes")); },
        [&](QWidget* modal) {
            saved = Box(modal)->text();
            modal->close();
        },
    });
    EXPECT_TRUE(w->close());
    EXPECT_EQ(answers.Answered(), 10u);
    EXPECT_TRUE(itself.contains("is the data file this window saves to")) << itself.toStdString();
    EXPECT_EQ(replace, elsewhere + QStringLiteral("/Digital.dat already exists. Replace it?"));
    EXPECT_TRUE(saved.contains(elsewhere + QStringLiteral("/Digital.dat"))) << saved.toStdString();
    EXPECT_FALSE(CategoryWindowOpen[DigitalICs]);
    EXPECT_EQ(AmountIn(elsewhere), 77);
    EXPECT_EQ(FileBytes(DigitalICs), before);
}

TEST_F(WriteErrorBox, CloseWithoutSavingAsksFirstNamingTheCategoryAndWhatIsLost)
{
    TRecordWindow* w = OpenChanged();
    QString question, lost;
    ModalSequence answers({
        [](QWidget* modal) {
            // A mnemonic reaches only the active window.
            ASSERT_TRUE(QTest::qWaitForWindowActive(modal));
            QTest::keyClick(modal, Qt::Key_W, Qt::AltModifier);
        },
        [&](QWidget* modal) {
            question = Box(modal)->text();
            lost = Box(modal)->informativeText();
            EXPECT_EQ(Box(modal)->defaultButton()->objectName(), "CancelBtn");
            QTest::keyClick(modal, Qt::Key_Escape);
        },
        Press("CloseWithoutSavingBtn"),
        Press("CloseWithoutSavingBtn"),
    });
    EXPECT_TRUE(w->close());
    EXPECT_EQ(answers.Answered(), 4u);
    EXPECT_EQ(question, "Close Digital IC's without saving?");
    EXPECT_EQ(lost, "The one change made since the window was opened (a record added, changed or "
                    "deleted) will be lost; Digital.dat stays as it is. The window holds one "
                    "record.");
    EXPECT_FALSE(CategoryWindowOpen[DigitalICs]);
    EXPECT_EQ(FileBytes(DigitalICs), before);
}

// Leaving closes every window; each that cannot save asks on its own, and a
// Cancel in any keeps the program (and that window) open.
TEST_F(WriteErrorBox, TheFramesCloseAsksForEachWindowThatCannotSave)
{
    WriteRecords(DigitalICs, 1, Types);
    WriteRecords(Tools, 2, Types);
    readOnly.emplace(ReadOnlyWorkingFolder());
    TMainForm frame;
    TStartupDialogs dialogs(&frame);
    frame.show();
    for (const uint8_t category : {DigitalICs, Tools}) {
        CategoryWindowOpen[category] = true;
        CurrentCategory = category;
        CreateRecordWindow(Categories[category].Kind, frame.findChild<QMdiArea*>());
    }
    QStringList asked;
    auto ask = [&](const char* button) {
        return [&asked, button](QWidget* modal) {
            asked << Box(modal)->informativeText().section(QLatin1Char('\n'), 0, 0);
            Click(modal, button);
        };
    };
    {
        ModalSequence answers(
            {ask("CloseWithoutSavingBtn"), Press("CloseWithoutSavingBtn"), ask("CancelBtn")});
        EXPECT_FALSE(frame.close());
        EXPECT_EQ(answers.Answered(), 3u);
    }
    EXPECT_EQ(asked, QStringList({"File: " + work.FilePath(QStringLiteral("Tools.dat")),
                                  "File: " + work.FilePath(QStringLiteral("Digital.dat"))}));
    EXPECT_TRUE(frame.isVisible());
    EXPECT_FALSE(CategoryWindowOpen[Tools]);
    EXPECT_TRUE(CategoryWindowOpen[DigitalICs]);

    readOnly.reset();
    EXPECT_TRUE(frame.close());
    EXPECT_FALSE(CategoryWindowOpen[DigitalICs]);
}
