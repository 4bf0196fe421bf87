// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Shared pieces of the benchmark program.

#include <string>
#include <vector>

// Every size the file benchmarks use, and the kinds they use.
inline const std::vector<int> FileSizes = {100, 1000, 10000, 16368};
inline const std::vector<int> FileKinds = {1, 2, 7};

// The private working folder the benchmarks run in (the process's current directory).
const std::string& BenchFolder();

// Runs this program again with the one argument `argument` (a child mode below),
// waits for it, and reads the `count` numbers it wrote to the file `output`.
// Throws std::runtime_error naming `what` when it fails or writes too few.
std::vector<double> RunBenchChild(const std::string& argument, const std::string& output,
                                  size_t count, const std::string& what);

void RegisterStoreBenchmarks();
// The child process of the cold store benchmarks (argument --store-child=...).
int StoreChildMain(const std::string& request);
void RegisterSideTableBenchmarks();
void RegisterUiBenchmarks();
void RegisterPartsCheckBenchmarks();
void RegisterStartupBenchmarks();
void RegisterWindowMemoryBenchmarks();
// The child of the window memory benchmarks (argument --window-child=...).
int WindowChildMain(const std::string& request, int& argc, char** argv);
