// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up: from starting the program to its first frame painted, as the
// program reports it on standard output (VEXAL_QUIT_AFTER_SHOW), and to the
// process gone again; Vexal against a bare Qt main window, both offscreen.

#include "Bench.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Times a program from just before the fork to its "shown" line, and on to its exit. Each
// iteration forks a child with a prepared environment, reads its standard output through a pipe
// until end of file, then waits for it. The first interval is the iteration time, while the second
// is summed into a counter. A run counts only if the line came and the exit status was 0;
// otherwise the benchmark is skipped with an error.
extern char** environ;

namespace {

// The environment of the child: ours, with the platform, the quit hook, and a
// home and configuration folder of its own.
std::vector<std::string> ChildEnvironment(const std::string& home)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Inherited settings of these names are left out before ours are added, since with a name
        // listed twice it is unclear which value the child would see. Searching backwards from
        // position 0 matches only at the start of the entry.
        for (const char* drop :
             {"QT_QPA_PLATFORM=", "VEXAL_QUIT_AFTER_SHOW=", "HOME=", "XDG_CONFIG_HOME="})
            if (entry.rfind(drop, 0) == 0)
                goto skip;
        env.push_back(entry);
    skip:;
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("VEXAL_QUIT_AFTER_SHOW=1");
    env.push_back("HOME=" + home);
    env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    return env;
}

void StartProgram(benchmark::State& state, const char* program, const char* argument)
{
    const std::string folder = BenchFolder() + "/startup";
    ::mkdir(folder.c_str(), 0700);
    ::mkdir((folder + "/.config").c_str(), 0700);
    std::vector<std::string> env = ChildEnvironment(folder);
    // These pointers lead into the strings of env, which must stay unchanged while children are
    // started. execve needs the closing null.
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program;
    std::string extra = argument ? argument : "";
    // Without an argument the second entry is null and ends the list there.
    char* argv[] = {path.data(), argument ? extra.data() : nullptr, nullptr};
    const std::string log = folder + "/output.log";

    double wholeSeconds = 0;
    for (auto _ : state) {
        int pipeEnds[2];
        // Close-on-exec drops both original ends in the started program; the copy dup2 makes on
        // descriptor 1 stays open. End of file thus arrives once that copy and the parent's write
        // end are closed.
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const auto begin = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            if (::chdir(folder.c_str()) != 0)
                ::_exit(126);
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (out >= 0)
                ::dup2(out, 2);
            ::dup2(pipeEnds[1], 1);
            ::execve(argv[0], argv, envp.data());
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        // The first frame is up when the program writes "shown".
        std::string said;
        char buffer[64];
        std::chrono::steady_clock::time_point shown{};
        ssize_t got;
        // The text is gathered because the marker may be split between reads, such as "sho" and
        // "wn\n". Only the first sighting sets the time, and reading continues until the output
        // closes.
        while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
            said.append(buffer, static_cast<size_t>(got));
            if (shown == std::chrono::steady_clock::time_point{} &&
                said.find("shown\n") != std::string::npos)
                shown = std::chrono::steady_clock::now();
        }
        ::close(pipeEnds[0]);
        int status = 0;
        // A failed fork gives -1 and fails here, as do the exit codes 126 and 127 for a failed
        // chdir or execve.
        const bool clean = child > 0 && ::waitpid(child, &status, 0) == child &&
                           WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const auto end = std::chrono::steady_clock::now();
        if (!clean || shown == std::chrono::steady_clock::time_point{}) {
            state.SkipWithError(
                ("the program did not show its window and quit cleanly: " + path).c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown - begin).count());
        wholeSeconds += std::chrono::duration<double>(end - begin).count();
    }
    // The whole process, start to exit, in ms per run.
    state.counters["whole_ms"] =
        benchmark::Counter(wholeSeconds * 1e3, benchmark::Counter::kAvgIterations);
}

} // namespace

void RegisterStartupBenchmarks()
{
    // Manual time makes the library report the span up to the first frame, leaving out the
    // shutdown that each iteration also waits for.
    benchmark::RegisterBenchmark("startup/bare", StartProgram, VEXAL_BARE_WINDOW_EXE, nullptr)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(20);
    benchmark::RegisterBenchmark("startup/bare_menu", StartProgram, VEXAL_BARE_WINDOW_EXE,
                                 "--menu-bar")
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(20);
    benchmark::RegisterBenchmark("startup/vexal", StartProgram, VEXAL_EXE, nullptr)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(20);
}
