// SPDX-License-Identifier: GPL-3.0-or-later

// File > Import from CSV through the real dialogs: an export of every category
// imported into an empty data folder gives the same data files byte for byte;
// an import into an open window; the preview's counts and refused lines; Cancel
// and hostile files change nothing.

#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <sys/stat.h>

#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include "CsvFixture.h"
#include "dialogs/CsvDialogSupport.h"
#include "dialogs/ShoppingAddDlg.h"
#include "shell/MenuTable.h"
#include "store/PartFacts.h"
#include "store/PosixFile.h"
#include "store/ValueCodec.h"
#include "tests/CategoryIndexes.h"
#include "windows/PartFactsFile.h"

namespace {
// `count` value codes of `notation` that the codec gives back from their text,
// spread over the range (so that the texts differ in their letters).
std::vector<int16_t> ValueCodes(int notation, int count)
{
    std::vector<int16_t> codes;
    // The loop counter is an int because the walk ends by passing 32767: from 32707 it steps to
    // 32804, a value that an int16_t would wrap to a negative number. At most 676 codes are tried,
    // so the result can hold fewer than `count`.
    for (int code = -32768; code <= 32767 && int(codes.size()) < count; code += 97) {
        // ValueError is read after StrToValueCode has run, since && evaluates its left side first;
        // it then tells whether this very text was accepted. A code that comes back changed is
        // skipped, because a CSV file carries the text and could not restore it.
        const auto c = static_cast<int16_t>(code);
        if (StrToValueCode(ValueCodeToStr(c, notation), notation) == c &&
            ValueError == TMessage::None)
            codes.push_back(c);
    }
    return codes;
}

// Record `i` of a category: every field its kind has, with texts that a CSV
// file must carry exactly (commas, quotes, line breaks, UTF-8 and a byte that
// is no UTF-8), negative numbers and wattage flags.
void FillRecord(TRecordList& list, uint8_t category, int i)
{
    // The last letter of the fifth text is written as \x65, because a plain "e" after \x9f would
    // be read as one more hex digit of that escape.
    static const char* const notes[] = {"",
                                        "drawer 3, left",
                                        "say \"hello\"",
                                        "two\r\nlines",
                                        "Gr\xc3\xb6\xc3\x9f\x65",
                                        "caf\xe9 (Windows-1252)"};
    char key[40];
    // The number makes each key of a category different, so no two records merge on import; the
    // two bytes at the end are one UTF-8 letter outside ASCII.
    std::snprintf(key, sizeof key, "PART-%03d \xc3\x84", i);
    list.EditType = key;
    list.EditName = key;
    list.EditNotes = notes[i % 6];
    // The description takes the text after the one in the notes, so a record has different texts
    // in the two fields and a mix-up of the columns shows. With six records or more, every text
    // occurs in both fields.
    list.EditDescription = std::string("board ") + notes[(i + 1) % 6];
    list.EditFilename = "/home/workshop/board " + std::to_string(i) + ".pdf";
    // Every fifth amount is negative: i = 3 gives 21, i = 4 gives -3. The voltage does the same on
    // every third record, so i = 2 gives -12 and i = 4 gives 20.
    list.EditAmount = static_cast<int16_t>(i % 5 == 4 ? -3 : i * 7);
    list.EditVoltage = static_cast<int16_t>(i % 3 == 2 ? -12 : 5 * i);
    // The mask keeps the product within a byte while changing many of its bits: i = 6 gives 222,
    // and i = 7 gives 259, which becomes 3.
    list.EditWattage = static_cast<uint8_t>((i * 37) & 0xff);
    const int notation = CategoryNotation(category);
    // A negative notation means that the category has no value codes, and the field stays 0.
    // Otherwise record i takes the i-th code that survives the text form; at() throws if there are
    // too few, so a record is not written with an arbitrary value.
    list.EditValue =
        notation >= 0 ? ValueCodes(notation, 40).at(static_cast<size_t>(i)) : int16_t{0};
}

QString Text(QWidget* dialog, const char* label)
{
    // A label that is not there gives an empty text, so the comparison in the test fails with a
    // readable difference and the test run goes on.
    auto* l = dialog->findChild<QLabel*>(QLatin1String(label));
    return l ? l->text() : QString();
}

// The rows of a grid, its cells joined by " | ".
QStringList GridRows(QWidget* preview, const char* name)
{
    auto* grid = preview->findChild<QTableWidget*>(QLatin1String(name));
    QStringList rows;
    if (!grid)
        return rows;
    // Each cell needs an item here, since item() returns null for a cell that was never given one.
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << grid->item(r, c)->text();
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

// The rows of the refused-lines grid, "line | column | reason".
QStringList RefusedRows(QWidget* preview)
{
    return GridRows(preview, "StringGrid1");
}

// Drives one import from the menu command to the preview's button. The work happens in nested
// callbacks: RunCommand hands over the import dialog, and the click on its OK button hands over
// whichever modal window follows.
class ImportTest : public CsvTest
{
protected:
    // Runs File > Import with `file` typed and `category` chosen, and hands
    // the preview to `preview` (which clicks Import or Cancel); `chooser` then
    // gets the import dialog once more when it is still open. False when the
    // check showed a message instead of the preview (its text in `message`).
    bool Import(const QString& file, int category, const std::function<void(QWidget*)>& preview,
                QString* message = nullptr)
    {
        bool previewed = false;
        RunCommand("ImportFromCsv1", [&](QWidget* dialog) {
            Type(dialog, "Edit1", file);
            // A negative category leaves the dialog's own first choice alone, which lets a test
            // check what that choice is.
            if (category >= 0)
                ChooseCategory(dialog, static_cast<uint8_t>(category));
            QString seenText;
            ClickAnswering(
                dialog, "OKBtn",
                [&](QWidget* modal) {
                    // The preview is told from a message box by its object name. Anything else is
                    // answered with OK and leaves `previewed` false, so the caller can tell a file
                    // that was turned down from one that reached the preview.
                    if (modal->objectName() == QLatin1String("ImportPreviewDlg")) {
                        previewed = true;
                        preview(modal);
                    } else {
                        ClickButton(modal, QStringLiteral("OK"));
                    }
                },
                &seenText);
            if (message)
                *message = seenText;
        });
        return previewed;
    }

    // Both helpers are static so that they can be passed on as plain callbacks, as the save
    // failure test does. The preview's buttons have the same names as those of the import dialog,
    // so the argument decides which window is clicked.
    static void ImportButton(QWidget* preview) { Click(preview, "OKBtn"); }
    static void CancelButton(QWidget* preview) { Click(preview, "CancelBtn"); }
};

} // namespace

// The comparison goes through every step of a round trip: write the data files, keep their bytes,
// export all, import each CSV file into an empty current folder, compare. Category n gets 6 + n
// records, so a file that lands in the wrong category also shows in the preview's count.
TEST_F(ImportTest, AnExportOfEveryCategoryImportedIntoAnEmptyFolderGivesTheSameDataFiles)
{
    // Every category, every kind, with texts that test the CSV form.
    for (uint8_t category = 0; category < CategoryCount; ++category)
        WriteRecords(category, 6 + category,
                     [category](TRecordList& list, int i) { FillRecord(list, category, i); });
    std::map<QString, QByteArray> original;
    for (uint8_t category = 0; category < CategoryCount; ++category) {
        original[DataFileName(category)] = Bytes(DataFileName(category));
        // An empty or missing file must not pass as an original, or two empty results would later
        // compare as equal.
        ASSERT_FALSE(original[DataFileName(category)].isEmpty());
    }

    const QString out = work.FilePath(QStringLiteral("export"));
    ASSERT_TRUE(QDir().mkpath(out));
    RunCommand("ExportToCsv1", [&](QWidget* dialog) {
        // With this choice the dialog takes a folder and writes one CSV file for each category
        // into it, as the file count below confirms.
        Click(dialog, "RadioButton2");
        EXPECT_TRUE(ClickAnswering(dialog, "BrowseBtn",
                                   [&](QWidget* files) { ChooseInFileDialog(files, out); }));
        EXPECT_EQ(Find<QLineEdit>(dialog, "Edit1")->text(), out);
        Click(dialog, "OKBtn");
        EXPECT_FALSE(dialog->isVisible());
    });
    ASSERT_EQ(QDir(out).entryList(QDir::Files).size(), CategoryCount);

    const QString empty = work.FilePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    // The data files are found by bare name in the current folder, so changing it is what sends
    // the imports into the empty folder. The export folder is still reached because `out` is a
    // full path.
    ASSERT_TRUE(QDir::setCurrent(empty));
    for (uint8_t category = 0; category < CategoryCount; ++category) {
        SCOPED_TRACE(CategoryName(category).toStdString());
        const QString file = QDir(out).filePath(CategoryCsvFileName(category));
        // The checks inside the preview's callback do not run if no preview appears. This flag
        // turns that case into a failure.
        bool previewed = false;
        RunCommand("ImportFromCsv1", [&](QWidget* dialog) {
            // The file that the export of all categories wrote chooses its category.
            ChooseCategory(dialog, category == 0 ? 1 : 0);
            EXPECT_TRUE(ClickAnswering(dialog, "BrowseBtn",
                                       [&](QWidget* files) { ChooseInFileDialog(files, file); }));
            EXPECT_EQ(Find<QComboBox>(dialog, "ComboBox1")->currentText(), CategoryName(category));
            ClickAnswering(dialog, "OKBtn", [&](QWidget* preview) {
                previewed = true;
                EXPECT_EQ(Text(preview, "NewLabel"),
                          QStringLiteral("New records: %1").arg(6 + category));
                EXPECT_EQ(Text(preview, "MergeLabel"), "Records that merge (amount added): 0");
                EXPECT_EQ(Text(preview, "RefusedLabel"), "Refused lines: 0");
                ImportButton(preview);
            });
            EXPECT_FALSE(dialog->isVisible());
        });
        EXPECT_TRUE(previewed);
    }
    // The work folder is made current again before the comparison; the imported files are from
    // here on named through `empty`.
    ASSERT_TRUE(QDir::setCurrent(work.Path()));

    for (const auto& [name, bytes] : original)
        EXPECT_EQ(Bytes(QDir(empty).filePath(name)), bytes) << name.toStdString();
    EXPECT_EQ(QDir(empty).entryList(QDir::Files).size(), CategoryCount)
        << "no backup or other file beside the data files";
    // Shown gathers the messages that the program raised during the test, so an empty list means
    // that the whole round trip ran without one.
    EXPECT_TRUE(Shown.empty());
}

TEST_F(ImportTest, AnOpenWindowsListTakesTheRecordsWithItsEditsAndShowsThem)
{
    WriteRecords(FixedResistors, 2, [](TRecordList& list, int i) {
        list.EditValue = StrToValueCode(i == 0 ? "4K7" : "10K", 0);
        list.EditAmount = 5;
        list.EditWattage = 0;
    });
    const QByteArray before = Bytes(DataFileName(FixedResistors));
    TRecordWindow* window = Open(FixedResistors);
    ASSERT_NE(window, nullptr);
    // The amount of the record on screen (4K70) is changed and not yet stored.
    auto* amount = Find<QSpinBox>(window, "SpinEdit1");
    // The old amount is selected so that the typed 9 replaces the 5 and is not added to its
    // digits. Real key presses leave the edit pending on screen, which is the state that the
    // import has to respect.
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("9"));

