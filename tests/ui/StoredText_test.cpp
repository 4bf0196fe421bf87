// SPDX-License-Identifier: GPL-3.0-or-later

// Stored bytes to screen text and back: UTF-8 or Windows-1252 in, unchanged texts
// back byte for byte, limits in bytes that never cut a character.

#include <gtest/gtest.h>

#include "widgets/StoredText.h"

TEST(StoredText, DecodesUtf8OrElseWindows1252)
{
    struct Case
    {
        std::string bytes;
        QString text;
    };
    const Case cases[] = {
        {"BC547", QStringLiteral("BC547")},
        {"caf\xc3\xa9", QString::fromUtf8("café")},
        {"caf\xe9", QString::fromUtf8("café")},                // 1252 é
        {"\x80 \x93q\x94 \x9f", QString::fromUtf8("€ “q” Ÿ")}, // 1252 specials
        {"\x81\x8d", QString(QChar(0x81)) + QChar(0x8D)},      // undefined in 1252
        {"\xc0\xaf", QString::fromUtf8("À¯")},                 // overlong: not UTF-8
        {"\xed\xa0\x80", QString::fromUtf8("í\u00a0€")},       // a surrogate: not UTF-8
        {"\xf0\x9f\x94\xa7", QString::fromUtf8("🔧")},
        {"\xef\xbb\xbfX", QString(QChar(0xFEFF)) + QLatin1Char('X')}, // a leading BOM is text
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoredToText(c.bytes), c.text) << c.bytes;
}

TEST(StoredText, UnchangedTextKeepsItsBytesChangedTextIsUtf8WithinTheLimit)
{
    EXPECT_EQ(TextToStored(QString::fromUtf8("café"), "caf\xe9", 30), "caf\xe9");
    EXPECT_EQ(TextToStored(QString::fromUtf8("cafés"), "caf\xe9", 30), "caf\xc3\xa9s");
    // 2-byte and 4-byte characters are kept whole or dropped whole.
    EXPECT_EQ(TextToStored(QString::fromUtf8("aéé"), {}, 4), "a\xc3\xa9");
    EXPECT_EQ(TextToStored(QString::fromUtf8("ab🔧"), {}, 5), "ab");
    EXPECT_EQ(CutToBytes(QString::fromUtf8("ab🔧c"), 6), QString::fromUtf8("ab🔧"));

    // Notes: line breaks are CR LF in the record and count two bytes.
    EXPECT_EQ(StoredToMemoText("a\r\nb\rc"), QStringLiteral("a\nb\nc"));
    EXPECT_EQ(MemoTextToStored(QStringLiteral("a\nb"), {}, 254), "a\r\nb");
    EXPECT_EQ(MemoTextToStored(QStringLiteral("ab\ncd"), {}, 4), "ab\r\n");
    EXPECT_EQ(MemoTextToStored(QStringLiteral("a\nb"), "a\rb", 254), "a\rb");
}
