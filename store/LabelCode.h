// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The texts the QR codes on labels hold, and reading them back: a part is
// vexal:part/<category index>/<key>, a location vexal:location/<location>. The
// key is the part's key as its category shows it (a value in the category's
// notation, 4K70; a type or name as stored), the location as the user typed it;
// both are percent-encoded bytes, so that a slash, a blank or an accented
// letter survives a scanner that types the code into the search field.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~) as %XX, upper-case hex.
std::string PercentEncode(std::string_view bytes);
// The bytes of a percent-encoded text; nullopt for a % without two hex digits.
std::optional<std::string> PercentDecode(std::string_view text);

std::string PartCodeText(uint8_t category, std::string_view key);
std::string LocationCodeText(std::string_view location);

struct TLabelCode
{
    enum class Kind : uint8_t { Part, Location };
    Kind What = Kind::Part;
    uint8_t Category = 0; // a part's category, 0..17
    std::string Text;     // the part's key or the location, decoded
};

// Reads a label's code as a scanner typed it: blanks around it are ignored and
// the scheme and kind are matched ignoring letter case. nullopt for any other
// text (a category index outside 0..17, an empty key, bad percent escapes).
std::optional<TLabelCode> ParseLabelCode(std::string_view text);