    const QString file = work.FilePath(QStringLiteral("bought.csv"));
    // The column names and 4k7 are in another letter case than the program writes them. 4k7 must
    // still merge with the 4K7 record, while 2R2 is new and has a blank power.
    WriteBytes(file, "value,AMOUNT,power\r\n4k7,3,1/4 W\r\n2R2,1,\r\n");
    // The -1 leaves the category to the dialog, which has to start with the one of the active
    // window.
    const bool previewed = Import(file, -1, [&](QWidget* preview) {
        EXPECT_EQ(preview->windowTitle(), "Import into Fixed Resistors");
        EXPECT_EQ(Text(preview, "TargetLabel"),
                  "Into: Fixed Resistors, as its open window holds it");
        EXPECT_EQ(Text(preview, "NewLabel"), "New records: 1");
        EXPECT_EQ(Text(preview, "MergeLabel"), "Records that merge (amount added): 1");
        ImportButton(preview);
    });
    ASSERT_TRUE(previewed) << "the active window's category is the one chosen";

    TRecordList& list = window->List();
    ASSERT_EQ(list.Count(), 3);
    // FindKey makes the found record the current one, and LoadCurrentRecord then copies it into
    // the Edit fields; without the second call they would still hold the values of an earlier
    // record.
    ASSERT_TRUE(list.FindKey(StrToValueCode("4K7", 0)));
    list.LoadCurrentRecord();
    EXPECT_EQ(list.EditAmount, 12) << "9 as typed on screen, and 3 from the file";
    EXPECT_EQ(list.EditWattage, 2);
    // The list is in order of value: 2R2 goes in before 4K7, and 10K comes last. The window stays
    // on 4K7, which moves from place 1 of 2 to place 2 of 3.
    EXPECT_EQ(Find<QLabel>(window, "Panel3")->text(), "2:3")
        << "the window shows the record it was on, now second";
    EXPECT_EQ(amount->value(), 12);
    EXPECT_EQ(Bytes(DataFileName(FixedResistors)), before) << "the window saves when it closes";

