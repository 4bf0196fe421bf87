// SPDX-License-Identifier: GPL-3.0-or-later

// Values as schematic programs and people write them: every notation of one
// value gives the codec's code for it, a voltage behind it is kept, and texts
// that are no value are refused with a reason.

#include "store/Messages.h"
#include "store/ValueCodec.h"
#include "store/ValueNotation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Tests ParseValueNotation, which takes freer spellings than the codec's own parser, and the
// search for hints that a part is polarized. An accepted text is checked by showing its code
// through ValueCodeToStr, so the tables hold readable values in place of codes. A sweep feeds the
// codec's displays back in, and a refusal must give its exact reason besides setting ValueError.
// The two constants are the notation numbers that both the parser and the codec take.
constexpr int Resistance = 0;
constexpr int Capacitance = 2;

TEST(ValueNotation, EveryWayOfWritingAValueGivesItsCode)
{
    struct Case
    {
        const char* text;
        int notation;
        const char* shown; // the codec's display text of the code read
        // Empty when the text names no voltage; other ratings, such as 1% or 1/4W, are accepted
        // but leave it empty.
        std::optional<double> volts;
    };
    // Different spellings meet in one code: 0.1uF is 100000 p, or 1 x 10^5, and so displays as
    // 100n just as .1u does. A plain number is taken as ohms, so 4700 needs no unit.
    const Case cases[] = {
        {"4k7", Resistance, "4K70", {}},
        {"4K7", Resistance, "4K70", {}},
        {"4.7k", Resistance, "4K70", {}},
        {"4.7K", Resistance, "4K70", {}},
        {"4,7k", Resistance, "4K70", {}},
        {"4700", Resistance, "4K70", {}},
        {"4700R", Resistance, "4K70", {}},
        {"4700.0", Resistance, "4K70", {}},
        {"4.7 kOhm", Resistance, "4K70", {}},
        {"4.7kohms", Resistance, "4K70", {}},
        {"4.7k\xCE\xA9", Resistance, "4K70", {}},     // GREEK CAPITAL LETTER OMEGA
        {"4K7 \xE2\x84\xA6", Resistance, "4K70", {}}, // OHM SIGN, apart
        {"10k 1%", Resistance, "10K", {}},
        {"1k 1/4W", Resistance, "1K", {}},
        {"0", Resistance, "0R", {}},
        {"4.7", Resistance, "04R7", {}},
        {"R47", Resistance, "0R47", {}},
        {"2.2M", Resistance, "2M20", {}},
        {"100n", Capacitance, "100n", {}},
        {"100nF", Capacitance, "100n", {}},
        {"0.1uF", Capacitance, "100n", {}},
        {"0.1\xC2\xB5"
         "F",
         Capacitance,
         "100n",
         {}}, // MICRO SIGN
        {"0.1\xCE\xBC"
         "F",
         Capacitance,
         "100n",
         {}}, // GREEK SMALL LETTER MU
        {".1u", Capacitance, "100n", {}},
        {"100 nF", Capacitance, "100n", {}},
        {"100N/50V", Capacitance, "100n", 50.0},
        {"100n X7R 50V", Capacitance, "100n", 50.0},
        {"2u2", Capacitance, "2u20", {}},
        {"10uF 25V", Capacitance, "10u", 25.0},
        {"22u/6.3V", Capacitance, "22u", 6.3},
        {"47u Elec 16VDC", Capacitance, "47u", 16.0},
        {"4.7pF", Capacitance, "04p7", {}},
        {"1F", Capacitance, "1F", {}},
        // The display's letter for 10^12, which the value field does not take.
        {"1T", Resistance, "1T", {}},
        {"4t7", Resistance, "4T70", {}},
        {"4.7 TOhm", Resistance, "4T70", {}},
        {"4F7", Capacitance, "4F70", {}},
        {"4F7F", Capacitance, "4F70", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TNotatedValue value = ParseValueNotation(c.text, c.notation);
        // Stops here on a refusal, because the code and voltage checked below mean something only
        // when Ok is set.
        ASSERT_TRUE(value.Ok) << value.Reason;
        EXPECT_EQ(ValueError, TMessage::None);
        EXPECT_EQ(ValueCodeToStr(value.Code, c.notation), c.shown);
        // Compared exactly, so 6.3V must yield the same double as the literal 6.3; two empty
        // optionals are equal.
        EXPECT_EQ(value.Volts, c.volts);
    }
}

TEST(ValueNotation, EveryValueReadsBackFromItsDisplayText)
{
    for (int notation = 0; notation < NotationCount; ++notation) {
        SCOPED_TRACE(notation);
        int shown = 0;
        for (int code = INT16_MIN; code <= INT16_MAX; ++code) {
            const std::string text = ValueCodeToStr(static_cast<int16_t>(code), notation);
            // Only codes without a value are skipped. T and F displays stay in, since this parser
            // reads them where the codec's does not.
            if (text.front() == '?')
                continue;
            ++shown;
            const TNotatedValue value = ParseValueNotation(text, notation);
            ASSERT_TRUE(value.Ok) << code << " shown as " << text << ": " << value.Reason;
            // The normal code is expected, not the one started from: 470 displays as 470R, which
            // reads back as 1047.
            ASSERT_EQ(value.Code, NormalValueCode(static_cast<int16_t>(code))) << text;
        }
        // Counted for each notation, so a codec that showed nearly every code as "?" could not
        // pass by skipping them.
        EXPECT_GT(shown, 15000);
    }
}

TEST(ValueNotation, TextsThatAreNoValueSayWhy)
{
    struct Case
    {
        const char* text;
        int notation;
        const char* reason;
    };
    // The notation decides what may be left out: a bare 100 is refused as a capacitance, while a
    // bare number is a valid resistance. In "10k 0805" the value itself is fine; the unknown word
    // behind it causes the refusal and is quoted in the reason.
    const Case cases[] = {
        {"", Resistance, "is empty"},
        {"  ", Resistance, "is empty"},
        {"100", Capacitance, "is a capacitance without its unit (p, n, u or m)"},
        {"4k7", Capacitance, "is no capacitance"},
        {"2n2", Resistance, "is no resistance"},
        {"BC547", Resistance, "is no resistance"},
        {"1/4", Resistance, "is no resistance"},
        {"4.7.1k", Resistance, "has a decimal point where the codec's letter stands"},
        {"1234k", Resistance, "is no resistance"}, // four significant digits
        {"k", Resistance, "holds no number"},
        {"10k 0805", Resistance, "\"0805\" is no voltage, tolerance or power rating"},
        {"-4k7", Resistance, "is no resistance"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TNotatedValue value = ParseValueNotation(c.text, c.notation);
        EXPECT_FALSE(value.Ok);
        // The failure is reported twice, in the result and in the shared ValueError, and both must
        // agree.
        EXPECT_EQ(ValueError, TMessage::ValueNotAccepted);
        EXPECT_EQ(value.Reason, c.reason);
    }
}

TEST(ValueNotation, PolarizedHintsAreWholeWords)
{
    // Underscore and colon separate words, so CP stands alone here, whereas in "CPU" a letter
    // follows it. Case does not matter for the hint words: Tant and ELEC both count.
    EXPECT_TRUE(HasPolarizedHint("Capacitor_SMD:CP_Elec_4x5.4"));
    EXPECT_TRUE(HasPolarizedHint("Tant"));
    EXPECT_TRUE(HasPolarizedHint("47u ELEC"));
    EXPECT_FALSE(HasPolarizedHint("C_0805_2012Metric"));
    EXPECT_FALSE(HasPolarizedHint("CPU socket")); // CP only as a word of its own
    EXPECT_FALSE(HasPolarizedHint(""));
}

} // namespace
