// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The component value codec: IEC 60062 letter notation (4K7, 2N2, R47) to and
// from 16-bit value codes (decimal exponent, then a three-digit mantissa).

#include <cstdint>
#include <string>
#include <string_view>

// Notation 0 and 1: resistance (R K M G, shown R K M G T); 2: capacitance
// (P N U M, shown p n u m F).
inline constexpr int NotationCount = 3;

// Parses `text` in `notation`. Sets ValueError to None on success, to
// ValueNotAccepted on rejection; the returned code means nothing then. Accepted: digits with
// exactly one unit letter (letter case free), at most three significant digits,
// a value that has a display form. Every zero gives code 0.
int16_t StrToValueCode(std::string_view text, int notation);

// The one code the parser gives for the value of `code`: trailing zeros of the
// mantissa dropped (the colour-band wizard assembles 470 and 2100, which are 1047
// and 4001), every zero 0. A code outside the layout, or whose value has no such
// code, comes back as it is.
int16_t NormalValueCode(int16_t code);

// The display text of `code` in `notation`: "0R" / "0p" for zero, and for a code
// outside the layout a text that is visibly no value ("?15001").
std::string ValueCodeToStr(int16_t code, int notation);

// The unit letters of `notation` (0..2): those the input takes (exponent 0, 3,
// 6, 9; upper case) and those the display writes (exponent 0 .. 12). The
// display's last letter (T, or F for 10^12 picofarad) is no input letter.
std::string_view InputLetters(int notation);
std::string_view DisplayLetters(int notation);

// A note flattened to one line: control characters become blanks, at most 255
// bytes, never cutting a UTF-8 character in half.
std::string PCharToLine(std::string_view text);