    window->close();
    // A new list reads the file from disk, so the count proves what closing the window saved and
    // not what was in memory.
    auto saved = CreateRecordList(2);
    saved->CategoryIndex = FixedResistors;
    saved->LoadDataFile();
    EXPECT_EQ(saved->Count(), 3);
}

TEST_F(ImportTest, ThePreviewCountsNewAndMergedRecordsAndListsTheRefusedLines)
{
    WriteRecords(Tools, 1, [](TRecordList& list, int) {
        list.EditType = "SOLDERING IRON";
        list.EditAmount = 1;
        list.EditNotes = "30 W";
    });
    const QString file = work.FilePath(QStringLiteral("tools.csv"));
    WriteBytes(file, "Shelf,Type,Amount,Notes\r\n"
                     "A1,soldering iron,1,80 W station\r\n"
                     "A2,pliers,2,\r\n"
                     "A3,,4,no type\r\n"
                     "A4,tweezers,many,\r\n"
                     "A5,pliers,1,\r\n"
                     "A6,\"wire \"cutter,1,\r\n"
                     "A7,screwdriver,40000,\r\n");
    const bool previewed = Import(file, Tools, [&](QWidget* preview) {
        EXPECT_EQ(Text(preview, "TargetLabel"), "Into: Tools, its data file Tools.dat");
        EXPECT_EQ(Text(preview, "NewLabel"), "New records: 2") << "pliers and the empty type";
        EXPECT_EQ(Text(preview, "MergeLabel"), "Records that merge (amount added): 2");
        EXPECT_EQ(Text(preview, "RefusedLabel"), "Refused lines: 3");
        EXPECT_EQ(Text(preview, "IgnoredLabel"), "Columns not used: Shelf");
        EXPECT_EQ(Text(preview, "MergeNote"),
                  "A record that merges gets the file's amount added and takes its notes; a blank "
                  "cell keeps what the record holds.");
        const QStringList rows = RefusedRows(preview);
        ASSERT_EQ(rows.size(), 3) << rows.join('\n').toStdString();
        EXPECT_TRUE(rows[0].startsWith("5 | Amount | \"many\" is no whole number"))
            << rows[0].toStdString();
        EXPECT_TRUE(rows[1].startsWith("7 |")) << rows[1].toStdString();
        EXPECT_TRUE(rows[2].startsWith("8 | Amount | \"40000\"")) << rows[2].toStdString();
        ImportButton(preview);
    });
    ASSERT_TRUE(previewed);

    auto list = CreateRecordList(1);
    list->CategoryIndex = Tools;
    list->LoadDataFile();
    // One stored record and two new ones. The second pliers line made no record of its own but
    // added to the first, which is why the pliers end with 2 + 1 = 3.
    ASSERT_EQ(list->Count(), 3);
    ASSERT_TRUE(list->FindKey(std::string("SOLDERING IRON")));
    list->LoadCurrentRecord();
    EXPECT_EQ(list->EditAmount, 2);
    EXPECT_EQ(list->EditNotes, "80 W station");
    ASSERT_TRUE(list->FindKey(std::string("PLIERS")));
    list->LoadCurrentRecord();
    EXPECT_EQ(list->EditAmount, 3);
    EXPECT_TRUE(Shown.empty());
}

