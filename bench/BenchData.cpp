// SPDX-License-Identifier: GPL-3.0-or-later

#include "BenchData.h"

#include "store/Messages.h"
#include "store/ValueCodec.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>

// Makes the benchmark data in memory: MakeRecords draws sorted records with distinct keys, Arrange
// reorders a copy of them, EncodeFile turns a list into file bytes, and WalkFields steps over such
// bytes without storing a field. The random generators start from fixed seeds, so the same
// arguments give the same data on every run of a build. The record layout is spelled out in both
// EncodeFile and WalkFields, so a changed field has to change in both. ValueCodes instead asks the
// codec which codes survive a round trip.
const char* OrderName(FileOrder order)
{
    switch (order) {
    case FileOrder::Key:
        return "key";
    case FileOrder::Reverse:
        return "reverse";
    case FileOrder::Random:
        return "random";
    }
    return "?";
}

uint8_t BenchCategory(int kind)
{
    switch (kind) {
    case 1:
        return 0;
    case 2:
        return 10;
    case 7:
        return 17;
    default:
        // EncodeFile calls this for its header before it writes a record, so an unknown kind
        // throws there and its own switch needs no default.
        throw std::invalid_argument("no benchmark category for kind " + std::to_string(kind));
    }
}

namespace {
std::string RandomText(std::mt19937& random, const char* alphabet, size_t minLength,
                       size_t maxLength)
{
    const size_t letters = std::strlen(alphabet);
    std::uniform_int_distribution<size_t> length(minLength, maxLength);
    // Both ends are inclusive. The alphabet must not be empty, as letters - 1 is unsigned and
    // would wrap.
    std::uniform_int_distribution<size_t> pick(0, letters - 1);
    std::string text(length(random), ' ');
    for (char& c : text)
        c = alphabet[pick(random)];
    return text;
}

constexpr const char* KeyLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";
// The repeated spaces weight the draw, so a space comes up several times as often as a given
// letter and the text falls into words.
constexpr const char* ProseLetters = "abcdefghijklmnopqrstuvwxyz      ,.0123456789ABCDEF";
constexpr const char* PathLetters = "abcdefghijklmnopqrstuvwxyz0123456789_";

void PutWord(std::string& out, int16_t word)
{
    // Low byte first. The shift works on the unsigned value, so -2 (0xFFFE) gives the bytes FE,
    // FF.
    const auto u = static_cast<uint16_t>(word);
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
}

void PutText(std::string& out, const std::string& text)
{
    out += text;
    // The zero is what ends the field for a reader, so the text itself must not contain one.
    out.push_back('\0');
}
} // namespace

std::vector<BenchRecord> MakeRecords(int kind, int count)
{
    std::mt19937 random(static_cast<unsigned>(1000 * kind + 7));
    std::uniform_int_distribution<int> amount(0, 500);
    std::vector<BenchRecord> records;
    records.reserve(static_cast<size_t>(count));

    if (kind == 2) {
        // Value codes 1000e + m (m 1..999, e 0..16): resistances from 1R to 999 x 10^16 R.
        std::vector<int16_t> codes;
        for (int e = 0; e <= 16; ++e)
            for (int m = 1; m <= 999; ++m)
                codes.push_back(static_cast<int16_t>(1000 * e + m));
        // Shuffling, cutting to count and sorting again picks codes from the whole range. Cutting
        // the unshuffled list would leave just the smallest ones.
        std::shuffle(codes.begin(), codes.end(), random);
        // There are 17 x 999 = 16983 codes. Beyond that the resize below would pad the list with
        // zeros, which are duplicate keys.
        if (static_cast<size_t>(count) > codes.size())
            throw std::invalid_argument("too many value codes asked for");
        codes.resize(static_cast<size_t>(count));
        std::sort(codes.begin(), codes.end());
        std::uniform_int_distribution<int> wattage(1, 255);
        for (int16_t code : codes) {
            BenchRecord r;
            r.Value = code;
            r.Amount = static_cast<int16_t>(amount(random));
            r.Wattage = static_cast<uint8_t>(wattage(random));
            records.push_back(std::move(r));
        }
        return records;
    }

    // Distinct upper-case keys, as the windows store them; std::set orders them
    // byte-wise, which is the store's key order.
    std::set<std::string> keys;
    const size_t keyMax = kind == 1 ? 30 : 50;
    // The set drops a key drawn twice, so the loop goes by its size and not by the number of
    // draws.
    while (keys.size() < static_cast<size_t>(count))
        keys.insert(RandomText(random, KeyLetters, 4, kind == 1 ? 12 : 40).substr(0, keyMax));
    for (const std::string& key : keys) {
        BenchRecord r;
        r.Text1 = key;
        if (kind == 1) {
            r.Amount = static_cast<int16_t>(amount(random));
            r.Text2 = RandomText(random, ProseLetters, 0, 80);
        } else {
            r.Text2 = RandomText(random, ProseLetters, 10, 120);
            r.Text3 = RandomText(random, ProseLetters, 0, 80);
            r.Text4 =
                "/home/workshop/schematics/" + RandomText(random, PathLetters, 4, 30) + ".pdf";
        }
        records.push_back(std::move(r));
    }
    return records;
}

