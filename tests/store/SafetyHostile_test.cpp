// SPDX-License-Identifier: GPL-3.0-or-later

// Hostile data files: header fields at their extremes, counts of -32768 and 32767
// on short files, texts without their zero at every limit, files cut at every
// byte, a list over capacity, a 100 MB file, and data files that are a folder, a
// FIFO, a link loop or unreadable. No crash, no hang, the described outcome, and
// nothing written that was not asked for.

#include "SafetySupport.h"

#include <gtest/gtest.h>

#include <map>
#include <system_error>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using SafetyHostile = StoreTest;

std::string Word(int value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string Header(int signature, int format, int category, int count)
{
    return Word(signature) + Word(format) + Word(category) + Word(count);
}

std::string HeaderOf(int kind, int count)
{
    return Header(FileSignature, FileFormatTag, CategoryTagBase + CategoryOfKind(kind), count);
}

// The bytes of one record of `kind`; `texts` replaces the file bytes of a text
// field (zero included), every other text is "T<field>" and its zero.
std::string RecordBytes(int kind, int n, const std::map<Field, std::string>& texts = {})
{
    const TKindInfo& info = KindInfo(static_cast<uint8_t>(kind));
    std::string bytes;
    for (int i = 0; i < info.FieldCount; ++i) {
        const Field field = info.FileFields[static_cast<size_t>(i)];
        if (IsTextField(field)) {
            const auto given = texts.find(field);
            bytes += given != texts.end() ? given->second
                                          : "T" + std::to_string(static_cast<int>(field)) + "-" +
                                                std::to_string(n) + '\0';
        } else if (field == Field::Wattage) {
            bytes += static_cast<char>(n);
        } else {
            bytes += Word(field == info.Key ? n : -n);
        }
    }
    return bytes;
}

void RemoveAllFiles()
{
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path()))
        std::filesystem::remove_all(entry.path());
}

struct LoadResult
{
    std::string threw; // "" or the exception's type
    int count = 0;
    std::vector<TMessage> shown;
    bool incomplete = false;
};

// Loads the data file of `kind` and checks that the load wrote nothing.
LoadResult Load(std::vector<TMessage>& shown, int kind, TRecordList* into = nullptr)
{
    const std::vector<std::string> namesBefore = FolderNames(std::filesystem::current_path());
    std::unique_ptr<TRecordList> own;
    if (!into) {
        own = NewList(kind);
        into = own.get();
    }
    const std::string path = into->DataFilePath();
    std::error_code ignored;
    const bool regular = std::filesystem::is_regular_file(path, ignored);
    const std::string bytesBefore = regular ? ReadBytes(path) : "";
    shown.clear();
    LoadResult result;
    try {
        into->LoadDataFile();
    } catch (const ECorrupted&) {
        result.threw = "ECorrupted";
    } catch (const EListError&) {
        result.threw = "EListError";
    } catch (const std::system_error&) {
        result.threw = "system_error";
    }
    result.count = into->Count();
    result.shown = shown;
    result.incomplete = into->LoadWasIncomplete();
    EXPECT_EQ(FolderNames(std::filesystem::current_path()), namesBefore) << "a load wrote a file";
    EXPECT_TRUE(!regular || ReadBytes(path) == bytesBefore) << "a load changed the file";
    return result;
}