TEST_F(ImportTest, CancelChangesNothing)
{
    WriteRecords(Schematics, 2, [](TRecordList& list, int i) {
        list.EditName = i ? "AMPLIFIER" : "CLOCK";
        list.EditDescription = "board";
    });
    WriteRecords(FixedResistors, 1, [](TRecordList& list, int) {
        list.EditValue = StrToValueCode("4K7", 0);
        list.EditAmount = 5;
    });
    ASSERT_TRUE(QDir().mkpath(work.FilePath(QStringLiteral("in"))));
    // The CSV file gets a folder of its own because the loop rewrites it after the snapshot is
    // taken; beside the data files it could itself count as a change.
    const QString file = work.FilePath(QStringLiteral("in/parts.csv"));
    TRecordWindow* window = Open(FixedResistors);
    ASSERT_NE(window, nullptr);
    const auto before = FolderSnapshot();

    struct Case
    {
        uint8_t category;
        QByteArray csv;
    };
    // An import goes either into a data file or into the list of an open window, and Cancel must
    // leave both alone. Each file holds one record that merges and one that is new, so either kind
    // of change would show.
    const Case cases[] = {
        {Schematics, "Name,Description\r\nclock,new board\r\nradio,\r\n"}, // into the data file
        {FixedResistors, "Value,Amount\r\n4K7,3\r\n1K,2\r\n"},             // into the window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CategoryName(c.category).toStdString());
        WriteBytes(file, c.csv);
        bool chooserStayed = false;
        RunCommand("ImportFromCsv1", [&](QWidget* dialog) {
            Type(dialog, "Edit1", file);
            ChooseCategory(dialog, c.category);
            EXPECT_TRUE(ClickAnswering(dialog, "OKBtn", [&](QWidget* preview) {
                EXPECT_EQ(Text(preview, "NewLabel"), "New records: 1");
                EXPECT_EQ(Text(preview, "MergeLabel"), "Records that merge (amount added): 1");
                CancelButton(preview);
            }));
            // The visibility is read before the click on Cancel, which closes the dialog. The flag
            // starts as false, so a callback that does not run fails the test too.
            chooserStayed = dialog->isVisible();
            Click(dialog, "CancelBtn");
        });
        EXPECT_TRUE(chooserStayed) << "Cancel in the preview goes back to the choice";
    }
    EXPECT_EQ(window->List().Count(), 1);
    window->List().LoadCurrentRecord();
    EXPECT_EQ(window->List().EditAmount, 5);
    EXPECT_EQ(Find<QLabel>(window, "Panel3")->text(), "1:1");
    EXPECT_EQ(FolderSnapshot(), before);
}

