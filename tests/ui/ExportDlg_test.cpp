// SPDX-License-Identifier: GPL-3.0-or-later

// File > Export to CSV through the real dialogs: the active window's list as it
// is held now, all eighteen categories into a folder, a file replaced only after
// a question, errors that say what and where; and of both CSV dialogs, the names
// screen readers hear, the label of every field, and F1.

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include "CsvFixture.h"
#include "dialogs/CsvDialogSupport.h"
#include "help/HelpWindow.h"
#include "store/ValueCodec.h"
#include "tests/CategoryIndexes.h"

namespace {

// Drives the export dialog, and more briefly the import dialog with its preview, and compares the
// files on disk and the text of message boxes with literal expectations. A test first puts records
// into data files, then starts a command with RunCommand, whose callback works on the dialog while
// it is up. Within it ClickAnswering presses a button and hands the box or dialog that follows to
// a further callback. Results leave these nested callbacks through locals captured by reference
// and are mostly checked once the command has returned. The expected CSV lines depend on the
// values, amounts and power bits set in WriteResistors, so a change there must be carried into
// them.
class ExportTest : public CsvTest
{
protected:
    // `count` must not exceed 3, the length of `values`. The records come in array order: 1 gives
    // 4K7 alone, 2 adds 10K, 3 adds 2R2.
    static void WriteResistors(int count)
    {
        const char* values[] = {"4K7", "10K", "2R2"};
        WriteRecords(FixedResistors, count, [&](TRecordList& list, int i) {
            list.EditValue = StrToValueCode(values[i], 0);
            // Amounts run 5, 6, 7, so a row can be told by its amount as well as its value. With
            // three records 2R2 is handed over last, with 7, yet is exported first, since its code
            // -1022 is below 2047 and 4001.
            list.EditAmount = static_cast<int16_t>(5 + i);
            // 0x12 has two bits set, so 10K carries two power ratings. They share one CSV cell,
            // "1/4 W, 2 W", which must be quoted because of its comma; the other records have no
            // bit set and leave the cell empty.
            list.EditWattage = static_cast<uint8_t>(i == 1 ? 0x12 : 0);
        });
    }

    // Runs File > Export for one category into `path` (typed); `question`
    // answers the question that comes, if one does.
    // True when it asked; the question's text in `text`.
    bool ExportOne(int category, const QString& path, const std::function<void(QWidget*)>& question,
                   QString& text)
    {
        // Set inside the callback while the dialog is up, and read after the command has ended.
        bool asked = false;
        RunCommand("ExportToCsv1", [&](QWidget* dialog) {
            ChooseCategory(dialog, static_cast<uint8_t>(category));
            Type(dialog, "Edit1", path);
            asked = ClickAnswering(dialog, "OKBtn", question, &text);
        });
        return asked;
    }
};
} // namespace

TEST_F(ExportTest, TheActiveWindowsListIsWrittenAsHeldNowEditsIncluded)
{
    WriteResistors(3);
    // Taken before any window opens, to show at the end that neither the typed amount nor the
    // export reached the data file.
    const QByteArray dataFile = Bytes(DataFileName(FixedResistors));
    // A second window is opened first, so that the category the dialog proposes must come from the
    // active window and not from the sole one open.
    ASSERT_NE(Open(Schematics), nullptr);
    TRecordWindow* window = Open(FixedResistors);
    ASSERT_NE(window, nullptr);
    // Typed but never stored by a command: 2R2 was written with 7, and the export must show the 42
    // that so far stands only in the field.
    auto* amount = Find<QSpinBox>(window, "SpinEdit1");
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("42"));

    const QString target = work.FilePath(QStringLiteral("out/parts.csv"));
    ASSERT_TRUE(QDir().mkpath(work.FilePath(QStringLiteral("out"))));
    RunCommand("ExportToCsv1", [&](QWidget* dialog) {
        EXPECT_EQ(Find<QComboBox>(dialog, "ComboBox1")->currentText(), "Fixed Resistors")
            << "the active window's category";
        EXPECT_EQ(Find<QLineEdit>(dialog, "Edit1")->text(),
                  work.FilePath(QStringLiteral("Fixed Resistors.csv")));
        EXPECT_TRUE(ClickAnswering(dialog, "BrowseBtn", [&](QWidget* files) {
            EXPECT_EQ(qobject_cast<QFileDialog*>(files)->acceptMode(), QFileDialog::AcceptSave);
            ChooseInFileDialog(files, target);
        }));
        EXPECT_EQ(Find<QLineEdit>(dialog, "Edit1")->text(), target);
        Click(dialog, "OKBtn");
        EXPECT_FALSE(dialog->isVisible());
    });
    // Sorted by value code; the first record (2R2) is on screen with its new amount.
    EXPECT_EQ(QString::fromUtf8(Bytes(target)), "Value,Amount,Power,Code\r\n"
                                                "02R2,42,,-1022\r\n"
                                                "4K70,5,,2047\r\n"
                                                "10K,6,\"1/4 W, 2 W\",4001\r\n");
    EXPECT_EQ(Bytes(DataFileName(FixedResistors)), dataFile) << "the export only reads";
    // The export walks the whole list, yet the window must still be on the first of its three
    // records, with the typed amount in place.
    EXPECT_EQ(Find<QLabel>(window, "Panel3")->text(), "1:3");
    EXPECT_EQ(amount->value(), 42);
}

