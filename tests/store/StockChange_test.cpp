// SPDX-License-Identifier: GPL-3.0-or-later

// Parts taken from stock in several categories at once: amounts never below 0,
// open lists changed in memory, and under a fault at every I/O call of the
// loads and saves either every data file changes or none does.

#include "SafetySupport.h"

#include "store/Categories.h"
#include "store/PosixFile.h"
#include "store/RecordList.h"
#include "store/StockChange.h"
#include "store/ValueCodec.h"
#include "tests/CategoryIndexes.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using StockChange = StoreTest;

// Checks ChangeStockAmounts against real data files in the test's own folder. Stocked builds a
// list through its edit buffer, SaveStock writes the three starting files, and Files reads them
// back as raw bytes so that the whole set is compared at once. One test mixes files with an open
// list; the other counts the I/O calls of an undisturbed run, then repeats the change with a
// single call failing each time.
std::unique_ptr<TRecordList> Stocked(uint8_t category,
                                     const std::vector<std::pair<const char*, int16_t>>& records)
{
    auto list = CreateRecordList(Categories[category].Kind);
    list->CategoryIndex = category;
    for (const auto& [key, amount] : records) {
        // Categories keyed by value take the code parsed in their own notation; the others take
        // the key as text.
        if (list->Info().KeyIsValue())
            list->EditValue = StrToValueCode(key, CategoryNotation(category));
        else
            list->EditType = key;
        list->EditAmount = amount;
        list->AddFromEditBuffer();
    }
    return list;
}

// A part is named either by its value code with an empty type or by its type with code 0. The
// order here is also the order of the amounts returned.
const std::vector<TAmountChange> Take = {
    {FixedResistors, "", 2047, -5},  // 4K7: 20 -> 15
    {FixedCapacitors, "", 5001, -9}, // 100n: 4 -> 0, never below
    {AnalogICs, "NE555", 0, -1},
};

void SaveStock()
{
    Stocked(FixedResistors, {{"4K7", 20}, {"10K", 3}})->SaveDataFile();
    Stocked(FixedCapacitors, {{"100N", 4}})->SaveDataFile();
    Stocked(AnalogICs, {{"NE555", 2}})->SaveDataFile();
}

// The order is fixed: the open-list test picks the AnalogICs file as element 2.
std::array<std::string, 3> Files()
{
    return {ReadBytes(std::string(Categories[FixedResistors].DataFile)),
            ReadBytes(std::string(Categories[FixedCapacitors].DataFile)),
            ReadBytes(std::string(Categories[AnalogICs].DataFile))};
}

TEST_F(StockChange, TakesFromFilesAndOpenListsAndPutsBack)
{
    SaveStock();
    // AnalogICs's window is open: its list changes, its file does not.
    auto open = Stocked(AnalogICs, {{"NE555", 2}});
    // Null means that no window is open, so the change has to go to the data file.
    const auto openList = [&](uint8_t category) {
        return category == AnalogICs ? open.get() : nullptr;
    };
    const std::string analogFile = Files()[2];
    EXPECT_EQ(ChangeStockAmounts(Take, openList), (std::vector<int16_t>{15, 0, 1}));
    EXPECT_EQ(Files()[2], analogFile);
    EXPECT_EQ(open->Items(0).Number(Field::Amount), 1);
    auto resistors = Stocked(FixedResistors, {});
    resistors->LoadDataFile();
    EXPECT_EQ(resistors->Items(0).Number(Field::Amount), 15);

    // Putting back what was taken: 5, 4 and 1.
    EXPECT_EQ(ChangeStockAmounts({{FixedResistors, "", 2047, 5},
                                  {FixedCapacitors, "", 5001, 4},
                                  {AnalogICs, "NE555", 0, 1}},
                                 openList),
              (std::vector<int16_t>{20, 4, 2}));

    // A record that is gone changes nothing anywhere.
    const auto before = Files();
    // The first change alone would succeed. The second names 2022, a capacitor never stocked, and
    // must stop the call before the resistor file is written.
    EXPECT_THROW(ChangeStockAmounts(
                     {{FixedResistors, "", 2047, -1}, {FixedCapacitors, "", 2022, -1}}, openList),
                 std::runtime_error);
    EXPECT_EQ(Files(), before);
}

TEST_F(StockChange, EveryFaultLeavesEveryFileAsItWasOrChangesThemAll)
{
    SaveStock();
    const auto oldFiles = Files();
    std::array<uint64_t, 6> counts{};
    {
        ScopedFileFault counting([&](const FileCall& call) {
            // The last ordinal seen for an operation stays, which gives the number of its calls.
            counts[static_cast<size_t>(call.Op)] = call.Ordinal;
            return FileFault{};
        });
        ChangeStockAmounts(Take, nullptr);
    }
    const auto newFiles = Files();
    // With equal sets the comparison in the loop below would prove nothing.
    ASSERT_NE(newFiles, oldFiles);

    int failures = 0;
    for (const FileOp op :
         {FileOp::Open, FileOp::Read, FileOp::Write, FileOp::Sync, FileOp::Rename, FileOp::Close}) {
        for (uint64_t n = 1; n <= counts[static_cast<size_t>(op)]; ++n) {
            SCOPED_TRACE(std::to_string(static_cast<int>(op)) + " #" + std::to_string(n));
            // Restores the starting files before the fault is armed, so the fault can only hit the
            // change itself.
            SaveStock();
            bool threw = false;
            {
                const ScopedFileFault fault(FailNth(op, n));
                try {
                    ChangeStockAmounts(Take, nullptr);
                } catch (const std::exception&) {
                    threw = true;
                }
            }
            failures += threw ? 1 : 0;
            const auto files = Files();
            // A fault that does not surface as an exception must still leave the complete change
            // behind.
            EXPECT_TRUE(files == (threw ? oldFiles : newFiles)) << (threw ? "threw" : "went on");
            for (const std::string& name : FolderNames(Dir()))
                EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        }
    }
    // Keeps the test from passing when hardly any fault has stopped a change.
    EXPECT_GT(failures, 3);
}

} // namespace