// An import into a data file that cannot be saved says which file and why.
TEST_F(ImportTest, ASaveThatFailsSaysWhichFileAndWhyAndChangesNothing)
{
    WriteRecords(Schematics, 1, [](TRecordList& list, int) { list.EditName = "CLOCK"; });
    const QString file = work.FilePath(QStringLiteral("parts.csv"));
    WriteBytes(file, "Name,Description\r\nradio,\r\n");
    const auto before = FolderSnapshot();
    // The fault hits the opening of a file whose name begins with .Schema.dat, the file beside
    // Schema.dat that a save writes first. Reading the CSV file and Schema.dat itself still works,
    // so the import gets as far as the save. The fault lasts until this object goes out of scope.
    const ScopedFileFault readOnly([](const FileCall& call) {
        return call.Op == FileOp::Open && std::string_view(call.Path).starts_with(".Schema.dat")
                   ? FileFault::Error(EROFS)
                   : FileFault{};
    });
    QString said;
    RunCommand("ImportFromCsv1", [&](QWidget* dialog) {
        Type(dialog, "Edit1", file);
        ChooseCategory(dialog, Schematics);
        // The preview's Import closes it; the import's message follows.
        ModalSequence answers({ImportButton,
                               [&](QWidget* box) {
                                   said = qobject_cast<QMessageBox*>(box)->text();
                                   static_cast<QDialog*>(box)->reject();
                               }},
                              20000);
        // The answers have to be in place before this click, because it does not return until the
        // preview and the message after it are closed.
        Click(dialog, "OKBtn");
        EXPECT_EQ(answers.Answered(), 2u);
        // The import dialog is still open after the failed save, so the test has to close it.
        Click(dialog, "CancelBtn");
    });
    // The message names the data file with its full path, not the dot file whose opening failed,
    // and its reason is the system's text for EROFS.
    EXPECT_EQ(said, QStringLiteral("Nothing was imported into Schematics; its data file is as it "
                                   "was.\n\nError writing.\nFile: %1\nReason: Read-only file "
                                   "system.")
                        .arg(work.FilePath(QStringLiteral("Schema.dat"))));
    EXPECT_EQ(FolderSnapshot(), before);
}

