// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Python's csv module reading a CSV file, the anchor of the CSV figures: a
// python3 process started once, beforehand (its start-up is never timed), that
// reads the file into a list of rows whenever it is asked. Each read is timed by
// Python itself, from opening the file to the list complete:
//   open(path, newline='', encoding='utf-8'); rows = list(csv.reader(f))

#include <sys/types.h>

#include <cstdio>
#include <string>

class TPythonCsvReader
{
public:
    // Starts python3 on `path`; throws std::runtime_error when it cannot.
    explicit TPythonCsvReader(const std::string& path);
    ~TPythonCsvReader();
    TPythonCsvReader(const TPythonCsvReader&) = delete;
    TPythonCsvReader& operator=(const TPythonCsvReader&) = delete;

    // One read: its seconds, and the rows Python found (the header too).
    // Throws std::runtime_error when python3 does not answer.
    double Read(long& rows);

private:
    pid_t m_pid = 0;
    FILE* m_to = nullptr;
    FILE* m_from = nullptr;
};
