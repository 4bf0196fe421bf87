// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Shared pieces of the fuzz targets: a check that stops the run with a message,
// a private working folder (and absolute paths on the command line, so that the
// change of folder does not lose the corpus), and the tests' dump of a record
// list (tests/RecordDump.h).

#include "store/Messages.h"
#include "tests/RecordDump.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// Makes a private folder (in /dev/shm when it can, where fsync costs nothing) the
// working directory, since data files are opened by bare name.
inline void EnterPrivateFolder()
{
    const char* const bases[] = {"/dev/shm", std::getenv("TMPDIR"), "/tmp"};
    for (const char* base : bases) {
        if (!base)
            continue;
        std::string pattern = std::string(base) + "/vexal-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) && ::chdir(pattern.c_str()) == 0) {
            static std::string folder;
            folder = pattern;
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            });
            return;
        }
    }
    std::fprintf(stderr, "no private folder for the fuzz target\n");
    std::abort();
}

// A file target's first input: the private folder entered, and the store's
// messages to `presenter` instead of a dialog; later calls do nothing. On the
// first input, not at start-up, so that a process that only starts -jobs
// workers keeps its folder (and their logs).
inline void EnterPrivateFolderOnce(MessagePresenter presenter)
{
    static const bool entered = [&presenter] {
        EnterPrivateFolder();
        InstallMessagePresenter(std::move(presenter));
        return true;
    }();
    (void)entered;
}

// Rewrites the command line so that every path on it is absolute: the corpus
// folders and files, and the flags that name files. The target changes its working
// folder on its first input, and libFuzzer reads the corpus files and writes new
// inputs and crash artifacts after that. Without an -artifact_prefix the artifacts
// go to the folder the run started in, as they would without the change of folder.
// Meant for LLVMFuzzerInitialize, which may replace argc and argv.
inline void MakePathArgumentsAbsolute(int* argc, char*** argv)
{
    static const std::string pathFlags[] = {
        "-artifact_prefix=", "-exact_artifact_path=", "-dict=",
        "-features_dir=",    "-merge_control_file=",  "-stop_file="};
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    const std::filesystem::path start = std::filesystem::current_path();
    const auto absolute = [&start](const std::string& path) {
        if (path.empty() || path.front() == '/')
            return path;
        const bool folder = path.back() == '/';
        std::string made = (start / path).lexically_normal().string();
        if (folder && made.back() != '/')
            made += '/';
        return made;
    };
    bool artifactPrefix = false;
    arguments.assign(*argv, *argv + *argc);
    for (size_t i = 1; i < arguments.size(); ++i) {
        std::string& argument = arguments[i];
        if (argument.empty())
            continue;
        if (argument.front() != '-') {
            argument = absolute(argument);
            continue;
        }
        for (const std::string& flag : pathFlags) {
            if (argument.rfind(flag, 0) == 0) {
                argument = flag + absolute(argument.substr(flag.size()));
                artifactPrefix = artifactPrefix || flag == "-artifact_prefix=";
            }
        }
    }
    if (!artifactPrefix)
        arguments.push_back("-artifact_prefix=" + start.string() + "/");
    pointers.clear();
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(arguments.size());
    *argv = pointers.data();
}

inline void EmptyWorkingFolder()
{
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path()))
        std::filesystem::remove_all(entry.path());
}
