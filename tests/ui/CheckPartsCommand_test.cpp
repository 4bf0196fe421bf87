// SPDX-License-Identifier: GPL-3.0-or-later

// `vexal check-parts` as a user runs it: the real executable, with no display
// and no Qt platform named, against data files it must leave exactly as they
// were; its table, summary and exit status, and its errors.

#include "support/TempWorkDir.h"

#include "store/Categories.h"
#include "store/PartFacts.h"
#include "store/RecordList.h"
#include "store/ValueCodec.h"
#include "tests/CategoryIndexes.h"
#include "windows/PartsChoices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <map>

#include <sys/stat.h>

namespace {

// Runs the built vexal program as a child process in a temporary folder and compares its exit
// status, standard output and standard error with the expected ones. MakeData first writes a small
// stock through the store's own classes, and Write puts the parts lists beside it; RunVexal then
// starts the program there and returns a TRun. Because the child shares only files with the test,
// everything it is to know has to be on disk before it starts. Snapshot, taken before and after
// the runs, shows whether the data folder was touched.
struct TRun
{
    // Stays -1 when the program did not end normally, a status that no test expects.
    int Exit = -1;
    std::string Out;
    std::string Err;
};

// Waits up to 30 seconds for the program to end. On a failure it records a test failure and
// returns a TRun with Exit -1 and empty texts, so callers need no check of their own.
TRun RunVexal(const TempWorkDir& work, const QStringList& arguments)
{
    QProcess vexal;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Taken out so that the outcome does not depend on the display, platform or data folder set in
    // the shell that runs the tests.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "VEXAL_DATA"})
        env.remove(QString::fromLatin1(name));
    // Puts the home inside the work folder, where there is no Vexal folder; the case without
    // --data relies on that.
    env.insert(QStringLiteral("HOME"), work.Path());
    // The child has to look for its settings where SavePartsColumns, called in the test's own
    // process, has put them.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.ConfigPath());
    vexal.setProcessEnvironment(env);
    // Lets the arguments name files relative to the work folder, such as "board.csv" and "data".
    vexal.setWorkingDirectory(work.Path());
    vexal.start(QStringLiteral(VEXAL_BINARY_DIR "/vexal"), arguments);
    TRun run;
    // waitForFinished also returns false when the program could not be started, so a missing
    // executable ends up here too.
    if (!vexal.waitForFinished(30000) || vexal.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "vexal did not end";
        vexal.kill();
        // Waits once more after the kill, so that the QProcess is not destroyed while its child
        // still runs.
        vexal.waitForFinished();
        return run;
    }
    run.Exit = vexal.exitCode();
    run.Out = vexal.readAllStandardOutput().toStdString();
    run.Err = vexal.readAllStandardError().toStdString();
    return run;
}

// Stores one record by way of the list's edit buffer. The list's CategoryIndex has to be set
// before, because the notation in which a value key is read depends on it.
void Add(TRecordList& list, const char* key, int16_t amount, int16_t voltage = 0)
{
    // Lists keyed by value take the key as a number code, the others as the type text itself:
    // "4K7" is converted, "NE555" is not.
    if (list.Info().KeyIsValue())
        list.EditValue = StrToValueCode(key, CategoryNotation(list.CategoryIndex));
    else
        list.EditType = key;
    list.EditAmount = amount;
    list.EditVoltage = voltage;
    list.AddFromEditBuffer();
}

// The data folder "data" with a little stock and a location for 4K7.
void MakeData(const TempWorkDir& work)
{
    ASSERT_TRUE(QDir(work.Path()).mkdir(QStringLiteral("data")));
    const QString old = QDir::currentPath();
    // The store is given no folder when it saves, so the current folder is switched to "data" for
    // the writing and set back at the end.
    QDir::setCurrent(work.FilePath(QStringLiteral("data")));
    for (const auto& [category, records] :
         std::map<uint8_t, std::vector<std::pair<const char*, int16_t>>>{
             {FixedResistors, {{"4K7", 20}, {"10K", 3}}},
             {FixedCapacitors, {{"100N", 30}}},
             {AnalogICs, {{"NE555", 4}}}}) {
        auto list = CreateRecordList(Categories[category].Kind);
        list->CategoryIndex = category;
        // Each record gets a voltage of 50; the amounts are what the expected tables are worked
        // out from.
        for (const auto& [key, amount] : records)
            Add(*list, key, amount, 50);
        list->SaveDataFile();
    }
    TPartFacts facts;
    // 2047 is the value code of 4K7, so this location belongs to the first resistor record. It is
    // the only one set, which is why the other rows have an empty Location.
    facts.SetFacts(PartKeyOfCode(FixedResistors, 2047), {"Drawer 2", 0, ""});
    QDir::setCurrent(old);
}

// Replaces the whole file if it exists. The file is closed on return, so a program started
// afterwards reads the complete contents.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Every file under `folder` with its bytes and its modification time in ns.
std::map<QString, std::pair<QByteArray, int64_t>> Snapshot(const QString& folder)
{
    std::map<QString, std::pair<QByteArray, int64_t>> files;
    // Hidden files and subfolders are included, so a temporary or lock file left behind would show
    // up as a difference.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        struct stat info
        {
        };
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        // Seconds are widened to 64 bits before the multiplication: about 1.7 x 10^9 s become 1.7
        // x 10^18 ns, which still fits.
        files[path] = {file.readAll(),
                       int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
    }
    return files;
}

using ::testing::HasSubstr;

TEST(CheckPartsCommand, PrintsTheTableAndTheSummaryAndSaysByItsStatus)
{
    const TempWorkDir work;
    MakeData(work);
    // The first two quantities are empty, so the need is counted from the designators: R1-R3 makes
    // 3 and "C1 C2" makes 2.
    Write(work.FilePath(QStringLiteral("board.csv")),
          "Reference,Value,Qty\nR1-R3,4.7k,\nC1 C2,100nF,\nU1,NE555,1\n");
    // Differs in separator and header words and has no quantity column. R1-R4 needs 4 of the 10K,
    // of which 3 are in stock, hence "short by 1".
    Write(work.FilePath(QStringLiteral("short.csv")),
          "Designator;Value\nR1-R4;10k\nU1;NE555P\nJ1;Conn\n");
    const auto before = Snapshot(work.FilePath(QStringLiteral("data")));

    struct Case
    {
        QStringList arguments;
        // 0 when every line has enough stock, 2 when a line is short, missing or to choose, and 1
        // when the command could not be carried out.
        int exit;
        // Each part is searched for on its own, so neither the order of the parts nor other output
        // between them is checked.
        std::vector<std::string> out; // lines (or parts of them) on standard output
        // Empty means that standard error must be empty. With --csv the summary is expected here,
        // which keeps standard output pure CSV.
        std::string err;              // a part of standard error
    };
    // With --boards 7 the needs are 3 x 7 = 21 of 20 resistors, 2 x 7 = 14 of 30 capacitors and 7
    // of 4 NE555: one line enough, two short.
    const std::vector<Case> cases = {
        {{"check-parts", "board.csv", "--data", "data"},
         0,
         {"Line  Designators  Value or type  Needed  In stock  Location  State   Category",
          "   2  R1-R3        4.7k                3        20  Drawer 2  enough  Fixed Resistors",
          "   3  C1 C2        100nF               2        30            enough  Fixed Capacitors",
          "3 lines: 3 enough, 0 short, 0 missing, 0 to choose"},
         ""},
        {{"check-parts", "board.csv", "--data", "data", "--boards", "7"},
         2,
         {"  21        20  Drawer 2  short by 1",
          "3 lines: 1 enough, 2 short, 0 missing, 0 to choose"},
         ""},
        {{"check-parts", "short.csv", "--csv", "--data", "data"},
         2,
         {"Line,Designators,Value or type,Needed,In stock,Location,State,Category\r\n"
          "2,R1-R4,10k,4,3,,short by 1,Fixed Resistors\r\n"
          "3,U1,NE555P,1,,,\"to choose (NE555P is not in stock, NE555 is)\",Digital IC's or "
          "Analog IC's\r\n"
          "4,J1,Conn,1,,,not in stock,any\r\n"},
         "3 lines: 0 enough, 1 short, 1 missing, 1 to choose"},
        {{"check-parts", "missing.csv", "--data", "data"}, 1, {}, "vexal: cannot read "},
        {{"check-parts", "board.csv", "--data", "nowhere"},
         1,
         {},
         "vexal: the data folder nowhere is not there"},
        {{"check-parts", "board.csv", "--boards", "1001", "--data", "data"},
         1,
         {},
         "--boards takes a whole number of 1 to 1000, not 1001"},
        {{"check-parts"}, 1, {}, "check-parts needs the parts list's file"},
        {{"check-parts", "board.csv", "--colour"}, 1, {}, "Unknown option 'colour'"},
        // Without --data: ~/Vexal, which this home does not have.
        {{"check-parts", "board.csv"}, 1, {}, "Vexal is not there"},
        {{"--version"}, 0, {"vexal 1.0\n"}, ""},
        {{"--help"}, 0, {"check-parts FILE", "--boards <N>", "--csv", "--data <DIR>"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const TRun run = RunVexal(work, c.arguments);
        EXPECT_EQ(run.Exit, c.exit) << run.Err;
        for (const std::string& part : c.out)
            EXPECT_THAT(run.Out, HasSubstr(part));
        if (c.err.empty())
            EXPECT_EQ(run.Err, "");
        else
            EXPECT_THAT(run.Err, HasSubstr(c.err));
    }
    // The data files, Parts.csv included, are read and never written.
    EXPECT_EQ(Snapshot(work.FilePath(QStringLiteral("data"))), before);
}

// Columns the user mapped in the window are the command's too, also for a file
// with a title above its header; a file exported again with other columns is
// read by its header's names.
TEST(CheckPartsCommand, UsesTheColumnsMappedInTheWindow)
{
    const TempWorkDir work;
    MakeData(work);
    const QString board = work.FilePath(QStringLiteral("board.csv"));
    // None of these header words is recognised by itself, so the first run has to fail until the
    // mapping is saved.
    Write(board, "Board 7, rev A\nWo,Wert,Anzahl\nR1 R2,4.7k,\nU1,NE555,1\n");
    const QStringList check = {"check-parts", "board.csv", "--data", "data"};

    TRun run = RunVexal(work, check);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_THAT(run.Err, HasSubstr("no header line names the designators"));

    TPartsMapping mapping;
    // The header's words are stored along with the column numbers, which count from 0; they tell
    // the header line from the title above it.
    mapping.Header = {"Wo", "Wert", "Anzahl"};
    mapping.Columns[TPartsColumn::Designators] = 0;
    mapping.Columns[TPartsColumn::Value] = 1;
    mapping.Columns[TPartsColumn::Quantity] = 2;
    // Saved under the path of board.csv, for the child process to find at its next start.
    SavePartsColumns(board, mapping);
    run = RunVexal(work, check);
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_THAT(run.Out, HasSubstr("   3  R1 R2        4.7k                2        20  Drawer 2"));
    EXPECT_THAT(run.Out, HasSubstr("2 lines: 2 enough, 0 short, 0 missing, 0 to choose"));

    // The same path now holds a header that does not match the saved mapping, so the columns have
    // to be found by their names again.
    Write(board, "Reference,Value\nR1,10k\n");
    run = RunVexal(work, check);
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_THAT(run.Out, HasSubstr("1 line: 1 enough"));
}

} // namespace
