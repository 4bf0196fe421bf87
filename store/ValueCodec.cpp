// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/ValueCodec.h"

#include "store/Messages.h"
#include "store/TextBytes.h"

#include <array>

// A value code holds m x 10^e base units (m 0..999) as the decimal text of e
// followed by m in three digits: 1000e + m for e >= 0, 1000e - m for e < 0.
// The parser keeps no trailing zero in m, so one value has one code.

namespace {
struct TNotation
{
    std::string_view InputLetters;   // exponent 0, 3, 6, 9
    std::string_view DisplayLetters; // exponent 0, 3, 6, 9, 12
};

constexpr std::array<TNotation, NotationCount> Notations = {{
    {"RKMG", "RKMGT"},
    {"RKMG", "RKMGT"},
    {"PNUM", "pnumF"},
}};

constexpr int LowestExponent = -3;

// A text that is visibly not a value, and that the parser refuses.
std::string OutsideLayout(int16_t code)
{
    // Not "?" + std::to_string(code): GCC 12 warns of an overlap there at -O3.
    std::string text = std::to_string(code);
    text.insert(text.begin(), '?');
    return text;
}
} // namespace

int16_t StrToValueCode(std::string_view text, int notation)
{
    ValueError = TMessage::ValueNotAccepted;
    if (notation < 0 || notation >= NotationCount)
        return 0;
    const std::string_view letters = Notations[static_cast<size_t>(notation)].InputLetters;

    // Exactly one unit letter and at least one digit, nothing else. Texts that the
    // character test alone would let through (100, 1K2K, K) stand for no value.
    std::string digits;
    int unit = -1;
    size_t after = 0; // digits typed behind the unit letter
    for (char c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c >= '0' && c <= '9') {
            digits += c;
            if (unit >= 0)
                ++after;
            continue;
        }
        const size_t letter = letters.find(c);
        if (letter == std::string_view::npos || unit >= 0)
            return 0;
        unit = static_cast<int>(letter);
    }
    if (unit < 0 || digits.empty())
        return 0;

    int exponent = 3 * unit - static_cast<int>(after);
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    const size_t first = digits.find_first_not_of('0');
    digits.erase(0, first == std::string::npos ? digits.size() : first);
    if (digits.size() > 3)
        return 0;

    int16_t code = 0; // every zero is one value: a zero-ohm link, 0R
    if (!digits.empty()) {
        if (exponent < LowestExponent || exponent > 32)
            return 0;
        const int mantissa = std::stoi(digits);
        const int value = exponent >= 0 ? 1000 * exponent + mantissa : 1000 * exponent - mantissa;
        if (value > 32767)
            return 0;
        code = static_cast<int16_t>(value);
        if (ValueCodeToStr(code, notation).front() == '?')
            return 0; // no display letter for it
    }
    ValueError = TMessage::None;
    return code;
}

int16_t NormalValueCode(int16_t code)
{
    if (code < 0 && code > -1000)
        return code; // no code of the layout
    int e = code / 1000;
    int m = code >= 0 ? code % 1000 : -(code % 1000);
    if (e < LowestExponent)
        return code;
    if (m == 0)
        return 0;
    while (m % 10 == 0) {
        m /= 10;
        ++e;
    }
    const int value = e >= 0 ? 1000 * e + m : 1000 * e - m;
    return value > 32767 ? code : static_cast<int16_t>(value);
}

std::string ValueCodeToStr(int16_t code, int notation)
{
    if (notation < 0 || notation >= NotationCount)
        return OutsideLayout(code);
    const std::string_view letters = Notations[static_cast<size_t>(notation)].DisplayLetters;

    // -1..-999 would be a negative mantissa with exponent 0: no code of the layout.
    if (code < 0 && code > -1000)
        return OutsideLayout(code);
    int e = code / 1000;
    const int m = code >= 0 ? code % 1000 : -(code % 1000);
    if (e < LowestExponent)
        return OutsideLayout(code);
    if (m == 0)
        return std::string(1, '0') + letters[0];

    // The mantissa's three digits, leading zeros included (m is 1..999).
    std::string digits{static_cast<char>('0' + m / 100), static_cast<char>('0' + m / 10 % 10),
                       static_cast<char>('0' + m % 10)};
    while (digits.back() == '0') {
        digits.pop_back();
        ++e;
    }

    if (e < 0) {
        // The letter goes where the decimal point is; leading zeros stay (00R5).
        const int position = static_cast<int>(digits.size()) + e;
        digits.insert(static_cast<size_t>(std::max(position, 0)), 1, letters[0]);
        return digits;
    }

    digits.erase(0, digits.find_first_not_of('0'));
    size_t k = 0;
    while (e > 2) {
        ++k;
        e -= 3;
    }
    while (e > 0 && digits.size() < 3) {
        digits += '0';
        --e;
    }
    if (e > 0) {
        ++k;
        e -= 3;
    }
    if (k >= letters.size())
        return OutsideLayout(code);
    // Behind the digits for e = 0, before the last one or two for e = -1, -2.
    digits.insert(digits.size() - static_cast<size_t>(-e), 1, letters[k]);
    return digits;
}

std::string_view InputLetters(int notation)
{
    return Notations.at(static_cast<size_t>(notation)).InputLetters;
}

std::string_view DisplayLetters(int notation)
{
    return Notations.at(static_cast<size_t>(notation)).DisplayLetters;
}

std::string PCharToLine(std::string_view text)
{
    std::string line(CutText(text, 255));
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    return line;
}
