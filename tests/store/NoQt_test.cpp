// SPDX-License-Identifier: GPL-3.0-or-later

// The store must stay free of Qt: this test reads every source of store/ and
// fails on any include of a Qt header.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

TEST(StoreLayer, IncludesNoQtHeader)
{
    const std::filesystem::path store =
        std::filesystem::path(VEXAL_FIXTURES).parent_path().parent_path() / "store";
    const std::regex qtInclude(R"(^\s*#\s*include\s*[<"]Q)");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(store)) {
        const auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp")
            continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            EXPECT_FALSE(std::regex_search(line, qtInclude))
                << entry.path() << ":" << number << ": " << line;
        }
    }
    EXPECT_GT(files, 0);
}