TEST_F(ExportTest, AnExistingFileIsReplacedOnlyAfterYes)
{
    WriteResistors(1);
    const QString target = work.FilePath(QStringLiteral("resistors.csv"));
    // The order matters: "Yes" comes last, so the check after the loop finds the exported file.
    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        // Written anew for each answer, so each round starts with the same existing file.
        WriteBytes(target, "keep me");
        QString question;
        EXPECT_TRUE(ExportOne(
            FixedResistors, target,
            [&](QWidget* box) { ClickButton(box, QString::fromLatin1(answer)); }, question));
        EXPECT_EQ(question, target + " already exists.\n\nReplace it with the records of Fixed "
                                     "Resistors?");
        // Both sides must agree: after "No" the old bytes are still there (true, true), after
        // "Yes" they are gone (false, false).
        EXPECT_EQ(Bytes(target) == "keep me", std::string_view(answer) == "No");
    }
    EXPECT_EQ(Bytes(target), "Value,Amount,Power,Code\r\n4K70,5,,2047\r\n");
}

TEST_F(ExportTest, AllCategoriesGoIntoAFolderOneFileEachNamedAfterTheCategory)
{
    WriteResistors(2);
    const QString folder = work.FilePath(QStringLiteral("all"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // One of the eighteen targets exists beforehand, so the question must list this name and no
    // other.
    WriteBytes(QDir(folder).filePath(QStringLiteral("Digital ICs.csv")), "old");
    QString question;
    RunCommand("ExportToCsv1", [&](QWidget* dialog) {
        Click(dialog, "RadioButton2");
        EXPECT_FALSE(Find<QComboBox>(dialog, "ComboBox1")->isEnabled());
        EXPECT_EQ(Find<QLineEdit>(dialog, "Edit1")->accessibleName(), "Folder:");
        Type(dialog, "Edit1", folder);
        ClickAnswering(
            dialog, "OKBtn", [](QWidget* box) { ClickButton(box, QStringLiteral("Yes")); },
            &question);
    });
    EXPECT_EQ(question,
              QStringLiteral("These files already exist in %1:\n\nDigital ICs.csv\n\nReplace them?")
                  .arg(folder));
    QStringList names;
    for (uint8_t category = 0; category < CategoryCount; ++category)
        names << CategoryCsvFileName(category);
    // Sorted to match the order of entryList; comparing whole lists catches a missing file as well
    // as a stray one.
    names.sort();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), names);
    EXPECT_TRUE(names.contains("Digital ICs.csv"));
    // A category without records still gets its header line, which here also replaces the "old"
    // content.
    EXPECT_EQ(Bytes(QDir(folder).filePath(QStringLiteral("Digital ICs.csv"))),
              "Type,Amount,Notes\r\n");
    EXPECT_EQ(Bytes(QDir(folder).filePath(QStringLiteral("Fixed Resistors.csv"))),
              "Value,Amount,Power,Code\r\n4K70,5,,2047\r\n10K,6,\"1/4 W, 2 W\",4001\r\n");
    EXPECT_EQ(Bytes(QDir(folder).filePath(QStringLiteral("Schematics.csv"))),
              "Name,Description,Notes,Filename\r\n");
    EXPECT_FALSE(QFileInfo::exists(DataFileName(Schematics))) << "no data file is made";
}

