// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Data sets for the benchmarks: records of kinds 1, 2 and 7 with distinct keys,
// encoded in the data-file format by a writer of our own, so that the files can
// hold their records in any order, as a foreign tool may write them.

#include <cstdint>
#include <string>
#include <vector>

enum class FileOrder { Key, Reverse, Random };
const char* OrderName(FileOrder order);

struct BenchRecord
{
    std::string Text1; // Type (kind 1) or Name (kind 7): the key of text kinds
    std::string Text2; // Notes (kind 1) or Description (kind 7)
    std::string Text3; // Notes (kind 7)
    std::string Text4; // Filename (kind 7)
    int16_t Value = 0; // kind 2: the key
    int16_t Amount = 0;
    uint8_t Wattage = 0;
};

// The category used for a kind's files: 0 (kind 1), 10 (kind 2), 17 (kind 7).
uint8_t BenchCategory(int kind);

// `count` records of `kind` with distinct keys, sorted by key (byte order for
// texts, signed order for value codes). The same arguments give the same records.
std::vector<BenchRecord> MakeRecords(int kind, int count);

// `sorted` in the given order (Random: a fixed shuffle).
std::vector<BenchRecord> Arrange(const std::vector<BenchRecord>& sorted, FileOrder order);

// The data file's bytes: header and records in the order given.
std::string EncodeFile(int kind, const std::vector<BenchRecord>& records);

// Walks the field boundaries of a data file in memory without building records:
// the number of records whose fields were all found (the floor of a load).
int WalkFields(int kind, const char* data, size_t size);

// `count` distinct value codes of `notation` in ascending order, each one the
// codec gives back from its own display text.
std::vector<int16_t> ValueCodes(int notation, int count);

// Writes `bytes` to `path` (replacing it); throws std::runtime_error on failure.
void WriteWholeFile(const std::string& path, const std::string& bytes);
