// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target: the input is a file Vexal keeps beside the data files, read as
// Parts.csv and as Shopping.csv through the side table. Nothing may crash; what
// is read must come back the same through a save; and a change made after
// another program wrote the file again must keep every row that program wrote.

#include "FuzzSupport.h"

#include "store/Categories.h"
#include "store/Messages.h"
#include "store/PartFacts.h"
#include "store/ShoppingList.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <tuple>

namespace {

void WriteFile(const char* name, std::string_view text)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::map<TPartKey, TFacts> FactsOf(TPartFacts& facts)
{
    std::map<TPartKey, TFacts> all;
    for (const TPartFactsRow& row : facts.Rows()) {
        FUZZ_CHECK(!row.Facts.Empty());
        FUZZ_CHECK(all.emplace(row.Part, row.Facts).second);
    }
    return all;
}

void PartFactsRoundTrip(std::string_view text)
{
    EmptyWorkingFolder();
    WriteFile(PartFactsFileName, text);
    TPartFacts facts;
    facts.Load();
    const std::map<TPartKey, TFacts> read = FactsOf(facts);
    const TPartKey mine = PartKeyOfText(0, "FUZZ-MINE");
    const TFacts mineFacts{"Fuzz drawer", 1, ""};
    if (read.contains(mine) && read.at(mine) == mineFacts)
        return; // the change would change nothing, and write nothing

    // Another program writes the file again; the change is made on what it holds.
    WriteFile(PartFactsFileName, text);
    try {
        facts.SetFacts(mine, mineFacts);
    } catch (const EErro&) {
        return; // the file could not be read as a file: it must be left alone
    }
    TPartFacts again;
    FUZZ_CHECK(again.Load().Complete());
    std::map<TPartKey, TFacts> expected = read;
    expected[mine] = mineFacts;
    FUZZ_CHECK(FactsOf(again) == expected);
    FUZZ_CHECK(FactsOf(facts) == expected);
}

void ShoppingChangedOnDisk(std::string_view text)
{
    EmptyWorkingFolder();
    WriteFile(ShoppingFileName, text);
    TShoppingList list;
    list.Load();
    std::map<std::tuple<uint8_t, std::string, int16_t>, int> read;
    for (const TShoppingRow& row : list.Rows())
        read[{row.Category, row.Key, row.Code}] = row.Quantity;

    WriteFile(ShoppingFileName, text);
    try {
        if (list.RaiseTo(0, "FUZZ-MINE", 2) == TRaiseResult::Unchanged)
            return; // nothing written
    } catch (const EErro&) {
        return;
    }
    read[{0, "FUZZ-MINE", 0}] = std::max(read[{0, "FUZZ-MINE", 0}], 2);
    TShoppingList again;
    FUZZ_CHECK(again.Load().Complete());
    std::map<std::tuple<uint8_t, std::string, int16_t>, int> kept;
    for (const TShoppingRow& row : again.Rows())
        kept[{row.Category, row.Key, row.Code}] = row.Quantity;
    FUZZ_CHECK(kept == read);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnterPrivateFolderOnce([](TMessage) {});
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    PartFactsRoundTrip(text);
    ShoppingChangedOnDisk(text);
    return 0;
}