TEST_F(ImportTest, AHostileFileGivesAClearMessageAndChangesNothing)
{
    WriteRecords(FixedResistors, 1, [](TRecordList& list, int) {
        list.EditValue = StrToValueCode("4K7", 0);
        list.EditAmount = 5;
    });
    const QString in = work.FilePath(QStringLiteral("in"));
    ASSERT_TRUE(QDir().mkpath(in));
    const auto path = [&](const char* name) { return QDir(in).filePath(QLatin1String(name)); };

    // 100 MB: a sparse file, so that the test writes almost nothing.
    {
        // The block closes the file before the import reads it. resize() extends it to 104857600
        // bytes without writing them, well above the limit of 64 MB.
        QFile big(path("big.csv"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write("Value,Amount\r\n");
        ASSERT_TRUE(big.resize(100 << 20));
    }
    QByteArray junk;
    // The formula gives the same bytes on each run, with values from 0 to 250, so the file holds
    // zero bytes, line breaks and bytes that are no valid text. The largest product, 65535 * 7919,
    // still fits an int.
    for (int i = 0; i < 65536; ++i)
        junk += char((i * 7919 + 13) % 251);
    WriteBytes(path("junk.csv"), junk);
    WriteBytes(path("longline.csv"),
               "Value,Amount\r\n4K7,\"" + QByteArray(1 << 20, 'x') + "\"\r\n");
    WriteBytes(path("unclosed.csv"), "Value,Amount\r\n\"4K7,3\r\n10K,2\r\n22K,1\r\n");
    WriteBytes(path("nokey.csv"), "Amount,Power\r\n3,1/4 W\r\n");
    // Nothing writes to this pipe, so an ordinary open for reading would wait without end. The
    // import has to look at the kind of file first.
    ASSERT_EQ(mkfifo(path("fifo.csv").toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(path("folder.csv")));

    struct Case
    {
        const char* file;
        bool previewed;   // a line problem shows in the preview, a file problem in a message
        bool importable;  // lines after the refused one can still be imported
        const char* says; // in the message, or in the refused line's reason
    };
    // The cases that expect no preview fail as a whole file, before any line can be listed. In
    // longline.csv the refused line is the only one, so nothing is left to import; missing.csv is
    // deliberately not created.
    const Case cases[] = {
        {"big.csv", false, false, "is larger than 64 MB"},
        {"junk.csv", false, false, "names no Value column"},
        {"longline.csv", true, false, "longer than"},
        {"unclosed.csv", true, true, "quote"},
        {"nokey.csv", false, false, "names no Value column"},
        {"fifo.csv", false, false, "is not a regular file"},
        {"folder.csv", false, false, "is a folder"},
        {"missing.csv", false, false, "cannot read"},
    };
    // The snapshot is taken after the test files are made, so that they do not count as a change.
    const auto before = FolderSnapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QString message;
        QStringList refused;
        bool importEnabled = true;
        const bool previewed = Import(
            path(c.file), FixedResistors,
            [&](QWidget* preview) {
                refused = RefusedRows(preview);
                importEnabled = Find<QAbstractButton>(preview, "OKBtn")->isEnabled();
                CancelButton(preview);
            },
            &message);
        EXPECT_EQ(previewed, c.previewed) << message.toStdString();
        if (c.previewed) {
            EXPECT_EQ(importEnabled, c.importable);
            // This must stop the test, since first() may not be called on an empty list.
            ASSERT_FALSE(refused.isEmpty());
            EXPECT_TRUE(refused.first().startsWith("2 |")) << refused.first().toStdString();
            EXPECT_TRUE(refused.first().contains(QLatin1String(c.says)))
                << refused.first().toStdString();
        } else {
            EXPECT_TRUE(message.startsWith("The file cannot be imported; nothing was changed."))
                << message.toStdString();
            EXPECT_TRUE(message.contains(QLatin1String(c.says))) << message.toStdString();
            EXPECT_TRUE(message.contains(path(c.file))) << "it says where";
        }
    }
    EXPECT_EQ(FolderSnapshot(), before);
    EXPECT_TRUE(Shown.empty());
}

TEST_F(ImportTest, AnImportPastTheRecordLimitKeepsItsRecordsAndShowsMessage13)
{
    // The list is filled exactly to the limit, with T00000 to T09999. The first line of the CSV
    // file merges with T00000 and the other two are new, which makes 10002 records: the limit
    // brings a warning but drops nothing.
    WriteRecords(Tools, RecordLimit, [](TRecordList& list, int i) {
        char type[16];
        std::snprintf(type, sizeof type, "T%05d", i);
        list.EditType = type;
        list.EditAmount = 1;
    });
    const QString file = work.FilePath(QStringLiteral("more.csv"));
    WriteBytes(file, "Type,Amount\r\nT00000,1\r\nNEW ONE,1\r\nNEW TWO,1\r\n");
    const bool previewed = Import(file, Tools, [&](QWidget* preview) {
        EXPECT_EQ(Text(preview, "LimitLabel"),
                  "After the import Tools holds more than 10000 records.");
        ImportButton(preview);
    });
    ASSERT_TRUE(previewed);
    // Comparing the whole list also proves that the message came once and that no other came with
    // it.
    EXPECT_EQ(Shown, std::vector<TMessage>{TMessage::RecordLimit});
    auto list = CreateRecordList(1);
    list->CategoryIndex = Tools;
    list->LoadDataFile();
    EXPECT_EQ(list->Count(), RecordLimit + 2);
}

TEST_F(ImportTest, ThePreviewListsWhatAMergeReplacesAndOnlyAClearedColumnEmptiesABlankCell)
{
    const QString file = work.FilePath(QStringLiteral("ics.csv"));
    WriteBytes(file, "Type,Amount,Notes\r\n74HC00,1,\r\n7400,2,drawer 9\r\n");
    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "Notes cleared" : "blank cells keep");
        // The data file is written anew in each pass, so both start from the same two records and
        // the amount comes to 5 + 1 = 6 each time.
        WriteRecords(DigitalICs, 2, [](TRecordList& list, int i) {
            list.EditType = i ? "7400" : "74HC00";
            list.EditAmount = 5;
            list.EditNotes = i ? "drawer 1" : "quad NAND";
        });
        const bool previewed = Import(file, DigitalICs, [&](QWidget* preview) {
            EXPECT_EQ(Text(preview, "ReplaceLabel"), "Fields a merge replaces: 1");
            EXPECT_EQ(GridRows(preview, "StringGrid2"),
                      QStringList{"3 | 7400 | Notes | drawer 1 | drawer 9"});
            auto* box = Find<QCheckBox>(preview, "ClearNotes");
            ASSERT_NE(box, nullptr);
            EXPECT_FALSE(box->isChecked()) << "off by default";
            EXPECT_EQ(box->accessibleName(), "Notes");
            if (clear) {
                preview->activateWindow();
                // A shortcut with Alt works in the active window alone, and the key press needs a
                // widget with the focus to go to. Both can arrive late after activateWindow, so
                // the test waits for them.
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    QWidget* focus = QApplication::focusWidget();
                    return preview->isActiveWindow() && focus && preview->isAncestorOf(focus);
                }));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
                EXPECT_TRUE(QTest::qWaitFor([&] { return box->isChecked(); }));
                EXPECT_EQ(Text(preview, "ReplaceLabel"), "Fields a merge replaces: 2");
                EXPECT_EQ(GridRows(preview, "StringGrid2"),
                          (QStringList{"2 | 74HC00 | Notes | quad NAND | (empty)",
                                       "3 | 7400 | Notes | drawer 1 | drawer 9"}));
            }
            ImportButton(preview);
        });
        ASSERT_TRUE(previewed);
        auto list = CreateRecordList(1);
        list->CategoryIndex = DigitalICs;
        list->LoadDataFile();
        ASSERT_TRUE(list->FindKey(std::string("74HC00")));
        list->LoadCurrentRecord();
        EXPECT_EQ(list->EditAmount, 6);
        EXPECT_EQ(list->EditNotes, clear ? "" : "quad NAND");
        ASSERT_TRUE(list->FindKey(std::string("7400")));
        list->LoadCurrentRecord();
        EXPECT_EQ(list->EditNotes, "drawer 9");
    }
}

