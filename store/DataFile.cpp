// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/DataFile.h"

#include "store/Records.h"

#include <algorithm>
#include <cstring>

// Reads and writes the fields of a data file one at a time, moving 16-bit values through one pair
// of little-endian converters. Each read or write function sets FileStatus to fsOk on entry and to
// another code on failure, so a later success hides an earlier failure: check the status before
// the next call. Fields must be read in the order they were written, as nothing in the bytes marks
// where one begins. AppendHeader encodes in memory and leaves the status alone.
thread_local constinit int16_t FileStatus = 0;

namespace {
int16_t DecodeWord(const unsigned char* bytes)
{
    // Bytes 0x19 0x05 give 0x19 + 0x05 * 256 = 1305; 0xFF 0xFF gives -1.
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

void EncodeWord(unsigned char* bytes, int16_t word)
{
    const auto u = static_cast<uint16_t>(word);
    bytes[0] = static_cast<unsigned char>(u & 0xFF);
    bytes[1] = static_cast<unsigned char>(u >> 8);
}
} // namespace

void ReadStringField(TFileReader& file, std::string& text, size_t capacity)
{
    FileStatus = fsOk;
    // Read on only while no zero has turned up, so that a read-ahead never reaches
    // further into the file than the field needs.
    file.Fill(std::min<size_t>(capacity, 1));
    size_t got = std::min(file.Available(), capacity);
    const void* zero = nullptr;
    for (;;) {
        // Nothing is consumed inside the loop, so each round searches again from the start of the
        // text.
        zero = std::memchr(file.Peek(), 0, got);
        if (zero || got >= capacity)
            break;
        // Asks for just one byte more than was searched; getting no more than `got` means that the
        // file has ended.
        if (file.Fill(got + 1) == got)
            break; // the end of the file
        got = std::min(file.Available(), capacity);
    }
    if (!zero) {
        FileStatus = fsNoTerminator;
        text.clear();
        // At most `capacity` bytes go, fewer at the end of the file.
        file.Skip(got);
        return;
    }
    const size_t length = static_cast<size_t>(static_cast<const char*>(zero) - file.Peek());
    text.assign(file.Peek(), length);
    // The zero goes too: for "ab" the length is 2 and 3 bytes are consumed.
    file.Skip(length + 1);
}

void ReadWordField(TFileReader& file, int16_t& word)
{
    FileStatus = fsOk;
    unsigned char bytes[2];
    if (file.Read(bytes, 2) < 2) {
        // `word` keeps its old value here.
        FileStatus = fsShortRead;
        return;
    }
    word = DecodeWord(bytes);
}

void ReadByteField(TFileReader& file, uint8_t& byte)
{
    FileStatus = fsOk;
    if (file.Read(&byte, 1) < 1)
        FileStatus = fsShortRead;
}

bool ReadHeader(TFileReader& file, int16_t categoryTag, int16_t& count)
{
    FileStatus = fsOk;
    unsigned char bytes[FileHeaderSize];
    if (file.Read(bytes, FileHeaderSize) < FileHeaderSize) {
        FileStatus = fsShortRead;
        return false;
    }
    // Checked before the format tag, so that fsBadFormat is reported only for a file of the wanted
    // category.
    if (DecodeWord(bytes) != FileSignature || DecodeWord(bytes + 4) != categoryTag) {
        FileStatus = fsForeign;
        return false;
    }
    if (DecodeWord(bytes + 2) != FileFormatTag) {
        FileStatus = fsBadFormat;
        return false;
    }
    count = DecodeWord(bytes + 6);
    return true;
}

void WriteStringField(TFileWriter& file, std::string_view text)
{
    FileStatus = fsOk;
    // The text and its terminating zero in one transfer.
    const size_t size = text.size() + 1;
    char small[FilenameLimit + 1]; // the longest text a record holds
    std::string large;
    char* bytes = small;
    // A text of FilenameLimit bytes and its zero just fit in `small`; one byte more takes the
    // heap.
    if (size > sizeof small) {
        large.resize(size);
        bytes = large.data();
    }
    std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = '\0';
    if (file.Write(bytes, size) < size)
        FileStatus = fsShortWrite;
}

void WriteWordField(TFileWriter& file, int16_t word)
{
    FileStatus = fsOk;
    unsigned char bytes[2];
    EncodeWord(bytes, word);
    if (file.Write(bytes, 2) < 2)
        FileStatus = fsShortWrite;
}

void WriteByteField(TFileWriter& file, uint8_t byte)
{
    FileStatus = fsOk;
    if (file.Write(&byte, 1) < 1)
        FileStatus = fsShortWrite;
}

namespace {
// The offsets 0, 2, 4 and 6 must stay those that ReadHeader decodes.
void EncodeHeader(unsigned char* bytes, const TFileHeader& header)
{
    EncodeWord(bytes, header.Signature);
    EncodeWord(bytes + 2, header.FormatTag);
    EncodeWord(bytes + 4, header.CategoryTag);
    EncodeWord(bytes + 6, header.RecordCount);
}
} // namespace

void AppendHeader(std::string& bytes, const TFileHeader& header)
{
    unsigned char encoded[FileHeaderSize];
    EncodeHeader(encoded, header);
    bytes.append(reinterpret_cast<const char*>(encoded), FileHeaderSize);
}

bool WriteHeader(TFileWriter& file, const TFileHeader& header)
{
    FileStatus = fsOk;
    unsigned char bytes[FileHeaderSize];
    EncodeHeader(bytes, header);
    if (file.Write(bytes, FileHeaderSize) < FileHeaderSize) {
        FileStatus = fsShortWrite;
        return false;
    }
    return true;
}
