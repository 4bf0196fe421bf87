// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Component values as people and schematic programs write them, read into the
// value codec's codes: the one reader of these notations for the parts-list
// check, the CSV import and the search across categories.
//
//   the codec's own letter notation  4k7 4K7 2u2 R47 4700R 100n
//   a decimal number and a prefix    4.7k 4,7K 0.1u 0.1µ 4.7 (ohm)
//   a plain number                   4700 (resistance only: a capacitance
//                                    needs its prefix)
//   the display's letter for 10^12   1T 4T7 4F7 (1000G, 4700G, 4700M)
//   a unit behind it                 4.7 kOhm  4.7kΩ  100nF  0.1uF  0.1µF
//   a voltage behind it              100N/50V  10uF 25V  22u/6.3V
//   and, ignored, what BOMs add      10k 1%  1k 1/4W  100n X7R  47u Elec
//
// Letter case is free except that µ and μ are micro. In resistance M is mega
// and in capacitance milli, as the codec has it. Whatever is read goes through
// StrToValueCode, so a value has the code the codec gives it and nothing else.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TNotatedValue
{
    bool Ok = false;
    int16_t Code = 0;
    std::optional<double> Volts; // a voltage written behind the value
    std::string Reason;          // why the text is no value ("" when Ok)
};

// Reads `text` as a value in the codec's `notation` (0..2). Sets ValueError as
// StrToValueCode does: 0 when read, 5 when not.
TNotatedValue ParseValueNotation(std::string_view text, int notation);

// The words that mark a capacitor as polarized when they stand in its value,
// footprint or part number (CP, Elec, Tant ...), matched as whole words.
bool HasPolarizedHint(std::string_view text);