TEST_F(ImportTest, ATypedFileNameChoosesItsCategoryAsBrowseDoes)
{
    RunCommand("ImportFromCsv1", [&](QWidget* dialog) {
        auto* box = Find<QComboBox>(dialog, "ComboBox1");
        // The start is a category that neither file name stands for, so the change to Fixed
        // Resistors can come from nothing but the typed name.
        ChooseCategory(dialog, DigitalICs);
        // The name matches in lower case, and the file does not exist: the choice follows from the
        // name and not from the contents.
        Type(dialog, "Edit1", work.FilePath(QStringLiteral("export/fixed resistors.csv")));
        EXPECT_EQ(box->currentText(), CategoryName(FixedResistors));
        Type(dialog, "Edit1", work.FilePath(QStringLiteral("export/bought.csv")));
        EXPECT_EQ(box->currentText(), CategoryName(FixedResistors)) << "another name leaves it";
        Click(dialog, "CancelBtn");
    });
}

TEST_F(ImportTest, EveryListOfCategoriesFollowsTheMenus)
{
    // Finds the category of a menu entry through the menu table, by object name; -1 marks an entry
    // that opens no category.
    const auto CategoryOfAction = [](const QAction* action) {
        for (const TMenuItem& item : MenuItems)
            if (item.Command == TMenuCommand::Category &&
                action->objectName() == QLatin1String(item.Name))
                return int(item.Category);
        return -1;
    };
    QStringList menus;
    // The category entries of the menu bar, menu by menu, as the user sees them.
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        // A submenu is walked at the place where it stands, so the names come out in the order in
        // which a user reads the menus from top to bottom. The function calls itself and so needs
        // a named std::function.
        for (QAction* action : menu->actions()) {
            if (action->menu())
                walk(action->menu());
            else if (const int c = CategoryOfAction(action); c >= 0)
                menus << CategoryName(static_cast<uint8_t>(c));
        }
    };
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu())
            walk(top->menu());
    // Checked first, so that two lists that are both empty or too short cannot pass as equal
    // below.
    ASSERT_EQ(menus.size(), CategoryCount);

    const auto items = [](QComboBox* box) {
        QStringList names;
        for (int i = 0; i < box->count(); ++i)
            names << box->itemText(i);
        return names;
    };
    for (const char* command : {"ImportFromCsv1", "ExportToCsv1"}) {
        SCOPED_TRACE(command);
        RunCommand(command, [&](QWidget* dialog) {
            EXPECT_EQ(items(Find<QComboBox>(dialog, "ComboBox1")), menus);
            Click(dialog, "CancelBtn");
        });
    }
    // The dialog is not shown, so its list must already be filled when it is constructed.
    TShoppingAddDlg add(frame.get());
    EXPECT_EQ(items(add.findChild<QComboBox*>(QStringLiteral("ComboBox1"))), menus);
}

