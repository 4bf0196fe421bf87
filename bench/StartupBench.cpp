// Start-up, whole process: from starting the program to its first frame painted
// and the process gone again (VEXAL_QUIT_AFTER_SHOW), Vexal against a bare Qt
// main window, both on the offscreen platform.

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

extern char** environ;

namespace {

// The environment of the child: ours, with the platform, the quit hook, and a
// home and configuration folder of its own.
std::vector<std::string> ChildEnvironment(const std::string& home)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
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

void StartProgram(benchmark::State& state, const char* program)
{
    const std::string folder = BenchFolder() + "/startup";
    ::mkdir(folder.c_str(), 0700);
    ::mkdir((folder + "/.config").c_str(), 0700);
    std::vector<std::string> env = ChildEnvironment(folder);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    const std::string log = folder + "/output.log";

    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            if (::chdir(folder.c_str()) != 0)
                ::_exit(126);
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            ::execve(argv[0], argv, envp.data());
            ::_exit(127);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError(("the program did not start and quit cleanly: " + path).c_str());
            break;
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
}

} // namespace

void RegisterStartupBenchmarks()
{
    benchmark::RegisterBenchmark("startup/bare", StartProgram, VEXAL_BARE_WINDOW_EXE)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(20);
    benchmark::RegisterBenchmark("startup/vexal", StartProgram, VEXAL_EXE)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(20);
}
