// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The key of a part as a category stores it, from what a user typed: one check
// for the add dialogs, the shopping list and the import, so that all of them
// take and refuse the same texts.
//
//   kinds 1, 3, 6 (types) and 7 (names): letters folded to upper case as the key
//     fields fold them while typing, then at most TypeLimit bytes (a name: the 30
//     bytes a name is typed with, or NameLimit where a stored name is read);
//   kinds 2, 4, 5 (values): at most PartValueChars characters, parsed by the value
//     codec in the category's notation; the key is the code and its shown form is
//     the code in that notation (4k7 -> code 2047, shown 4K70).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The characters a value field takes.
inline constexpr size_t PartValueChars = 15;
// The bytes a new schematic's name is typed with (a stored one may hold NameLimit).
inline constexpr size_t TypedNameLimit = 30;

enum class TPartLimit : uint8_t {
    Typed, // what the add dialogs and the shopping list's Add take
    Stored // what a record can hold (a name of up to NameLimit bytes): the import
};

struct TPartCheck
{
    bool Ok = false;
    std::string Key;    // kinds 1, 3, 6, 7: the key text to store
    int16_t Code = 0;   // kinds 2, 4, 5: the value code
    std::string Shown;  // the key as the category shows it (a type as stored)
    std::string Reason; // why the text was refused ("" when Ok)
};

// Checks `text` as the key of a part of `category` (0..17; std::out_of_range
// otherwise). Sets ValueError as the codec does for the value kinds.
TPartCheck CheckPart(uint8_t category, std::string_view text, TPartLimit limit = TPartLimit::Typed);
// CheckPart without Shown (left empty), for a caller that keeps only the key
// or the code: a value's text need not be made again for each row of an import.
TPartCheck CheckPartKey(uint8_t category, std::string_view text,
                        TPartLimit limit = TPartLimit::Typed);

// True when records of `category` are keyed by a value code.
bool CategoryHasValueKey(uint8_t category);

// The category whose caption is `caption` (ASCII letter case free); false when none is.
bool CategoryOfCaption(std::string_view caption, uint8_t& category);