TEST_F(ImportTest, PartFactsGoOutWithAnExportAndComeBackWithAnImport)
{
    WriteRecords(FixedResistors, 2, [](TRecordList& list, int i) {
        list.EditValue = StrToValueCode(i ? "10K" : "4K7", 0);
        list.EditAmount = 5;
        list.EditWattage = 0;
    });
    const TPartKey part = PartKeyOfCode(FixedResistors, StrToValueCode("4K7", 0));
    // The facts are kept apart from the record list, under the key of the part. They are given in
    // the order of the CSV columns: location, minimum, datasheet.
    PartFacts().SetFacts(part, {"Drawer 2", 10, ""});

    const QString exported = work.FilePath(QStringLiteral("resistors.csv"));
    RunCommand("ExportToCsv1", [&](QWidget* dialog) {
        ChooseCategory(dialog, FixedResistors);
        Type(dialog, "Edit1", exported);
        Click(dialog, "OKBtn");
    });
    // The 10K resistor has no facts, so its last three cells are blank, while its columns stay in
    // place.
    EXPECT_EQ(Bytes(exported), "Value,Amount,Power,Code,Location,Minimum,Datasheet\r\n"
                               "4K70,5,,2047,Drawer 2,10,\r\n"
                               "10K,5,,4001,,,\r\n");

    const QString file = work.FilePath(QStringLiteral("moved.csv"));
    // The amount of 0 makes the line merge without changing the stock. It moves the part to Drawer
    // 5 and leaves Minimum blank, so the grid of replaced fields must show the location alone.
    WriteBytes(file, "Value;Amount;Location;Minimum\r\n4K7;0;Drawer 5;\r\n");
    const bool previewed = Import(file, FixedResistors, [&](QWidget* preview) {
        EXPECT_EQ(Text(preview, "SeparatorLabel"), "Fields separated by semicolons");
        EXPECT_EQ(GridRows(preview, "StringGrid2"),
                  QStringList{"2 | 4K70 | Location | Drawer 2 | Drawer 5"});
        EXPECT_NE(Find<QCheckBox>(preview, "ClearMinimum"), nullptr);
        ImportButton(preview);
    });
    ASSERT_TRUE(previewed);
    EXPECT_EQ(PartFacts().Facts(part), (TFacts{"Drawer 5", 10, ""}))
        << "the blank Minimum cell kept the minimum";
    // A second object reads the same path from disk, which tells saved facts from facts that are
    // merely held in memory.
    EXPECT_EQ(TPartFacts(PartFacts().Path()).Facts(part).Location, "Drawer 5") << "saved";
}
