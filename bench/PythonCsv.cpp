// SPDX-License-Identifier: GPL-3.0-or-later

#include "PythonCsv.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

// Keeps one python3 child running behind two pipes. The constructor spawns it with the script and
// the path, each Read sends a line and blocks until the child answers with a time and a row count,
// and the destructor ends the script by closing its input, then reaps the child.
extern char** environ;

namespace {

// Python's side: one read of the file per line on its input, answered with the
// nanoseconds it took and the rows it read.
constexpr const char* PythonReader = R"(
import csv, sys, time
path = sys.argv[1]
for _ in sys.stdin:
    start = time.perf_counter_ns()
    with open(path, newline='', encoding='utf-8') as f:
        rows = list(csv.reader(f))
    print(time.perf_counter_ns() - start, len(rows), flush=True)
)";

} // namespace

TPythonCsvReader::TPythonCsvReader(const std::string& path)
{
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0)
        throw std::runtime_error("no pipe for python3");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // A write end left open in the child would keep its own input from ever reaching end of file,
    // and the destructor's wait would hang.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = "python3", dashC = "-c", script = PythonReader, file = path;
    // After -c and the script, the next argument becomes sys.argv[1], the path.
    char* argv[] = {program.data(), dashC.data(), script.data(), file.data(), nullptr};
    const int spawned = ::posix_spawnp(&m_pid, "python3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    m_to = ::fdopen(in[1], "w");
    m_from = ::fdopen(out[0], "r");
    if (spawned != 0 || !m_to || !m_from)
        throw std::runtime_error("python3 could not be started");
}

TPythonCsvReader::~TPythonCsvReader()
{
    std::fclose(m_to);
    std::fclose(m_from);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
}

double TPythonCsvReader::Read(long& rows)
{
    double nanoseconds = 0;
    // The flush matters: a line left in the stdio buffer would have both processes waiting for
    // each other.
    if (std::fputs("go\n", m_to) < 0 || std::fflush(m_to) != 0 ||
        std::fscanf(m_from, "%lf %ld", &nanoseconds, &rows) != 2)
        throw std::runtime_error("python3 did not answer");
    return nanoseconds / 1e9;
}
