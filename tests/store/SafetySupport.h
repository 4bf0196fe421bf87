// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Shared pieces of the data-safety tests: lists of every kind filled with records
// that reach the text limits and a look at what a folder holds.

#include "StoreTestSupport.h"
#include "tests/RecordDump.h"

#include "store/Categories.h"
#include "store/DataFile.h"
#include "store/PosixFile.h"
#include "store/RecordList.h"
#include "store/Records.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

// The first category whose records are of `kind`.
inline uint8_t CategoryOfKind(int kind)
{
    for (uint8_t c = 0; c < CategoryCount; ++c)
        if (Categories[c].Kind == kind)
            return c;
    throw std::out_of_range("no category of kind " + std::to_string(kind));
}

inline std::unique_ptr<TRecordList> NewList(int kind)
{
    auto list = CreateRecordList(static_cast<uint8_t>(kind));
    list->CategoryIndex = CategoryOfKind(kind);
    return list;
}

// A text of `length` bytes drawn from every non-zero byte value.
inline std::string RandomText(std::mt19937& random, size_t length)
{
    std::uniform_int_distribution<int> byte(1, 255);
    std::string text(length, ' ');
    for (char& c : text)
        c = static_cast<char>(byte(random));
    return text;
}

// Fills `list` with `count` records of distinct keys. Text lengths are spread over
// 0..limit with the limits themselves and their neighbours often; numbers cover
// the whole 16-bit range. The same seed gives the same records.
inline void FillList(TRecordList& list, int count, unsigned seed)
{
    std::mt19937 random(seed);
    const TKindInfo& info = list.Info();
    auto length = [&](size_t limit) {
        const size_t pick = random() % 8;
        if (pick == 0)
            return limit;
        if (pick == 1)
            return limit - 1;
        if (pick == 2)
            return size_t{0};
        return static_cast<size_t>(random() % (limit + 1));
    };
    std::uniform_int_distribution<int> word(-32768, 32767);
    std::set<int> codes;
    for (int n = 0; list.Count() < count; ++n) {
        TRecord record(list.Kind());
        for (int i = 0; i < info.FieldCount; ++i) {
            const Field field = info.FileFields[static_cast<size_t>(i)];
            if (IsTextField(field)) {
                std::string text = RandomText(random, length(TextLimit(field)));
                if (field == info.Key) {
                    // A distinct key: the running number, then random bytes.
                    const std::string number = std::to_string(n) + ":";
                    text = (number + text).substr(0, std::max(TextLimit(field), number.size()));
                }
                record.SetText(field, text);
            } else if (field == Field::Wattage) {
                record.SetNumber(field, static_cast<uint8_t>(random()));
            } else {
                record.SetNumber(field, word(random));
            }
        }
        list.InsertItem(std::move(record));
    }
}

// The names in `folder`, sorted.
inline std::vector<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Names of the temporary-file pattern of a save of `dataFile`.
inline std::vector<std::string> TemporaryFiles(const std::filesystem::path& folder,
                                               const std::string& dataFile)
{
    const std::string prefix = "." + dataFile + TAtomicFile::TemporaryMarker;
    std::vector<std::string> found;
    for (const std::string& name : FolderNames(folder))
        if (name.starts_with(prefix))
            found.push_back(name);
    return found;
}

// Sets FileBufferSize for a scope.
class ScopedBufferSize
{
public:
    explicit ScopedBufferSize(size_t size) : m_old(FileBufferSize) { FileBufferSize = size; }
    ~ScopedBufferSize() { FileBufferSize = m_old; }
    ScopedBufferSize(const ScopedBufferSize&) = delete;
    ScopedBufferSize& operator=(const ScopedBufferSize&) = delete;

private:
    size_t m_old;
};

// A side-table file's save (the shopping list, the part facts) faulted at each of
// its calls in turn: every open, write, fsync, rename and close, and a short write
// (one byte less than asked) at every write. `probe` makes the change once on an
// object of its own, so that the calls are counted. A `change` that throws must
// leave the file at `path` byte for byte as it was, `state()` as it was, and
// nothing else in the working folder; only a fault after the rename (a close, the
// folder's fsync) may let it through, and `undo` then takes it back. Returns how
// many of the changes threw.
inline uint64_t ExpectEveryFaultOfTheSaveLeavesTheOldFile(const std::string& path,
                                                          const std::function<void()>& probe,
                                                          const std::function<void()>& change,
                                                          const std::function<void()>& undo,
                                                          const std::function<std::string()>& state)
{
    const std::string oldBytes = ReadBytes(path);
    const std::string oldState = state();
    std::array<uint64_t, 6> counts{};
    {
        ScopedFileFault counting([&](const FileCall& call) {
            counts[static_cast<size_t>(call.Op)] = call.Ordinal;
            return FileFault{};
        });
        probe();
    }
    WriteBytes(path, oldBytes);
    EXPECT_GT(counts[static_cast<size_t>(FileOp::Write)], 10u);

    uint64_t failures = 0;
    for (FileOp op : {FileOp::Open, FileOp::Write, FileOp::Sync, FileOp::Rename, FileOp::Close}) {
        for (uint64_t n = 1; n <= counts[static_cast<size_t>(op)]; ++n) {
            for (const bool shortWrite : {false, true}) {
                if (shortWrite && op != FileOp::Write)
                    continue;
                SCOPED_TRACE(std::to_string(static_cast<int>(op)) + " #" + std::to_string(n) +
                             (shortWrite ? " short" : ""));
                bool threw = false;
                {
                    ScopedFileFault fault(shortWrite ? FileFaultHook([op, n](const FileCall& call) {
                        return call.Op == op && call.Ordinal == n
                                   ? FileFault::Short(call.Requested - 1)
                                   : FileFault{};
                    })
                                                     : FailNth(op, n));
                    try {
                        change();
                    } catch (const EErro&) {
                        threw = true;
                    }
                }
                if (threw) {
                    ++failures;
                    EXPECT_EQ(ReadBytes(path), oldBytes);
                    EXPECT_EQ(state(), oldState);
                    EXPECT_EQ(FolderNames(std::filesystem::current_path()),
                              std::vector<std::string>{path});
                } else {
                    EXPECT_TRUE(op == FileOp::Open || op == FileOp::Sync || op == FileOp::Close);
                    undo();
                    EXPECT_EQ(ReadBytes(path), oldBytes);
                }
                if (::testing::Test::HasFailure())
                    return failures;
            }
        }
    }
    EXPECT_GT(failures, counts[static_cast<size_t>(FileOp::Write)]);
    return failures;
}
