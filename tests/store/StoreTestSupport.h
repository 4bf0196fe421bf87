// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Shared pieces of the store tests: a private working directory, a recorder of
// the messages the store shows, and hex fixtures.

#include "store/Messages.h"
#include "tests/RecordDump.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// Runs each test in a fresh temporary working directory (data files live there)
// and records every message the store shows.
class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vexal-store-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_oldDir = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
        m_oldPresenter = InstallMessagePresenter([this](TMessage code) { Shown.push_back(code); });
        StoreError = TMessage::None;
        ValueError = TMessage::None;
    }

    void TearDown() override
    {
        InstallMessagePresenter(std::move(m_oldPresenter));
        std::filesystem::current_path(m_oldDir);
        std::error_code ignored;
        std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_dir, ignored);
    }

    const std::filesystem::path& Dir() const { return m_dir; }

    std::vector<TMessage> Shown; // message codes, in the order shown

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_oldDir;
    MessagePresenter m_oldPresenter;
};

// "19 05 10 27" -> bytes; blanks are ignored.
inline std::string Hex(std::string_view text)
{
    std::string bytes;
    int high = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (high < 0) {
            high = v;
        } else {
            bytes += static_cast<char>(high * 16 + v);
            high = -1;
        }
    }
    return bytes;
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline int FailureCount()
{
    const ::testing::TestResult& result =
        *::testing::UnitTest::GetInstance()->current_test_info()->result();
    int failures = 0;
    for (int i = 0; i < result.total_part_count(); ++i)
        failures += result.GetTestPartResult(i).failed() ? 1 : 0;
    return failures;
}

// Runs `body` in a child process as a user without root's right to write every
// file ("nobody" when the test runs as root; the folder and its files are given
// to that user first). The child's assertions print as usual; the test fails
// when any of them did.
inline void AsPlainUser(const std::filesystem::path& dir, const std::function<void()>& body)
{
    constexpr uid_t Nobody = 65534;
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dir.c_str(), Nobody, Nobody), 0);
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            ASSERT_EQ(::lchown(entry.path().c_str(), Nobody, Nobody), 0);
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
            ::_exit(100);
        const int before = FailureCount();
        try {
            body();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "exception: " << error.what();
        }
        std::fflush(nullptr);
        ::_exit(FailureCount() == before ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << (WEXITSTATUS(status) == 100 ? "cannot become nobody" : "");
}
