// SPDX-License-Identifier: GPL-3.0-or-later

// The texts of label codes: every part key and location comes back byte for
// byte from its code, whatever it holds, and texts that are no code are refused.

#include "store/LabelCode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LabelCode, PartAndLocationCodesAsTheyArePrinted)
{
    EXPECT_EQ(PartCodeText(10, "4K70"), "vexal:part/10/4K70");
    EXPECT_EQ(PartCodeText(0, "74LS00"), "vexal:part/0/74LS00");
    EXPECT_EQ(PartCodeText(2, "BC547/B 2"), "vexal:part/2/BC547%2FB%202");
    EXPECT_EQ(LocationCodeText("Drawer 3, shop A"), "vexal:location/Drawer%203%2C%20shop%20A");
    EXPECT_EQ(LocationCodeText("Caixa \xC3\xA7"), "vexal:location/Caixa%20%C3%A7");
}

TEST(LabelCode, EveryKeyAndLocationRoundTrips)
{
    const std::vector<std::string> texts = {
        "4K70",
        "BC547/B",
        "a b%c?d#e&f=g+h",
        "Caixa \xC3\xA7",
        "\xE9t\xE9",
        "~._-",
        std::string("\x01\x7F\xFF", 3),
    };
    for (const std::string& text : texts) {
        const auto part = ParseLabelCode(PartCodeText(17, text));
        ASSERT_TRUE(part) << text;
        EXPECT_EQ(part->What, TLabelCode::Kind::Part);
        EXPECT_EQ(part->Category, 17);
        EXPECT_EQ(part->Text, text);
        const auto location = ParseLabelCode(LocationCodeText(text));
        ASSERT_TRUE(location) << text;
        EXPECT_EQ(location->What, TLabelCode::Kind::Location);
        EXPECT_EQ(location->Text, text);
    }
}

TEST(LabelCode, ScannerInputIsReadLeniently)
{
    // A scanner may send the code in capitals and with the Enter it ends with.
    const auto code = ParseLabelCode("  VEXAL:PART/15/2N2%2F  \r\n");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->Category, 15);
    EXPECT_EQ(code->Text, "2N2/");
    EXPECT_TRUE(PercentDecode("%c3%a7") == std::string("\xC3\xA7"));
}

TEST(LabelCode, TextsThatAreNoCodeAreRefused)
{
    for (const char* text : {
             "",
             "4K7",
             "vexal:",
             "vexal:part/",
             "vexal:part/10",
             "vexal:part/10/",
             "vexal:part/18/4K7",
             "vexal:part/-1/4K7",
             "vexal:part/x/4K7",
             "vexal:part/010/4K7",
             "vexal:location/",
             "vexal:location/%",
             "vexal:location/%4",
             "vexal:location/%G1",
             "vexal:shelf/3",
             "http://part/10/4K7",
         })
        EXPECT_FALSE(ParseLabelCode(text)) << text;
}

} // namespace
