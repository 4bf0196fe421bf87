// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The data-file format: an 8-byte header (1305, 10000, 1000 + category, record
// count) and the records of the category's kind, back to back. 16-bit fields are
// little-endian, texts end in one zero byte. The field primitives below set
// FileStatus; they never throw for a short transfer.

#include "store/PosixFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

inline constexpr int16_t FileSignature = 1305;
inline constexpr int16_t FileFormatTag = 10000;
inline constexpr int16_t CategoryTagBase = 1000;
inline constexpr size_t FileHeaderSize = 8;

enum FileStatusCode : int16_t {
    fsOk = 0,
    fsNoTerminator = 1, // no zero byte among the bytes read for a text
    fsShortWrite = 2,   // fewer bytes written than asked (disk full)
    fsShortRead = 3,    // fewer bytes read than asked (end of file)
    fsForeign = 4,      // signature or category tag differs
    fsBadFormat = 5,    // signature and category match, format tag differs
};

// Status of the last field primitive called on this thread.
extern thread_local constinit int16_t FileStatus;

struct TFileHeader
{
    int16_t Signature = FileSignature;
    int16_t FormatTag = FileFormatTag;
    int16_t CategoryTag = CategoryTagBase;
    int16_t RecordCount = 0;
};

// Reads a text of at most `capacity` - 1 bytes and its zero (for a record's text
// field, TextCapacity of Records.h). Without a zero among the next `capacity`
// bytes: status 1, `text` empty, those bytes consumed.
void ReadStringField(TFileReader& file, std::string& text, size_t capacity);
void ReadWordField(TFileReader& file, int16_t& word);
void ReadByteField(TFileReader& file, uint8_t& byte);
// Reads the header and checks it against `categoryTag`; on success `count` is the
// record count read.
bool ReadHeader(TFileReader& file, int16_t categoryTag, int16_t& count);

void WriteStringField(TFileWriter& file, std::string_view text);
void WriteWordField(TFileWriter& file, int16_t word);
void WriteByteField(TFileWriter& file, uint8_t byte);
bool WriteHeader(TFileWriter& file, const TFileHeader& header);
// Appends the 8 bytes of `header` to the bytes of a file.
void AppendHeader(std::string& bytes, const TFileHeader& header);