std::vector<BenchRecord> Arrange(const std::vector<BenchRecord>& sorted, FileOrder order)
{
    std::vector<BenchRecord> out = sorted;
    if (order == FileOrder::Reverse) {
        std::reverse(out.begin(), out.end());
    } else if (order == FileOrder::Random) {
        // A new generator on each call, so lists of equal length are shuffled the same way.
        std::mt19937 random(42);
        std::shuffle(out.begin(), out.end(), random);
    }
    return out;
}

std::string EncodeFile(int kind, const std::vector<BenchRecord>& records)
{
    std::string out;
    // The header is four words, 8 bytes; the record count comes last, at offsets 6 and 7, where
    // WalkFields reads it.
    PutWord(out, 1305);
    PutWord(out, 10000);
    PutWord(out, static_cast<int16_t>(1000 + BenchCategory(kind)));
    PutWord(out, static_cast<int16_t>(records.size()));
    for (const BenchRecord& r : records) {
        switch (kind) {
        case 1:
            PutText(out, r.Text1);
            PutWord(out, r.Amount);
            PutText(out, r.Text2);
            break;
        case 2:
            PutWord(out, r.Value);
            PutWord(out, r.Amount);
            out.push_back(static_cast<char>(r.Wattage));
            break;
        case 7:
            PutText(out, r.Text1);
            PutText(out, r.Text2);
            PutText(out, r.Text3);
            PutText(out, r.Text4);
            break;
        }
    }
    return out;
}

namespace {
// Moves `at` behind the next zero within `limit` bytes; false when there is none.
inline bool SkipText(const char*& at, const char* end, size_t limit)
{
    // The limit counts the closing zero: 31 allows a text of 30 bytes. The search also stops at
    // the end of the data.
    const size_t span = std::min<size_t>(limit, static_cast<size_t>(end - at));
    const void* zero = std::memchr(at, 0, span);
    if (!zero)
        return false;
    at = static_cast<const char*>(zero) + 1;
    return true;
}

inline bool SkipBytes(const char*& at, const char* end, size_t n)
{
    if (static_cast<size_t>(end - at) < n)
        return false;
    at += n;
    return true;
}
} // namespace

int WalkFields(int kind, const char* data, size_t size)
{
    if (size < 8)
        return 0;
    const char* at = data + 8;
    const char* end = data + size;
    // The bytes are joined unsigned, to keep a high bit from spreading, then read as signed; a
    // negative count walks no records.
    const int count = static_cast<int16_t>(static_cast<uint16_t>(
        static_cast<unsigned char>(data[6]) | (static_cast<unsigned char>(data[7]) << 8)));
    int walked = 0;
    for (; walked < count; ++walked) {
        bool ok = true;
        switch (kind) {
        case 1:
            // The chain stops at the first field that fails, and a record cut short is not
            // counted.
            ok = SkipText(at, end, 31) && SkipBytes(at, end, 2) && SkipText(at, end, 255);
            break;
        case 2:
            ok = SkipBytes(at, end, 5);
            break;
        case 7:
            ok = SkipText(at, end, 51) && SkipText(at, end, 255) && SkipText(at, end, 255) &&
                 SkipText(at, end, 256);
            break;
        }
        if (!ok)
            break;
    }
    return walked;
}

void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a failure of the last write shows in the stream state checked
    // next.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::vector<int16_t> ValueCodes(int notation, int count)
{
    std::vector<int16_t> codes;
    // The counter is an int because an int16_t could never pass 32767 to end the loop.
    for (int code = -32768; code <= 32767 && static_cast<int>(codes.size()) < count; ++code) {
        const auto c = static_cast<int16_t>(code);
        // The conversion has to come before the look at ValueError, which && guarantees.
        if (StrToValueCode(ValueCodeToStr(c, notation), notation) == c &&
            ValueError == TMessage::None)
            codes.push_back(c);
    }
    return codes;
}
