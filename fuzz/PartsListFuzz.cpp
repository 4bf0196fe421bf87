// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target: the input is a parts list. Its first byte picks a value notation,
// the rest is read as a parts list file, checked against an empty stock, and its
// first line also as a designator list and a value. Nothing may crash; every
// line of a list read is counted once; a value read has a code the codec shows,
// and reading that display again gives the same code.

#include "FuzzSupport.h"

#include "store/Messages.h"
#include "store/PartsCheck.h"
#include "store/PartsList.h"
#include "store/ValueCodec.h"
#include "store/ValueNotation.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

void CheckValue(std::string_view text, int notation)
{
    const TNotatedValue value = ParseValueNotation(text, notation);
    FUZZ_CHECK(value.Ok == (ValueError == TMessage::None));
    FUZZ_CHECK(value.Ok == value.Reason.empty());
    if (!value.Ok)
        return;
    const std::string shown = ValueCodeToStr(value.Code, notation);
    FUZZ_CHECK(shown.front() != '?');
    const TNotatedValue again = ParseValueNotation(shown, notation);
    // The display's top letters (T, F) are no input letters.
    if (again.Ok)
        FUZZ_CHECK(again.Code == value.Code);
}

void CheckDesignators(std::string_view text)
{
    std::string problem;
    const std::vector<std::string> parts = ExpandDesignators(text, problem);
    // A range never makes more parts than the limit, however long the text.
    FUZZ_CHECK(parts.size() <= text.size() + PartsRangeLimit * (text.size() / 3 + 1));
    for (const std::string& part : parts)
        FUZZ_CHECK(!part.empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnterPrivateFolderOnce([](TMessage) {});
    if (size == 0)
        return 0;
    const int notation = data[0] % NotationCount;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string_view first = text.substr(0, std::min(text.find('\n'), size_t{4096}));
    CheckValue(first, notation);
    CheckDesignators(first);

    static const TPartsStock empty; // no data files in the private folder
    try {
        TPartsList list = ReadPartsListBytes(text, "fuzz.csv");
        const size_t lines = list.Lines.size();
        TPartsCheck check(std::move(list), empty, 1 + data[0] % 3);
        const TPartsSummary summary = check.Summary();
        FUZZ_CHECK(static_cast<size_t>(summary.Lines + summary.NotPlaced) == lines);
        FUZZ_CHECK(summary.Enough + summary.Short + summary.Missing + summary.Choose +
                       summary.NotUnderstood ==
                   summary.Lines);
        for (const TCheckedLine& line : check.Lines())
            FUZZ_CHECK(line.State == TPartState::NotPlaced || line.Needed >= 0);
    } catch (const EPartsList&) {
    }
    return 0;
}