TEST_F(SafetyHostile, HeaderFieldsAtTheirExtremes)
{
    const std::string record = RecordBytes(1, 1);
    struct Row
    {
        int signature, format, category, count;
        const char* threw;
        int loaded;
    };
    const int ok = FileSignature, fmt = FileFormatTag, cat = CategoryTagBase; // category 0
    const Row rows[] = {
        {-32768, fmt, cat, 1, "ECorrupted", 0},  {-1, fmt, cat, 1, "ECorrupted", 0},
        {0, fmt, cat, 1, "ECorrupted", 0},       {ok + 1, fmt, cat, 1, "ECorrupted", 0},
        {32767, fmt, cat, 1, "ECorrupted", 0},   {ok, -32768, cat, 1, "ECorrupted", 0},
        {ok, 0, cat, 1, "ECorrupted", 0},        {ok, fmt - 1, cat, 1, "ECorrupted", 0},
        {ok, 32767, cat, 1, "ECorrupted", 0},    {ok, fmt, -32768, 1, "ECorrupted", 0},
        {ok, fmt, 0, 1, "ECorrupted", 0},        {ok, fmt, cat - 1, 1, "ECorrupted", 0},
        {ok, fmt, cat + 1, 1, "ECorrupted", 0}, // another category's file
        {ok, fmt, cat + 17, 1, "ECorrupted", 0}, {ok, fmt, cat + 18, 1, "ECorrupted", 0},
        {ok, fmt, 32767, 1, "ECorrupted", 0},    {ok, fmt, cat, 1, "", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(ToHex(Header(row.signature, row.format, row.category, row.count)));
        WriteBytes("Digital.dat",
                   Header(row.signature, row.format, row.category, row.count) + record);
        const LoadResult result = Load(Shown, 1);
        EXPECT_EQ(result.threw, row.threw);
        EXPECT_EQ(result.count, row.loaded);
        EXPECT_TRUE(result.shown.empty());
    }
    // Files shorter than a header, at every length.
    const std::string header = HeaderOf(1, 1);
    for (size_t length = 0; length < FileHeaderSize; ++length) {
        WriteBytes("Digital.dat", header.substr(0, length));
        EXPECT_EQ(Load(Shown, 1).threw, "ECorrupted") << length;
    }
}

// For every kind: counts at the 16-bit extremes on files that hold fewer records,
// and a two-record file cut at every byte.
TEST_F(SafetyHostile, CountsAndCutsOnShortFiles)
{
    for (int kind = 1; kind <= 7; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        const std::string file = NewList(kind)->DataFilePath();
        const std::string first = RecordBytes(kind, 1), second = RecordBytes(kind, 2);
        struct Row
        {
            int count;
            std::string records;
            int loaded;
            bool message;    // DataFileCorrupted shown once
            bool incomplete; // bytes left unread
        };
        const Row rows[] = {
            {-32768, first + second, 0, false, true},
            {-1, first, 0, false, true},
            {0, "", 0, false, false},
            {-32768, "", 0, false, false},
            {32767, first + second, 2, true, true},
            {32767, "", 0, true, true},
            {32767, first + second.substr(0, second.size() / 2), 1, true, true},
            {3, first + second, 2, true, true},
            {1, first + second, 1, false, true},
            {2, first + second, 2, false, false},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE("count " + std::to_string(row.count) + ", " +
                         std::to_string(row.records.size()) + " bytes of records");
            WriteBytes(file, HeaderOf(kind, row.count) + row.records);
            const LoadResult result = Load(Shown, kind);
            EXPECT_EQ(result.threw, "");
            EXPECT_EQ(result.count, row.loaded);
            EXPECT_EQ(result.shown, row.message ? std::vector<TMessage>{TMessage::DataFileCorrupted}
                                                : std::vector<TMessage>{});
            EXPECT_EQ(result.incomplete, row.incomplete);
        }

        const std::string whole = HeaderOf(kind, 2) + first + second;
        for (size_t length = FileHeaderSize; length < whole.size(); ++length) {
            SCOPED_TRACE("cut at " + std::to_string(length));
            WriteBytes(file, whole.substr(0, length));
            auto list = NewList(kind);
            const LoadResult result = Load(Shown, kind, list.get());
            EXPECT_EQ(result.threw, "");
            EXPECT_EQ(result.count, length >= FileHeaderSize + first.size() ? 1 : 0);
            EXPECT_EQ(result.shown, std::vector<TMessage>{TMessage::DataFileCorrupted});
            EXPECT_TRUE(result.incomplete);
            // The save keeps the cut file as a backup and writes what was loaded.
            list->SaveDataFile();
            EXPECT_TRUE(ReadBytes(file + ".bak") == whole.substr(0, length));
            EXPECT_TRUE(ReadBytes(file) == HeaderOf(kind, result.count) +
                                               first.substr(0, result.count ? first.size() : 0));
            std::filesystem::remove(file + ".bak");
        }
    }
}

// Each text field of each kind: at its limit, one byte over, and cut off by the
// end of the file, as the second of two records.
TEST_F(SafetyHostile, TextsWithoutTheirZero)
{
    for (int kind = 1; kind <= 7; ++kind) {
        const TKindInfo& info = KindInfo(static_cast<uint8_t>(kind));
        const std::string file = NewList(kind)->DataFilePath();
        for (int i = 0; i < info.FieldCount; ++i) {
            const Field field = info.FileFields[static_cast<size_t>(i)];
            if (!IsTextField(field))
                continue;
            const size_t limit = TextLimit(field); // without the zero
            struct Row
            {
                const char* name;
                std::string bytes; // the field's bytes in the file
                bool last;         // nothing follows the field
                bool loads;
            };
            const std::string full(limit, 'x');
            const Row rows[] = {
                {"at the limit", full + '\0', false, true},
                {"one byte over", full + 'y' + '\0', false, false},
                {"far over", full + std::string(1000, 'y') + '\0', false, false},
                {"at the limit, no zero, end of file", full, true, false},
                {"short, no zero, end of file", "ab", true, false},
                {"nothing, end of file", "", true, false},
            };
            for (const Row& row : rows) {
                SCOPED_TRACE("kind " + std::to_string(kind) + " field " +
                             std::to_string(static_cast<int>(field)) + ": " + row.name);
                std::string second = RecordBytes(kind, 2, {{field, row.bytes}});
                if (row.last) {
                    const std::string probe =
                        RecordBytes(kind, 2, {{field, std::string(1, '\x01')}});
                    second = second.substr(0, probe.find('\x01')) + row.bytes;
                }
                WriteBytes(file, HeaderOf(kind, 2) + RecordBytes(kind, 1) + second);
                auto list = NewList(kind);
                const LoadResult result = Load(Shown, kind, list.get());
                EXPECT_EQ(result.threw, "");
                EXPECT_EQ(result.count, row.loads ? 2 : 1);
                EXPECT_EQ(result.shown, row.loads
                                            ? std::vector<TMessage>{}
                                            : std::vector<TMessage>{TMessage::DataFileCorrupted});
                if (row.loads) {
                    // The second record sorts last in every kind.
                    EXPECT_EQ(list->Items(1).Text(field), full);
                }
            }
        }
    }
}

// A file holding more records than a list can: the records up to the capacity
// stay, the list error reaches the caller, and the next save keeps a backup.
TEST_F(SafetyHostile, MoreRecordsThanTheListHolds)
{
    constexpr int Stored = TRecordList::MaxListSize + 5;
    std::string bytes = HeaderOf(2, 32767);
    for (int i = 0; i < Stored; ++i)
        bytes += Word(i - 16000) + Word(1) + '\x02';
    WriteBytes("ResFix.dat", bytes);
    auto list = NewList(2);
    const LoadResult result = Load(Shown, 2, list.get());
    EXPECT_EQ(result.threw, "EListError");
    EXPECT_EQ(result.count, TRecordList::MaxListSize);
    EXPECT_TRUE(result.incomplete);
    list->SaveDataFile();
    EXPECT_TRUE(ReadBytes("ResFix.dat.bak") == bytes);
    EXPECT_EQ(ReadBytes("ResFix.dat").size(),
              FileHeaderSize + size_t{5} * TRecordList::MaxListSize);
}

// A 100 MB file: the records the header counts, then zeros. The load reads what it
// needs, not the whole file; the save keeps the whole file as a backup.
TEST_F(SafetyHostile, HundredMegabyteFile)
{
    constexpr off_t Size = 100 << 20;
    struct Row
    {
        const char* name;
        int kind;
        int count;
        int loaded;
    };
    const Row rows[] = {
        {"three records, then zeros", 2, 3, 3},
        // Zeros are kind-1 records with the empty type: the first one stays, the
        // others are dropped as repeats of its key.
        {"zeros as records", 1, 32767, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RemoveAllFiles();
        auto list = NewList(row.kind);
        const std::string file = list->DataFilePath();
        std::string head = HeaderOf(row.kind, row.count);
        if (row.kind == 2)
            for (int i = 0; i < row.count; ++i)
                head += Word(i) + Word(i) + '\x01';
        WriteBytes(file, head);
        std::filesystem::resize_file(file, Size);
        const LoadResult result = Load(Shown, row.kind, list.get());
        EXPECT_EQ(result.threw, "");
        EXPECT_EQ(result.count, row.loaded);
        EXPECT_TRUE(result.shown.empty());
        EXPECT_TRUE(result.incomplete);
        list->SaveDataFile();
        EXPECT_EQ(std::filesystem::file_size(file + ".bak"), static_cast<uintmax_t>(Size));
        EXPECT_LT(std::filesystem::file_size(file), 100u);
    }
}

// The data file of kind 1 is something no data file should be. A list whose load
// threw saves nothing; a list given a record after it refuses to replace it.
TEST_F(SafetyHostile, DataFileThatIsNoFile)
{
    struct Row
    {
        const char* name;
        void (*make)();
    };
    const Row rows[] = {
        {"a folder", [] { std::filesystem::create_directory("Digital.dat"); }},
        {"a FIFO", [] { ASSERT_EQ(::mkfifo("Digital.dat", 0600), 0); }},
        {"a link loop",
         [] {
             std::filesystem::create_symlink("loop", "Digital.dat");
             std::filesystem::create_symlink("Digital.dat", "loop");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RemoveAllFiles();
        row.make();
        const auto status = std::filesystem::symlink_status("Digital.dat");
        const std::vector<std::string> names = FolderNames(Dir());

        // In a child, so that a load that waits for a FIFO writer cannot hang the
        // suite: the alarm ends it and the test fails.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(20);
            int failures = 0;
            auto list = NewList(1);
            try {
                list->LoadDataFile();
                failures |= 1; // must not load
            } catch (const std::system_error&) {
            } catch (const ECorrupted&) {
            } catch (...) {
                failures |= 2;
            }
            try {
                list->SaveDataFile(); // nothing to save after a failed load
            } catch (...) {
                failures |= 4;
            }
            list->EditType = "7400";
            list->AddFromEditBuffer();
            try {
                list->SaveDataFile();
                failures |= 8; // the unreadable file must not be replaced
            } catch (const EErro&) {
            }
            ::_exit(failures);
        }
        int wait = 0;
        ::waitpid(child, &wait, 0);
        ASSERT_TRUE(WIFEXITED(wait)) << "the child ended by signal " << WTERMSIG(wait);
        EXPECT_EQ(WEXITSTATUS(wait), 0);
        EXPECT_EQ(FolderNames(Dir()), names);
        EXPECT_EQ(std::filesystem::symlink_status("Digital.dat").type(), status.type());
    }
}

// A data file without read permission in a folder the user cannot write to. Root
// reads everything, so as root the load runs in a child that becomes "nobody".
TEST_F(SafetyHostile, UnreadableFile)
{
    auto source = NewList(1);
    FillList(*source, 20, 5);
    source->SaveDataFile();
    const std::string bytes = ReadBytes("Digital.dat");
    ASSERT_EQ(::chmod("Digital.dat", 0), 0);
    ASSERT_EQ(::chmod(Dir().c_str(), 0555), 0);

    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(100);
        int failures = 0;
        auto list = NewList(1);
        try {
            list->LoadDataFile();
            failures |= 1;
        } catch (const std::system_error& error) {
            failures |= error.code().value() == EACCES ? 0 : 2;
        }
        failures |= list->Count() == 0 ? 0 : 4;
        try {
            list->SaveDataFile();
        } catch (...) {
            failures |= 8;
        }
        list->EditType = "7400";
        list->AddFromEditBuffer();
        try {
            list->SaveDataFile();
            failures |= 16;
        } catch (const EErro&) {
            failures |= StoreError == TMessage::NoFreeSpace ? 0 : 32;
        }
        ::_exit(failures);
    }
    int wait = 0;
    ::waitpid(child, &wait, 0);
    ::chmod(Dir().c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(wait));
    EXPECT_EQ(WEXITSTATUS(wait), 0);
    EXPECT_EQ(FolderNames(Dir()), std::vector<std::string>{"Digital.dat"});
    ::chmod("Digital.dat", 0600);
    EXPECT_TRUE(ReadBytes("Digital.dat") == bytes);
}

} // namespace
