// SPDX-License-Identifier: GPL-3.0-or-later

// Vexal.ini: reading the frame position, keeping what else the file holds, and
// a write that cannot happen.

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "TempWorkDir.h"
#include "shell/Settings.h"

namespace {
// Puts `text` in place as the whole settings file; the QFile closes when the helper returns, so
// the bytes are on disk before the caller reads them. A failed open ends this helper but not the
// calling test.
void WriteIni(const TempWorkDir& work, const QByteArray& text)
{
    QFile file(QDir(work.ConfigPath()).filePath(QStringLiteral("Vexal.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// A file that cannot be opened reads as empty, so a missing Vexal.ini makes the text checks fail
// instead of stopping the test program.
QByteArray ReadIni(const TempWorkDir& work)
{
    QFile file(QDir(work.ConfigPath()).filePath(QStringLiteral("Vexal.ini")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST(Settings, FileLivesInTheConfigurationFolder)
{
    TempWorkDir work;
    EXPECT_EQ(SettingsFilePath(), QDir(work.ConfigPath()).filePath(QStringLiteral("Vexal.ini")));
}

TEST(Settings, ReadsPositionOrDefaults)
{
    struct Case
    {
        const char* ini; // nullptr: no file at all
        int left;
        int top;
    };
    // 0xFFFFFFFF fits 32 bits and its low 16 are all ones, hence -1. 4294967296 is 2^32, one past
    // that range, so the default 20 comes back instead of the 0 its low bits would give.
    const Case cases[] = {
        {nullptr, 20, 20},
        {"[OTHER]\nLEFT=5\n", 20, 20},
        {"[OPTIONS]\nTOP=7\n", 20, 7},
        {"[OPTIONS]\nLEFT=0x40\nTOP=0X1f\n", 64, 31},
        {"[OPTIONS]\nLEFT=abc\nTOP=12abc\n", 20, 20},
        {"[OPTIONS]\nLEFT=\nTOP=0x\n", 20, 20},
        {"[OPTIONS]\nLEFT=-30\nTOP=+15\n", -30, 15},
        // Read as 32 bits, kept in 16: 65600 is 0x10040.
        {"[OPTIONS]\nLEFT=65600\nTOP=0xFFFFFFFF\n", 64, -1},
        {"[OPTIONS]\nLEFT=4294967296\nTOP=0x100000000\n", 20, 20},
        {"[OPTIONS]\nLEFT=1,2\nTOP=8\n", 20, 8},
        {"garbage without sections\n\x01\x02", 20, 20},
    };
    for (const Case& c : cases) {
        TempWorkDir work;
        if (c.ini)
            WriteIni(work, c.ini);
        // No case expects 0, so a position that ReadSettings left unassigned shows up as a
        // mismatch.
        SavedLeft = SavedTop = 0;
        ReadSettings();
        EXPECT_EQ(SavedLeft, c.left) << (c.ini ? c.ini : "(no file)");
        EXPECT_EQ(SavedTop, c.top) << (c.ini ? c.ini : "(no file)");
    }
}

TEST(Settings, WriteCreatesFileAndKeepsOtherSectionsAndKeys)
{
    TempWorkDir work;
    WriteIni(work, "[Printer]\nName=Bench laser\n\n[OPTIONS]\nLEFT=1\nTOP=2\nSPLASH=off\n");
    SavedLeft = 300;
    SavedTop = -4;
    ASSERT_TRUE(WriteSettings());

    const QByteArray text = ReadIni(work);
    EXPECT_TRUE(text.contains("[Printer]\nName=Bench laser\n")) << text.constData();
    EXPECT_TRUE(text.contains("SPLASH=off")) << text.constData();
    EXPECT_TRUE(text.contains("LEFT=300")) << text.constData();
    EXPECT_TRUE(text.contains("TOP=-4")) << text.constData();
    // Clears what the test set itself, so that 300 and -4 can come back only from the file.
    SavedLeft = SavedTop = 0;
    ReadSettings();
    EXPECT_EQ(SavedLeft, 300);
    EXPECT_EQ(SavedTop, -4);

    TempWorkDir fresh;
    // `work` is still alive here, but the write has to land in `fresh`, the later folder, where
    // ReadIni looks for it. The values written are still 300 and -4.
    ASSERT_TRUE(QDir(fresh.ConfigPath()).removeRecursively());
    ASSERT_TRUE(WriteSettings()) << "the configuration folder is created when missing";
    EXPECT_TRUE(ReadIni(fresh).startsWith("[OPTIONS]\n"));
}

TEST(Settings, WriteThatCannotHappenReportsFailure)
{
    TempWorkDir work;
    // A folder where the file should be stops every writer, root included.
    ASSERT_TRUE(QDir(work.ConfigPath()).mkpath(QStringLiteral("Vexal.ini")));
    EXPECT_FALSE(WriteSettings());
}
