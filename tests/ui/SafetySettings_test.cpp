// SPDX-License-Identifier: GPL-3.0-or-later

// A hostile Vexal.ini: huge, negative and garbage values, a huge file, bytes that
// are no text, and a settings path that is no file at all. Reading never crashes,
// never hangs, falls back to the default position, and writes nothing.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "TempWorkDir.h"
#include "shell/Settings.h"

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::filesystem::path IniPath(const TempWorkDir& work)
{
    return std::filesystem::path(
        QDir(work.ConfigPath()).filePath(QStringLiteral("Vexal.ini")).toStdString());
}

std::vector<std::string> Names(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

QByteArray Bytes(const std::filesystem::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the settings in a child process, so that a read that waits (a FIFO with
// no writer) ends by the alarm instead of hanging the suite. Returns the child's
// status: exit code 0 when both positions came back as `left` and `top`.
int ReadInChild(int16_t left, int16_t top)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(20);
        SavedLeft = SavedTop = 0;
        ReadSettings();
        int code = SavedLeft == left && SavedTop == top ? 0 : 1;
        // Writing must come back too (nothing can be written to any of these).
        if (WriteSettings())
            code |= 2;
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

} // namespace

TEST(SafetySettings, HostileValuesGiveTheDefaultOrTheirSixteenBits)
{
    const QByteArray digits(1 << 20, '9');
    QByteArray binary(1 << 20, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((static_cast<unsigned>(i) * 7919u) & 0xFFu);
    QByteArray repeated;
    for (int i = 0; i < 20000; ++i)
        repeated += "[OPTIONS]\nLEFT=" + QByteArray::number(i) + "\n";
    struct Case
    {
        const char* name;
        QByteArray ini;
        int16_t left, top;
    };
    const Case cases[] = {
        {"a million digits", "[OPTIONS]\nLEFT=" + digits + "\nTOP=" + digits + "\n", 20, 20},
        {"a million-digit hex", "[OPTIONS]\nLEFT=0x" + digits + "\nTOP=-0x" + digits + "\n", 20,
         20},
        {"32-bit extremes", "[OPTIONS]\nLEFT=-2147483648\nTOP=2147483647\n", 0, -1},
        {"one past them", "[OPTIONS]\nLEFT=-2147483649\nTOP=2147483648\n", 20, 20},
        {"16-bit extremes", "[OPTIONS]\nLEFT=-32768\nTOP=32767\n", -32768, 32767},
        {"signs only", "[OPTIONS]\nLEFT=-\nTOP=+\n", 20, 20},
        {"two signs", "[OPTIONS]\nLEFT=--5\nTOP=+-5\n", 20, 20},
        {"blanks and tabs", "[OPTIONS]\nLEFT=\t 12 \nTOP= 1 2\n", 12, 20},
        {"floating point", "[OPTIONS]\nLEFT=1e3\nTOP=12.5\n", 20, 20},
        {"NUL inside a value", QByteArray("[OPTIONS]\nLEFT=1\0002\nTOP=7\n", 24), 20, 7},
        {"binary garbage", binary, 20, 20},
        {"garbage, then the section", binary + "\n[OPTIONS]\nLEFT=3\nTOP=4\n", 3, 4},
        {"a section twenty thousand times", repeated, 19999, 20},
        // The file format's own quoting and escapes (\x35 is "5").
        {"quoted and escaped", "[OPTIONS]\nLEFT=\"5\"\nTOP=\\x35\n", 5, 5},
        {"UTF-8 digits", "[OPTIONS]\nLEFT=\xd9\xa5\nTOP=\xef\xbc\x95\n", 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkDir work;
        {
            QFile file(QString::fromStdString(IniPath(work).string()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.ini);
        }
        SavedLeft = SavedTop = 0;
        ReadSettings();
        EXPECT_EQ(SavedLeft, c.left);
        EXPECT_EQ(SavedTop, c.top);
        EXPECT_EQ(Bytes(IniPath(work)), c.ini) << "reading changed the file";
        EXPECT_EQ(Names(IniPath(work).parent_path()), std::vector<std::string>{"Vexal.ini"});
    }
}

TEST(SafetySettings, SettingsPathThatIsNoFile)
{
    struct Case
    {
        const char* name;
        void (*make)(const std::filesystem::path& ini);
        bool writes;    // a write can go through
        bool staysLink; // ... and leaves the link in place
    };
    const Case cases[] = {
        {"a folder",
         [](const std::filesystem::path& ini) { std::filesystem::create_directory(ini); }, false,
         false},
        {"a FIFO",
         [](const std::filesystem::path& ini) { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); }, false,
         false},
        {"a link loop",
         [](const std::filesystem::path& ini) {
             std::filesystem::create_symlink("loop", ini);
             std::filesystem::create_symlink("Vexal.ini", ini.parent_path() / "loop");
         },
         true, false}, // the write replaces the loop by a file
        {"a dangling link",
         [](const std::filesystem::path& ini) {
             std::filesystem::create_symlink("missing.ini", ini);
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkDir work;
        const std::filesystem::path ini = IniPath(work);
        c.make(ini);
        const std::vector<std::string> before = Names(ini.parent_path());
        const auto type = std::filesystem::symlink_status(ini).type();
        const int status = ReadInChild(DefaultPosition, DefaultPosition);
        ASSERT_TRUE(WIFEXITED(status))
            << "the read or write hung or crashed (signal " << WTERMSIG(status) << ")";
        EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "not the default position";
        EXPECT_EQ((WEXITSTATUS(status) & 2) != 0, c.writes);
        if (!c.writes) {
            EXPECT_EQ(std::filesystem::symlink_status(ini).type(), type);
            EXPECT_EQ(Names(ini.parent_path()), before) << "a file was written";
        } else if (c.staysLink) {
            EXPECT_TRUE(std::filesystem::is_symlink(ini));
        }
    }
}