TEST_F(ExportTest, AFailureSaysWhatAndWhereAndTheDialogStaysOpen)
{
    WriteResistors(1);
    // Makes the Schematics case fail while reading the records, although its target path is fine;
    // the other cases fail on the path itself.
    WriteBytes(DataFileName(Schematics), "not a data file at all");
    WriteBytes(work.FilePath(QStringLiteral("plain.txt")), "x");
    const QString folder = work.FilePath(QStringLiteral("a folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case
    {
        int category;
        QString path;
        QString says;
    };
    const Case cases[] = {
        {FixedResistors, work.FilePath(QStringLiteral("nowhere/x.csv")),
         "The folder " + work.FilePath(QStringLiteral("nowhere")) + " does not exist."},
        {FixedResistors, work.FilePath(QStringLiteral("plain.txt/x.csv")),
         "The folder " + work.FilePath(QStringLiteral("plain.txt")) + " does not exist."},
        {FixedResistors, folder, folder + " is a folder."},
        {Schematics, work.FilePath(QStringLiteral("s.csv")),
         "Schematics could not be exported to " + work.FilePath(QStringLiteral("s.csv")) +
             ":\n\nError reading data file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString message;
        // Starts as false, so the case also fails if the callback never gets as far as looking at
        // the dialog.
        bool stayed = false;
        RunCommand("ExportToCsv1", [&](QWidget* dialog) {
            ChooseCategory(dialog, static_cast<uint8_t>(c.category));
            Type(dialog, "Edit1", c.path);
            EXPECT_TRUE(ClickAnswering(
                dialog, "OKBtn", [](QWidget* box) { ClickButton(box, QStringLiteral("OK")); },
                &message));
            stayed = dialog->isVisible();
        });
        // Only the beginning is compared, so a message may go on with further detail after the
        // expected text.
        EXPECT_TRUE(message.startsWith(c.says)) << message.toStdString();
        EXPECT_TRUE(stayed);
    }
    // The failed read must not leave an empty or partial CSV behind, nor alter the damaged data
    // file.
    EXPECT_FALSE(QFileInfo::exists(work.FilePath(QStringLiteral("s.csv"))));
    EXPECT_EQ(Bytes(DataFileName(Schematics)), "not a data file at all");
}

TEST_F(ExportTest, EveryControlIsNamedAndLabelledAndF1ShowsTheTopic)
{
    // Set before the first topic lookup, as the checks below need the topics of the built help.
    HelpWindow::UseCollection(QStringLiteral(VEXAL_BINARY_DIR "/help/vexal.qhc"));
    WriteResistors(1);
    const QString file = work.FilePath(QStringLiteral("r.csv"));
    // One row with an unusable value and one good row, for the preview reached through the import
    // dialog.
    WriteBytes(file, "Value,Amount\r\nBAD,1\r\n4K7,1\r\n");

    // Every control that takes the keyboard has a name for screen readers, and
    // every field is the buddy of a label (its Alt key).
    const auto checkControls = [](QWidget* dialog) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        EXPECT_FALSE(dialog->accessibleName().isEmpty());
        const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
        for (QWidget* w : dialog->findChildren<QWidget*>()) {
            // isVisibleTo skips controls hidden within the dialog, whether or not the dialog
            // itself is on screen.
            if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(dialog))
                continue;
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
            // Buttons carry their own caption, so a label is asked for only with line edits, combo
            // boxes and tables.
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                qobject_cast<QTableWidget*>(w)) {
                const bool labelled = std::any_of(labels.begin(), labels.end(),
                                                  [w](QLabel* l) { return l->buddy() == w; });
                EXPECT_TRUE(labelled) << w->objectName().toStdString();
            }
        }
    };
    // Each dialog's context leads to its part of the topic.
    EXPECT_EQ(HelpWindow::Instance().TopicFor(HelpWindow::ContextIdentifier(71)).fragment(),
              "export");
    EXPECT_EQ(HelpWindow::Instance().TopicFor(HelpWindow::ContextIdentifier(72)).fragment(),
              "import");
    const auto f1Shows = [](QWidget* dialog) {
        // Hidden first, so that finding it visible afterwards proves that F1 brought it up.
        HelpWindow::Instance().hide();
        // Keys reach the dialog's window once it is the active one (the offscreen
        // platform activates a new modal late, or leaves a hidden one active).
        dialog->activateWindow();
        // A failed ASSERT leaves this lambda only; the calling test carries on with its next step.
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog,
                        Qt::Key_F1);
        EXPECT_TRUE(HelpWindow::Instance().isVisible());
        EXPECT_EQ(HelpWindow::Instance().CurrentTopic().fileName(), "csv.html");
        EXPECT_TRUE(dialog->isVisible()) << "the dialog waits while the help is read";
    };

    RunCommand("ExportToCsv1", [&](QWidget* dialog) {
        checkControls(dialog);
        f1Shows(dialog);
    });
    RunCommand("ImportFromCsv1", [&](QWidget* dialog) {
        checkControls(dialog);
        f1Shows(dialog);
        Type(dialog, "Edit1", file);
        ChooseCategory(dialog, FixedResistors);
        // OK leads to the preview, a third dialog, which gets the same checks while the import
        // dialog waits beneath it.
        EXPECT_TRUE(ClickAnswering(dialog, "OKBtn", [&](QWidget* preview) {
            checkControls(preview);
            f1Shows(preview);
            HelpWindow::Instance().hide();
            Click(preview, "HelpBtn");
            EXPECT_EQ(HelpWindow::Instance().CurrentTopic().fileName(), "csv.html");
            Click(preview, "CancelBtn");
        }));
    });
    // The help window is one shared instance, so it is closed and its collection set back before
    // other tests run.
    HelpWindow::Instance().close();
    HelpWindow::UseCollection(QString());
}
