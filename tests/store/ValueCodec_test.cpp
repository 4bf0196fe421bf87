// SPDX-License-Identifier: GPL-3.0-or-later

// The value codec: the worked table, the wizard's codes, what the parser must
// refuse, zero, codes outside the layout, and flattening a note to one line.

#include "store/Messages.h"
#include "store/ValueCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

namespace {

// Exercises the conversion between texts and 16-bit value codes in both directions. The last three
// decimal digits of a code are the mantissa and the thousands the power of ten: 2047 is 47 x 10^2,
// and -1047 is 47 x 10^-1. Tables fix single examples, refusals and zero, and a sweep over the
// whole int16_t range sends each display that stands for a value back through the parser. The
// parser reports through the shared ValueError, so several tests first set it to the opposite of
// what they expect.
struct Worked
{
    const char* text;
    // Notation 2 counts in p: 100N is 1 x 10^5 p, hence code 5001.
    int notation;
    int code;
    // Often not the text that was parsed: 4K7 and 4700R share code 2047, and both come back as
    // 4K70.
    const char* display;
};

TEST(ValueCodec, WorkedExamples)
{
    const Worked table[] = {
        {"4K7", 0, 2047, "4K70"},
        {"4k7", 0, 2047, "4K70"},
        {"4700R", 0, 2047, "4K70"},
        {"100R", 0, 2001, "100R"},
        {"33R", 0, 33, "33R"},
        {"1K", 0, 3001, "1K"},
        {"10K", 0, 4001, "10K"},
        {"47K", 0, 3047, "47K"},
        {"470K", 0, 4047, "470K"},
        {"4K75", 0, 1475, "4K75"},
        {"10K5", 0, 2105, "10K5"},
        {"K47", 0, 1047, "470R"},
        {"1M", 0, 6001, "1M"},
        {"4M7", 0, 5047, "4M70"},
        {"1G", 0, 9001, "1G"},
        {"4R7", 0, -1047, "04R7"},
        {"0R5", 0, -1005, "00R5"},
        {"R47", 0, -2047, "0R47"},
        {"R047", 0, -3047, "R047"},
        {"2N2", 2, 2022, "2n20"},
        {"2n2", 2, 2022, "2n20"},
        {"47N", 2, 3047, "47n"},
        {"100N", 2, 5001, "100n"},
        {"1U", 2, 6001, "1u"},
        {"470U", 2, 7047, "470u"},
        {"1P", 2, 1, "1p"},
        {"4P7", 2, -1047, "04p7"},
        {"1M", 2, 9001, "1m"},
        {"1000M", 2, 12001, "1F"},
        {"4K7", 1, 2047, "4K70"},
        // Leading zeros are not significant, trailing ones move into the exponent.
        {"0047K", 0, 3047, "47K"},
        {"04K7", 0, 2047, "4K70"},
        {"10K0", 0, 4001, "10K"},
        {"1000G", 0, 12001, "1T"},
    };
    for (const Worked& w : table) {
        // Starts from an error, so the check below also proves that a successful parse clears it.
        ValueError = TMessage::ValueNotAccepted;
        EXPECT_EQ(StrToValueCode(w.text, w.notation), w.code) << w.text;
        EXPECT_EQ(ValueError, TMessage::None) << w.text;
        EXPECT_EQ(ValueCodeToStr(static_cast<int16_t>(w.code), w.notation), w.display) << w.code;
    }
}

TEST(ValueCodec, CodesWithTrailingMantissaZerosDisplayTheirValue)
{
    // The code, its display, and the one code of its value.
    const std::tuple<int, const char*, int> table[] = {
        {470, "470R", 1047},   {2100, "10K", 4001},  {-2470, "4R7", -1047},
        {-2410, "4R1", -1041}, {9999, "999G", 9999}, {-2999, "9R99", -2999},
        {-1010, "1R", 1},      {-2000, "0R", 0},     {32010, "?32010", 32010},
    };
    // -2470 is 470 x 10^-2; moving the zero into the exponent gives 47 x 10^-1, code -1047. A code
    // outside the layout, such as 32010, comes back unchanged.
    for (const auto& [code, display, normal] : table) {
        EXPECT_EQ(ValueCodeToStr(static_cast<int16_t>(code), 0), display) << code;
        EXPECT_EQ(NormalValueCode(static_cast<int16_t>(code)), normal) << code;
    }
}

TEST(ValueCodec, RefusesTextsThatStandForNoValue)
{
    // Some rows fail on range, not on form: 1000000G would be 1 x 10^15, code 15001, and R0047
    // would need the exponent -4. 4K705 has four significant digits, one more than a mantissa
    // holds.
    const std::pair<const char*, int> table[] = {
        {"4K7", 2},   {"2N2", 0},    {" 4K7", 0},  {"4.7K", 0},  {"-4K7", 0},
        {"4K7F", 2},  {"", 0},       {"100", 0},   {"1K2K", 0},  {"1KM", 0},
        {"K", 0},     {"R", 0},      {"1234K", 0}, {"4K705", 0}, {"1000000G", 0},
        {"R0047", 0}, {"?15001", 0}, {"4K7", 3},   {"47P", -1},
    };
    for (const auto& [text, notation] : table) {
        ValueError = TMessage::None;
        StrToValueCode(text, notation);
        EXPECT_EQ(ValueError, TMessage::ValueNotAccepted)
            << '"' << text << "\" in notation " << notation;
    }
}

TEST(ValueCodec, ZeroIsOneValueAndDisplaysAsZero)
{
    for (const char* text : {"0R", "0K", "R0", "0M00", "0G", "00R000"}) {
        ValueError = TMessage::ValueNotAccepted;
        EXPECT_EQ(StrToValueCode(text, 0), 0) << text;
        EXPECT_EQ(ValueError, TMessage::None) << text;
    }
    EXPECT_EQ(StrToValueCode("0n", 2), 0);
    // Every code whose mantissa is 0.
    for (int code : {0, 1000, 4000, 12000, -1000, -3000}) {
        EXPECT_EQ(ValueCodeToStr(static_cast<int16_t>(code), 0), "0R") << code;
        EXPECT_EQ(ValueCodeToStr(static_cast<int16_t>(code), 1), "0R") << code;
        EXPECT_EQ(ValueCodeToStr(static_cast<int16_t>(code), 2), "0p") << code;
    }
}

TEST(ValueCodec, CodesOutsideTheLayoutDisplayAsNoValue)
{
    // -1 and -999 carry a sign but no thousands, so there is no negative exponent for the sign to
    // express. 14100 is 100 x 10^14.
    for (int code : {15001, 32767, -4047, -32768, -1, -999, 14100}) {
        const std::string shown = ValueCodeToStr(static_cast<int16_t>(code), 0);
        EXPECT_EQ(shown, "?" + std::to_string(code));
        // The display of an invalid code must not be accepted as input either.
        StrToValueCode(shown, 0);
        EXPECT_EQ(ValueError, TMessage::ValueNotAccepted) << shown;
    }
}

// m x 10^e with m free of trailing zeros, so that equal values compare equal.
std::pair<int, int> ValueOf(int code)
{
    // Division and remainder truncate toward zero: -2470 gives e = -2 and m = 470, and the loop
    // turns that into 47 and -1.
    int e = code / 1000;
    int m = code >= 0 ? code % 1000 : -(code % 1000);
    // Without this exit the loop below would never end, since 0 % 10 stays 0.
    if (m == 0)
        return {0, 0};
    while (m % 10 == 0) {
        m /= 10;
        ++e;
    }
    return {m, e};
}

// Every display is either visibly no value, or a text that parses back to the
// value shown (T and F are display-only letters and are left out).
TEST(ValueCodec, EveryDisplayParsesBackToItsValue)
{
    for (int notation = 0; notation < NotationCount; ++notation) {
        // The counter is an int because an int16_t could never exceed 32767 and end the loop.
        for (int code = -32768; code <= 32767; ++code) {
            const std::string shown = ValueCodeToStr(static_cast<int16_t>(code), notation);
            if (shown.front() == '?' || shown.find_first_of("TF") != std::string::npos)
                continue;
            ASSERT_LE(shown.size(), 4u) << code;
            const int16_t parsed = StrToValueCode(shown, notation);
            ASSERT_EQ(ValueError, TMessage::None) << code << " shown as " << shown;
            ASSERT_EQ(ValueOf(parsed), ValueOf(code)) << code << " shown as " << shown;
            // Stricter than equal value: the parser must return the one normal code, 1047 for a
            // display made from 470.
            ASSERT_EQ(parsed, NormalValueCode(static_cast<int16_t>(code))) << code;
        }
    }
}

TEST(ValueCodec, PCharToLine)
{
    const std::string e = "\xC3\xA9"; // é
    // The limit is 255 bytes, but a UTF-8 character is never split: after 254 x the two-byte
    // letter would end at 256 and is dropped whole, after 253 it just fits. Control characters
    // below the blank become one blank each, so CR LF gives two. The NUL row passes its length, as
    // the literal would otherwise end at the NUL.
    const std::pair<std::string, std::string> table[] = {
        {"a\r\nb", "a  b"},
        {std::string("tab\there\x7F"), std::string("tab here\x7F")},
        {"caf" + e + " \xE2\x82\xAC", "caf" + e + " \xE2\x82\xAC"},
        {std::string(300, 'x'), std::string(255, 'x')},
        {std::string(254, 'x') + e, std::string(254, 'x')},
        {std::string(253, 'x') + e + "y", std::string(253, 'x') + e},
        {std::string(300, '\x80'), std::string(255, '\x80')}, // not UTF-8: cut at 255
        {std::string("ab\0cd", 5), "ab"},
    };
    for (const auto& [note, line] : table)
        EXPECT_EQ(PCharToLine(note), line);
}

} // namespace
