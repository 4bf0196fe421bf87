// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/RecordList.h"

#include "store/Categories.h"
#include "store/DataFile.h"
#include "store/Messages.h"
#include "store/TextBytes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <system_error>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// The longest key a find takes.
constexpr size_t FindKeyLimit = 255;

// A text key as the search compares it: cut to what a find takes, a..z as A..Z.
// It lies in the object itself, so that a find allocates nothing.
class TFoldedKey
{
public:
    explicit TFoldedKey(std::string_view key)
    {
        const std::string_view cut = CutText(key, FindKeyLimit);
        std::transform(cut.begin(), cut.end(), m_bytes.begin(), [](char c) {
            return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        });
        m_size = cut.size();
    }
    std::string_view Text() const { return {m_bytes.data(), m_size}; }

private:
    std::array<char, FindKeyLimit> m_bytes;
    size_t m_size;
};

int16_t SaturatingAdd(int16_t a, int16_t b)
{
    // A stock count that wrapped round would be a wrong count: stop at the ends.
    const int sum = a + b;
    return static_cast<int16_t>(std::clamp<int>(sum, std::numeric_limits<int16_t>::min(),
                                                std::numeric_limits<int16_t>::max()));
}

// Runs `write`, which returns 0 or an errno, and returns what it returned, or
// the errno of what it threw: what the user is told of a save that failed.
template <typename Write> int SystemError(Write write)
{
    try {
        return write();
    } catch (const std::system_error& error) {
        return error.code().value() != 0 ? error.code().value() : EIO;
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    } catch (const std::exception&) {
        return EIO;
    }
}

// The bytes of a data file behind its header, as far as its records can reach.
struct TRecordBytes
{
    std::unique_ptr<char[]> Data;
    size_t Offset = 0; // where the bytes begin in Data
    size_t Size = 0;
    bool Ended = false;  // the file ends within them
    bool Failed = false; // a read failed; what came before it is there
};

// Reads up to `limit` bytes of `file` into one block, as few calls as the
// reader's buffer size allows, the whole chunks straight into the block.
// `expected` (the file's size as last seen) sizes the block; a file that grew
// since is read on until `limit`. After each read, `arrived(data, size)` is
// told of the bytes read so far: `size` bytes at `data`, which moves when the
// block has to grow.
template <typename Arrived>
TRecordBytes ReadRecordBytes(TFileReader& file, size_t limit, size_t expected, Arrived arrived)
{
    TRecordBytes bytes;
    if (limit == 0)
        return bytes;
    size_t capacity = std::min(limit, std::max<size_t>(expected, 1) + 1);
    if (file.Available() >= capacity && capacity == limit) {
        // Every byte the records can reach is in the reader's buffer already
        // (a small file): that buffer becomes the block.
        bytes.Data = file.TakeBuffered(capacity, bytes.Offset);
        bytes.Size = capacity;
        return bytes;
    }
    bytes.Data = std::make_unique_for_overwrite<char[]>(capacity);
    const size_t chunk = std::max<size_t>(FileBufferSize, 1);
    try {
        for (;;) {
            if (bytes.Size == capacity) {
                if (capacity == limit)
                    break;
                const size_t grown = std::min(limit, 2 * capacity);
                auto larger = std::make_unique_for_overwrite<char[]>(grown);
                std::memcpy(larger.get(), bytes.Data.get(), bytes.Size);
                bytes.Data = std::move(larger);
                capacity = grown;
            }
            const size_t buffered = file.Available();
            const size_t want = std::min(capacity - bytes.Size, buffered ? buffered : chunk);
            const size_t got = file.Read(bytes.Data.get() + bytes.Size, want);
            bytes.Size += got;
            arrived(bytes.Data.get(), bytes.Size);
            if (got < want) {
                bytes.Ended = true;
                break;
            }
        }
    } catch (const std::exception&) {
        bytes.Failed = true;
    }
    return bytes;
}

// How the fields of each kind lie in its data file, for the load's scan: a
// positive number is a field of that many bytes, a negative one a text read up
// to its zero within that many bytes (the zero included), 0 no field. The list's
// constructor checks it against the record-kind table.
constexpr std::array<std::array<int, 4>, 7> ScanShapes = {{
    {-31, 2, -255, 0},
    {2, 2, 1, 0},
    {-31, 2, 1, 0},
    {2, 2, 2, 0},
    {2, 2, -255, 0},
    {-31, 2, 2, 1},
    {-51, -255, -255, -256},
}};

// std::popcount, without the library call that it becomes where the processor
// baseline has no instruction for it.
inline int BitCount(uint64_t bits)
{
#if defined(__POPCNT__)
    return std::popcount(bits);
#else
    bits -= (bits >> 1) & 0x5555555555555555u;
    bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((bits * 0x0101010101010101u) >> 56);
#endif
}

// The zero bytes of a run of record bytes, as their offsets from its start in
// ascending order, ended by NoZero: where the load's scan finds the end of each
// text. One pass over the bytes, 64 at a time, finds them all with few branches
// that depend on the data, where a search per text would mispredict at the
// end of most texts.
class TZeroList
{
public:
    static constexpr uint32_t NoZero = std::numeric_limits<uint32_t>::max();

    // The zeros of the `size` bytes at `data`.
    void Find(const char* data, size_t size)
    {
        m_count = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(data);
        size_t at = 0;
        for (; size - at >= 64; at += 64)
            Put(ZeroMask(bytes + at), static_cast<uint32_t>(at));
        uint64_t tail = 0;
        for (size_t i = at; i < size; ++i)
            tail |= uint64_t{bytes[i] == 0} << (i - at);
        Put(tail, static_cast<uint32_t>(at));
        m_zeros[m_count] = NoZero;
    }

    const uint32_t* Zeros() const { return m_zeros.get(); }

private:
    // Bit i: bytes[i] is zero.
    static uint64_t ZeroMask(const unsigned char* bytes)
    {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        uint64_t mask = 0;
        for (size_t part = 0; part < 4; ++part) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
            mask |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)))}
                    << (16 * part);
        }
        return mask;
#else
        uint64_t mask = 0;
        for (int i = 0; i < 64; ++i)
            mask |= uint64_t{bytes[i] == 0} << i;
        return mask;
#endif
    }

    // Appends the offsets of the bits of `mask`, bit 0 at `at`.
    void Put(uint64_t mask, uint32_t at)
    {
        // Room for 64 and the end mark.
        if (m_capacity < m_count + 65) {
            const size_t grown = std::max<size_t>(2 * m_capacity, 4096);
            auto larger = std::make_unique_for_overwrite<uint32_t[]>(grown);
            if (m_count > 0)
                std::memcpy(larger.get(), m_zeros.get(), m_count * sizeof(uint32_t));
            m_zeros = std::move(larger);
            m_capacity = grown;
        }
        uint32_t* out = m_zeros.get() + m_count;
        const int count = BitCount(mask);
        // Four are written whatever the mask holds (64 bytes of texts seldom hold
        // more zeros); the writes past `count` are overwritten by the next ones.
        for (int i = 0; i < 4; ++i) {
            out[i] = at + static_cast<uint32_t>(std::countr_zero(mask));
            mask &= mask - 1;
        }
        for (int i = 4; i < count; ++i) {
            out[i] = at + static_cast<uint32_t>(std::countr_zero(mask));
            mask &= mask - 1;
        }
        m_count += static_cast<size_t>(count);
    }

    std::unique_ptr<uint32_t[]> m_zeros;
    size_t m_capacity = 0;
    size_t m_count = 0;
};

// The bytes of the number fields of a record of `Kind`: how many zeros of them
// may lie between the ends of two texts.
template <uint8_t Kind> constexpr uint32_t NumberBytes()
{
    uint32_t bytes = 0;
    for (const int shape : ScanShapes[Kind - 1u])
        bytes += shape > 0 ? static_cast<uint32_t>(shape) : 0u;
    return bytes;
}

// Moves `at` (an offset from where the scan began) behind field F of a record of
// `Kind`, `end` the offset where the bytes end and `zero` the first of the
// zeros not yet passed; false when the bytes do not hold the field (a text: no
// zero within its reader limit). The first field's length is the key's size.
template <uint8_t Kind, size_t F>
bool ScanField(uint32_t& at, uint32_t end, const uint32_t*& zero, size_t& keySize)
{
    constexpr int shape = ScanShapes[Kind - 1u][F];
    if constexpr (shape == 0) {
        return true;
    } else if constexpr (shape > 0) {
        if (end - at < static_cast<uint32_t>(shape))
            return false;
        at += shape;
        return true;
    } else {
        // Passes the zeros among the number bytes since the last text, without
        // a branch.
        for (uint32_t i = 0; i < NumberBytes<Kind>(); ++i)
            zero += *zero < at;
        // The zeros all lie before `end`; NoZero fails the limit.
        const uint32_t length = *zero - at;
        if (length >= static_cast<uint32_t>(-shape))
            return false;
        if constexpr (F == 0)
            keySize = length;
        at += length + 1;
        ++zero;
        return true;
    }
}

inline int16_t WordAt(const char* at)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(at[0]) |
                                                      static_cast<unsigned char>(at[1]) << 8));
}

// Appends the records of up to `count` sound records of `Kind` that follow one
// another from `at` to `batch` (which has room for them), and moves `at` behind
// them: it stops at the first record that the bytes do not hold whole. `last`
// becomes the last record taken (unchanged if none); `ascending` stays true
// only while every key orders after the one before, the first one after the
// last record of `batch`. `zeros` is the scan's to use. Returns how many it
// took. Flattened: the appends are the loop's body, and left to itself the
// compiler may call them instead.
template <uint8_t Kind>
[[gnu::flatten]] int ScanRecords(char*& at, const char* end, int count, std::vector<TRecord>& batch,
                                 char*& last, bool& ascending, TZeroList& zeros)
{
    constexpr auto shape = ScanShapes[Kind - 1u];
    constexpr bool fixed = shape[0] >= 0 && shape[1] >= 0 && shape[2] >= 0 && shape[3] >= 0;
    constexpr bool textKey = shape[0] < 0;
    bool inOrder = ascending;
    int taken = 0;
    if constexpr (fixed) {
        constexpr int recordBytes = shape[0] + shape[1] + shape[2] + shape[3];
        constexpr auto size = static_cast<size_t>(recordBytes);
        const int whole = static_cast<int>(
            std::min<size_t>(static_cast<size_t>(count), static_cast<size_t>(end - at) / size));
        char* record = at;
        bool first = batch.empty();
        int16_t previous = first ? int16_t{0} : batch.back().KeyValue();
        for (; taken < whole; ++taken, record += size) {
            const int16_t key = WordAt(record);
            inOrder = inOrder && (first || previous < key);
            first = false;
            previous = key;
            batch.emplace_back(Kind, record, static_cast<uint16_t>(size), uint8_t{0});
        }
        if (taken > 0) {
            last = record - size;
            at = record;
        }
    } else {
        char* const origin = at;
        const auto stop = static_cast<uint32_t>(end - origin);
        zeros.Find(origin, stop);
        const uint32_t* zero = zeros.Zeros();
        const bool first = batch.empty();
        const char* previousKey = first ? nullptr : batch.back().KeyText().data();
        size_t previousSize = first ? 0 : batch.back().KeyText().size();
        uint32_t previousPrefix = first ? 0 : batch.back().KeyPrefix();
        uint32_t offset = 0;
        for (; taken < count; ++taken) {
            uint32_t next = offset;
            size_t keySize = 0;
            if (!(ScanField<Kind, 0>(next, stop, zero, keySize) &&
                  ScanField<Kind, 1>(next, stop, zero, keySize) &&
                  ScanField<Kind, 2>(next, stop, zero, keySize) &&
                  ScanField<Kind, 3>(next, stop, zero, keySize)))
                break;
            char* const record = origin + offset;
            const TRecord& added = batch.emplace_back(
                Kind, record, static_cast<uint16_t>(next - offset), static_cast<uint8_t>(keySize));
            const uint32_t prefix = added.KeyPrefix();
            if constexpr (textKey) {
                // The prefixes decide, but for keys that begin alike.
                inOrder =
                    inOrder && (!previousKey || previousPrefix < prefix ||
                                (previousPrefix == prefix &&
                                 TextKeyBefore({previousKey, previousSize}, {record, keySize})));
                previousKey = record;
                previousSize = keySize;
            } else {
                inOrder = inOrder && ((first && taken == 0) || previousPrefix < prefix);
            }
            previousPrefix = prefix;
            last = record;
            offset = next;
        }
        at = origin + offset;
    }
    ascending = inOrder;
    return taken;
}

int ScanRecords(uint8_t kind, char*& at, const char* end, int count, std::vector<TRecord>& batch,
                char*& last, bool& ascending, TZeroList& zeros)
{
    switch (kind) {
    case 1:
        return ScanRecords<1>(at, end, count, batch, last, ascending, zeros);
    case 2:
        return ScanRecords<2>(at, end, count, batch, last, ascending, zeros);
    case 3:
        return ScanRecords<3>(at, end, count, batch, last, ascending, zeros);
    case 4:
        return ScanRecords<4>(at, end, count, batch, last, ascending, zeros);
    case 5:
        return ScanRecords<5>(at, end, count, batch, last, ascending, zeros);
    case 6:
        return ScanRecords<6>(at, end, count, batch, last, ascending, zeros);
    case 7:
        return ScanRecords<7>(at, end, count, batch, last, ascending, zeros);
    default:
        throw std::out_of_range("no record kind " + std::to_string(kind));
    }
}

// The bytes behind the header of the file `file` reads, as large as it was
// when it was opened.
size_t RecordBytesOnDisk(const TFileReader& file)
{
    const int64_t size = file.SizeAtOpen();
    return size < static_cast<int64_t>(FileHeaderSize) ? 0
                                                       : static_cast<size_t>(size) - FileHeaderSize;
}

// Whether a data file ends where its records do: `bytes` were read without a
// failure and hold nothing after the records (`allUsed`), and the file holds
// nothing after `bytes`.
bool EndsWithRecords(TFileReader& file, const TRecordBytes& bytes, bool allUsed)
{
    if (!allUsed || bytes.Failed)
        return false;
    if (bytes.Ended)
        return true;
    try {
        return file.AtEnd();
    } catch (const std::exception&) {
        return false;
    }
}

// Stable radix sort of `values` by their bytes `low` to `high` (0 = least
// significant), one pass per byte, skipping a byte that all values share.
template <typename Value> void RadixSort(std::vector<Value>& values, int low, int high)
{
    std::vector<Value> sorted(values.size());
    for (int byte = low; byte <= high; ++byte) {
        const int shift = 8 * byte;
        std::array<size_t, 256> start{};
        for (const Value value : values)
            ++start[(value >> shift) & 0xFF];
        if (std::find(start.begin(), start.end(), values.size()) != start.end())
            continue;
        size_t next = 0;
        for (size_t& count : start)
            next += std::exchange(count, next);
        for (const Value value : values)
            sorted[start[(value >> shift) & 0xFF]++] = value;
        values.swap(sorted);
    }
}

// After a radix sort of `packed` (a rank above an index in the low 16 bits) into
// `order` (those indices): sorts each run of equal ranks by `before`, stably.
template <typename Before>
void OrderTies(const std::vector<uint64_t>& packed, std::vector<uint32_t>& order, Before before)
{
    for (size_t first = 0; first < packed.size();) {
        size_t last = first + 1;
        while (last < packed.size() && packed[last] >> 16 == packed[first] >> 16)
            ++last;
        if (last - first > 1)
            std::stable_sort(order.begin() + static_cast<ptrdiff_t>(first),
                             order.begin() + static_cast<ptrdiff_t>(last), before);
        first = last;
    }
}
} // namespace

TRecordList::TRecordList(uint8_t kind) : m_info(&KindInfo(kind)), m_keyIndex(m_info->KeyIsText())
{
    const std::array<int, 4>& shape = ScanShapes[kind - 1u];
    for (size_t i = 0; i < shape.size(); ++i) {
        int expected = 0;
        if (i < m_info->FieldCount) {
            const Field field = m_info->FileFields[i];
            expected = IsTextField(field) ? -static_cast<int>(TextCapacity(field))
                                          : (field == Field::Wattage ? 1 : 2);
        }
        if (shape[i] != expected)
            throw std::logic_error("the load's field shapes differ from the record kinds");
    }
}

TRecordList::~TRecordList() = default;

void TRecordList::FreeItems()
{
    TRecordSortedList::FreeItems();
    m_block.reset();
}

uint8_t TRecordList::Kind() const
{
    return m_info->Kind;
}

int TRecordList::CompareKeys(const TRecordKey& key1, const TRecordKey& key2) const
{
    return m_info->KeyIsText() ? CompareTextKeys(key1.Text, key2.Text)
                               : CompareValueKeys(key1.Value, key2.Value);
}

TRecordKey TRecordList::ItemKey(const TRecord& item) const
{
    if (m_info->KeyIsText())
        return {item.KeyText(), 0};
    return {{}, item.KeyValue()};
}

// Every key becomes one number, its order in the upper 48 bits and its index in
// the lower 16 (a batch never holds more than MaxListSize items), and the numbers
// are radix sorted. A value code decides its order alone; a text's first six
// bytes order it before or after every text that begins otherwise (texts that
// hold a zero byte, which no loaded record has, break that and are sorted by
// comparison), and texts that begin alike are then sorted among themselves.
void TRecordList::SortBatch(const std::vector<TRecordKey>& keys, std::vector<uint32_t>& order) const
{
    constexpr size_t PrefixBytes = 6;
    const bool text = m_info->KeyIsText();
    if (text) {
        for (const TRecordKey& key : keys) {
            if (key.Text.find('\0') != std::string_view::npos) {
                TRecordSortedList::SortBatch(keys, order);
                return;
            }
        }
    }
    std::vector<uint64_t> packed;
    packed.reserve(order.size());
    for (const uint32_t i : order) {
        uint64_t rank = 0;
        if (text) {
            const std::string_view key = keys[i].Text;
            for (size_t b = 0; b < PrefixBytes; ++b)
                rank = rank << 8 | (b < key.size() ? static_cast<unsigned char>(key[b]) : 0u);
        } else {
            rank = static_cast<uint16_t>(keys[i].Value) ^ 0x8000u;
        }
        packed.push_back(rank << 16 | i);
    }
    // The indices come in ascending order and the sort is stable: bytes 0 and 1
    // need no pass.
    RadixSort(packed, 2, text ? 7 : 3);
    for (size_t i = 0; i < packed.size(); ++i)
        order[i] = static_cast<uint32_t>(packed[i] & 0xFFFFu);
    if (!text)
        return;
    OrderTies(packed, order, [&](uint32_t a, uint32_t b) {
        return CompareTextKeys(keys[a].Text, keys[b].Text) < 0;
    });
}

namespace {
// Puts records keyed by value codes in key order when no two share a code (a
// file that repeats one goes the general way): each code has its bit in a map
// of all 65536, a record's place is the number of bits set below its own, and
// each record is moved once, straight to its place. False, the batch as it
// was, when a code repeats.
bool PlaceByDistinctCodes(std::vector<TRecord>& batch)
{
    constexpr size_t Words = 0x10000 / 64;
    std::array<uint64_t, Words> present{};
    uint64_t repeated = 0;
    for (const TRecord& record : batch) {
        const uint32_t code = record.KeyPrefix();
        const uint64_t bit = uint64_t{1} << (code & 63);
        repeated |= present[code >> 6] & bit;
        present[code >> 6] |= bit;
    }
    if (repeated)
        return false;
    std::array<uint16_t, Words> below{}; // the codes present in the words before
    uint32_t total = 0;
    for (size_t w = 0; w < Words; ++w) {
        below[w] = static_cast<uint16_t>(total);
        total += static_cast<uint32_t>(BitCount(present[w]));
    }
    const size_t n = batch.size();
    auto placed = std::make_unique_for_overwrite<unsigned char[]>(n * sizeof(TRecord));
    for (size_t i = 0; i < n; ++i) {
        const uint32_t code = batch[i].KeyPrefix();
        const uint64_t lower = present[code >> 6] & ((uint64_t{1} << (code & 63)) - 1);
        const size_t at = below[code >> 6] + static_cast<size_t>(BitCount(lower));
        std::memcpy(placed.get() + at * sizeof(TRecord), static_cast<const void*>(&batch[i]),
                    sizeof(TRecord));
    }
    // TRecord is relocatable: the records now live at their new places.
    std::memcpy(static_cast<void*>(batch.data()), placed.get(), n * sizeof(TRecord));
    return true;
}
} // namespace

// InsertItems' outcome for a batch into the empty list, without a virtual call
// per key: the records in key order, each later one under a key already taken
// destroyed.
void TRecordList::SortLoaded(std::vector<TRecord>& batch) const
{
    static_assert(MaxListSize <= 0x10000);
    if (!m_info->KeyIsText() && PlaceByDistinctCodes(batch))
        return;
    if (!m_info->KeyIsText()) {
        // Two stable counting passes by the low and the high byte of the value
        // code move the records themselves, as bytes (TRecord is relocatable),
        // between the batch and a scratch block: no gather by index afterwards.
        const size_t n = batch.size();
        std::vector<uint16_t> codes(n);
        for (size_t i = 0; i < n; ++i)
            codes[i] = static_cast<uint16_t>(batch[i].KeyPrefix());
        auto scratch = std::make_unique_for_overwrite<unsigned char[]>(n * sizeof(TRecord));
        std::vector<uint16_t> scratchCodes(n);
        auto* records = reinterpret_cast<unsigned char*>(batch.data());
        unsigned char* from = records;
        unsigned char* to = scratch.get();
        uint16_t* fromCodes = codes.data();
        uint16_t* toCodes = scratchCodes.data();
        for (const int shift : {0, 8}) {
            std::array<size_t, 256> start{};
            for (size_t i = 0; i < n; ++i)
                ++start[(fromCodes[i] >> shift) & 0xFF];
            if (std::find(start.begin(), start.end(), n) != start.end())
                continue;
            size_t next = 0;
            for (size_t& count : start)
                next += std::exchange(count, next);
            for (size_t i = 0; i < n; ++i) {
                const size_t at = start[(fromCodes[i] >> shift) & 0xFF]++;
                std::memcpy(to + at * sizeof(TRecord), from + i * sizeof(TRecord), sizeof(TRecord));
                toCodes[at] = fromCodes[i];
            }
            std::swap(from, to);
            std::swap(fromCodes, toCodes);
        }
        if (from != records) {
            std::memcpy(records, from, n * sizeof(TRecord));
            std::memcpy(codes.data(), fromCodes, n * sizeof(uint16_t));
        }
        // The first record under each code stays.
        size_t kept = 0;
        for (size_t i = 0; i < n; ++i) {
            if (kept > 0 && codes[i] == codes[kept - 1])
                continue;
            if (kept != i) {
                batch[kept] = std::move(batch[i]);
                codes[kept] = codes[i];
            }
            ++kept;
        }
        batch.erase(batch.begin() + static_cast<ptrdiff_t>(kept), batch.end());
        return;
    }
    // A loaded key holds no zero byte, so the records' key prefixes order them
    // but where two begin alike, and only there are their texts compared: the
    // texts lie all over the file's block, in the order the file holds them.
    const size_t n = batch.size();
    std::vector<uint64_t> packed;
    packed.reserve(n);
    for (size_t i = 0; i < n; ++i)
        packed.push_back(uint64_t{batch[i].KeyPrefix()} << 16 | i);
    // The indices come in ascending order and the sort is stable: bytes 0 and 1
    // need no pass.
    RadixSort(packed, 2, 5);
    std::vector<uint32_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = static_cast<uint32_t>(packed[i] & 0xFFFFu);
    OrderTies(packed, order, [&](uint32_t a, uint32_t b) {
        return CompareTextKeys(batch[a].KeyText(), batch[b].KeyText()) < 0;
    });
    std::vector<TRecord> sorted;
    sorted.reserve(n);
    for (const uint32_t i : order) {
        if (!sorted.empty() && sorted.back().KeyPrefix() == batch[i].KeyPrefix() &&
            CompareTextKeys(sorted.back().KeyText(), batch[i].KeyText()) == 0)
            continue;
        sorted.push_back(std::move(batch[i]));
    }
    batch.swap(sorted);
}

// --- the edit buffer -----------------------------------------------------------

namespace {
constexpr TFieldMembers<TRecordList> EditFields{
    &TRecordList::EditType,        &TRecordList::EditName,     &TRecordList::EditNotes,
    &TRecordList::EditDescription, &TRecordList::EditFilename, &TRecordList::EditValue,
    &TRecordList::EditAmount,      &TRecordList::EditVoltage,  &TRecordList::EditWattage};
} // namespace

std::string& TRecordList::EditText(Field field)
{
    return this->*EditFields.TextOf(field);
}

const std::string& TRecordList::EditText(Field field) const
{
    return this->*EditFields.TextOf(field);
}

int TRecordList::EditNumber(Field field) const
{
    return EditFields.NumberOf(*this, field);
}

void TRecordList::SetEditNumber(Field field, int value)
{
    EditFields.SetNumberOf(*this, field, value);
}

void TRecordList::ClearEditBuffer()
{
    EditType.clear();
    EditName.clear();
    EditFilename.clear();
    EditNotes.clear();
    EditDescription.clear();
    EditValue = 0;
    EditAmount = 0;
    EditVoltage = 0;
    EditWattage = 0;
}

// Texts are cut to their byte limits here, so that no record can hold more than
// its data file can give back.
void TRecordList::CopyToRecord(TRecord& record, const FieldSet& fields)
{
    for (int i = 0; i < m_info->FieldCount; ++i) {
        const Field field = m_info->FileFields[static_cast<size_t>(i)];
        if (!fields.Has(field))
            continue;
        if (IsTextField(field))
            record.SetText(field, EditText(field));
        else
            record.SetNumber(field, EditNumber(field));
    }
}

TRecord TRecordList::BuildRecord()
{
    std::array<TRecord::TFieldValue, 4> fields{};
    for (size_t i = 0; i < m_info->FieldCount; ++i) {
        const Field field = m_info->FileFields[i];
        if (IsTextField(field))
            fields[i].Text = EditText(field);
        else
            fields[i].Number = EditNumber(field);
    }
    return TRecord(m_info->Kind, fields);
}

void TRecordList::LoadCurrentRecord()
{
    if (CurrentIndex < 0 || CurrentIndex >= Count()) {
        ClearEditBuffer();
        StoreError = TMessage::InternalError;
        if (m_info->ShowsLoadFailure)
            ShowErrorMessage(TMessage::InternalError);
        return;
    }
    CopyFromRecord(Items(CurrentIndex));
}

void TRecordList::CopyFromRecord(const TRecord& record)
{
    for (int i = 0; i < m_info->FieldCount; ++i) {
        const Field field = m_info->FileFields[static_cast<size_t>(i)];
        if (!m_info->Load.Has(field))
            continue;
        if (IsTextField(field))
            EditText(field).assign(CutText(record.Text(field), TextLimit(field)));
        else
            SetEditNumber(field, record.Number(field));
    }
}

void TRecordList::StoreCurrentRecord()
{
    if (Count() == 0)
        return;
    if (CurrentIndex < 0 || CurrentIndex >= Count()) {
        StoreError = TMessage::InternalError;
        ShowErrorMessage(TMessage::InternalError);
        return;
    }
    TRecord& record = Items(CurrentIndex);
    const std::string before(record.Bytes());
    CopyToRecord(record, m_info->Store);
    if (record.Bytes() != before)
        ++m_unsavedChanges;
}

// --- find, add, cursor ---------------------------------------------------------

bool TRecordList::FindKey(std::string_view key)
{
    if (!m_info->KeyIsText())
        return false;
    const TFoldedKey folded(key);
    return SearchKey({folded.Text(), 0}, CurrentIndex);
}

bool TRecordList::HasKey(std::string_view key) const
{
    if (!m_info->KeyIsText())
        return false;
    const TFoldedKey folded(key);
    int16_t index = 0;
    return SearchKey({folded.Text(), 0}, index);
}

bool TRecordList::FindKey(int16_t code)
{
    if (m_info->KeyIsText())
        return false;
    return SearchKey({{}, code}, CurrentIndex);
}

void TRecordList::AddFromEditBuffer()
{
    // Search for the key as the new record would hold it.
    const bool found = m_info->KeyIsText()
                           ? FindKey(CutText(EditText(m_info->Key), TextLimit(m_info->Key)))
                           : FindKey(EditValue);
    AddAtFoundKey(found, false);
}

void TRecordList::AddSearchedEditBuffer(bool found)
{
    // The caller's search was for the key as the edit buffer holds it; only when
    // that is the key the add would search and the record would hold does its
    // outcome stand for the add's.
    if (m_info->KeyIsText() && !SearchesAsStored(EditText(m_info->Key)))
        AddFromEditBuffer();
    else
        AddAtFoundKey(found, true);
    NoteRecordLimit();
}

bool TRecordList::AddSearchedNew(const std::array<TRecord::TFieldValue, 4>& fields)
{
    if (m_info->KeyIsText() && !SearchesAsStored(fields[0].Text))
        return false;
    InsertSearched(TRecord(m_info->Kind, fields));
    StoreError = TMessage::None;
    NoteRecordLimit();
    return true;
}

void TRecordList::InsertSearched(TRecord record)
{
    const int before = Count();
    InsertItemAt(CurrentIndex, std::move(record));
    if (Count() != before)
        ++m_unsavedChanges;
}

bool TRecordList::SearchesAsStored(std::string_view key) const
{
    // Cut, folded or ended early by a zero, the key searched would not be the
    // key the record holds.
    if (key.size() > FindKeyLimit || key.size() > TextLimit(m_info->Key))
        return false;
    return std::none_of(key.begin(), key.end(),
                        [](char c) { return c == '\0' || (c >= 'a' && c <= 'z'); });
}

void TRecordList::AddAtFoundKey(bool found, bool asStored)
{
    if (found) {
        TRecord& record = Items(CurrentIndex);
        const std::string before(record.Bytes());
        if (m_info->MergeAddsAmount)
            record.SetNumber(
                Field::Amount,
                SaturatingAdd(static_cast<int16_t>(record.Number(Field::Amount)), EditAmount));
        CopyToRecord(record, m_info->MergeReplace);
        if (record.Bytes() != before)
            ++m_unsavedChanges;
    } else {
        // The search left the cursor at the insertion point, where the record
        // lands. A key that differs from a stored one only by letter case was not
        // found by the folded search, and the insert below drops it (the stored
        // one wins); a key searched as the record holds it has its place already.
        if (asStored) {
            InsertSearched(BuildRecord());
        } else {
            const int before = Count();
            InsertItem(BuildRecord());
            if (Count() != before)
                ++m_unsavedChanges;
        }
    }
    StoreError = TMessage::None;
}

void TRecordList::NoteRecordLimit()
{
    if (Count() - 1 >= RecordLimit)
        StoreError = TMessage::RecordLimit;
}

// The key as AddFromEditBuffer searches it.
int TRecordList::IndexOfEditKey() const
{
    int16_t index = 0;
    if (m_info->KeyIsText()) {
        const TFoldedKey folded(CutText(EditText(m_info->Key), TextLimit(m_info->Key)));
        return SearchKey({folded.Text(), 0}, index) ? index : -1;
    }
    return SearchKey({{}, EditValue}, index) ? index : -1;
}

std::vector<TMergeChange> TRecordList::MergeChanges() const
{
    std::vector<TMergeChange> changes;
    const int index = IndexOfEditKey();
    if (index < 0)
        return changes;
    const TRecord& record = Items(index);
    for (int i = 0; i < m_info->FieldCount; ++i) {
        const Field field = m_info->FileFields[static_cast<size_t>(i)];
        if (!m_info->MergeReplace.Has(field))
            continue;
        TMergeChange change{field, {}, {}, 0, 0};
        if (IsTextField(field)) {
            // What the merge would write: the text cut as a record holds it.
            change.OldText = record.Text(field);
            change.NewText = std::string(CutText(EditText(field), TextLimit(field)));
            if (change.OldText.empty() || change.OldText == change.NewText)
                continue;
        } else {
            TRecord written(m_info->Kind);
            written.SetNumber(field, EditNumber(field));
            change.OldNumber = record.Number(field);
            change.NewNumber = written.Number(field);
            if (change.OldNumber == 0 || change.OldNumber == change.NewNumber)
                continue;
        }
        changes.push_back(std::move(change));
    }
    return changes;
}

void TRecordList::KeepFieldsOnMerge()
{
    const int index = IndexOfEditKey();
    if (index < 0)
        return;
    const TRecord& record = Items(index);
    for (int i = 0; i < m_info->FieldCount; ++i) {
        const Field field = m_info->FileFields[static_cast<size_t>(i)];
        if (!m_info->MergeReplace.Has(field))
            continue;
        if (IsTextField(field))
            EditText(field) = record.Text(field);
        else
            SetEditNumber(field, record.Number(field));
    }
}

void TRecordList::RunCursorCommand(uint8_t command)
{
    switch (command) {
    case cmFirst:
        CurrentIndex = 0;
        LoadCurrentRecord();
        break;
    case cmPrevious:
        if (CurrentIndex > 0)
            --CurrentIndex;
        LoadCurrentRecord();
        break;
    case cmNext:
        if (CurrentIndex < Count() - 1)
            ++CurrentIndex;
        LoadCurrentRecord();
        break;
    case cmLast:
        CurrentIndex = static_cast<int16_t>(Count() - 1);
        LoadCurrentRecord();
        break;
    case cmAdd:
        AddFromEditBuffer();
        NoteRecordLimit();
        break;
    case cmDelete:
        if (CurrentIndex >= 0 && CurrentIndex < Count())
            ++m_unsavedChanges;
        DeleteItem(CurrentIndex);
        if (CurrentIndex > Count() - 1)
            CurrentIndex = static_cast<int16_t>(Count() - 1);
        if (CurrentIndex < 0)
            CurrentIndex = 0;
        break;
    default:
        StoreError = TMessage::InternalError;
        break;
    }
}

// --- data files ----------------------------------------------------------------

std::string TRecordList::DataFilePath() const
{
    return std::string(Categories.at(CategoryIndex).DataFile);
}

// The field primitives' rules on bytes in memory: a text without its zero within
// its reader limit (or before the bytes end) is left empty, a word or byte that
// the bytes do not hold keeps its old value.
void TRecordList::ReadFileRecord(const char*& at, const char* end)
{
    bool damaged = false;
    for (int i = 0; i < m_info->FieldCount && !damaged; ++i) {
        const Field field = m_info->FileFields[static_cast<size_t>(i)];
        const auto room = static_cast<size_t>(end - at);
        FileStatus = fsOk;
        if (IsTextField(field)) {
            const size_t span = std::min(room, TextCapacity(field));
            const void* zero = std::memchr(at, 0, span);
            if (!zero) {
                FileStatus = fsNoTerminator;
                EditText(field).clear();
                at += span;
            } else {
                const auto length = static_cast<size_t>(static_cast<const char*>(zero) - at);
                EditText(field).assign(at, length);
                at += length + 1;
            }
        } else {
            const size_t size = field == Field::Wattage ? 1 : 2;
            if (room < size) {
                FileStatus = fsShortRead;
                at = end;
            } else {
                const auto* bytes = reinterpret_cast<const unsigned char*>(at);
                SetEditNumber(field, size == 1 ? bytes[0]
                                               : static_cast<int16_t>(static_cast<uint16_t>(
                                                     bytes[0] | bytes[1] << 8)));
                at += size;
            }
        }
        damaged = FileStatus != fsOk;
    }
    if (damaged) {
        StoreError = TMessage::DataFileCorrupted;
        ShowErrorMessage(TMessage::DataFileCorrupted);
    }
}

void TRecordList::WriteFileRecord(const TRecord& record, std::string& file) const
{
    file.append(record.Bytes());
}

// The scan of the records that fit into the empty list, run on over the record
// bytes as they are read.
struct TRecordList::TLoadScan
{
    TLoadScan(uint8_t kind, int wanted) : Kind(kind), Wanted(wanted), Reach(MaxRecordSize(kind)) {}

    // Takes the records that the `size` bytes at `data` hold behind those taken
    // before; `ended`: no more bytes will come. A record that fails to scan
    // while more may come is damaged only when the bytes hold all that its scan
    // may look at; otherwise it waits for them.
    void Scan(char* data, size_t size, bool ended)
    {
        if (data != Data) {
            // The block grew, and the records taken lie in the old one.
            Data = data;
            At = data;
            Last = nullptr;
            Taken = 0;
            Ascending = true;
            Done = false;
            Batch.clear();
        }
        if (Done)
            return;
        // Room when the first bytes come: a read whose records are taken
        // straight from its bytes (TTakeRecords) needs none.
        if (Batch.capacity() < static_cast<size_t>(Wanted))
            Batch.reserve(static_cast<size_t>(Wanted));
        const char* const end = data + size;
        Taken += ScanRecords(Kind, At, end, Wanted - Taken, Batch, Last, Ascending, Zeros);
        Done = ended || Taken == Wanted || static_cast<size_t>(end - At) >= Reach;
    }

    const uint8_t Kind;
    const int Wanted;
    const size_t Reach; // the most bytes the scan of one record looks at
    char* Data = nullptr;
    char* At = nullptr;   // the next record
    char* Last = nullptr; // the last record taken
    int Taken = 0;
    bool Ascending = true; // the records taken are in strict key order
    bool Done = false;     // taken all it wants, or stopped at a damaged record
    std::vector<TRecord> Batch;
    TZeroList Zeros;
};

void TRecordList::LoadDataFile()
{
    LoadDataFile(TTakeRecords{});
}

void TRecordList::LoadDataFile(const TTakeRecords& take)
{
    StoreError = TMessage::None;
    FreeItems();
    m_unsavedChanges = 0;
    m_loadIncomplete = false;
    m_loadThrew = false;
    m_backupPending = false;

    const std::string path = DataFilePath();
    // Taken before the file is opened: a version that comes between is then
    // kept by the next save rather than lost.
    m_diskVersion.Remember(path);
    int16_t count = 0;
    const std::unique_ptr<TFileReader> file = OpenDataFile(path, count);
    if (!file)
        return;

    // The whole file is read into one block first, and the records keep their
    // fields there. A read that fails leaves the bytes read before it: the record
    // it cuts is damaged, as a record read field by field would be.
    const size_t limit = count > 0 ? static_cast<size_t>(count) * MaxRecordSize(m_info->Kind) : 0;
    // The records that fit into the empty list are taken in one scan, which
    // follows the reads: each part of the file is scanned as it arrives, while
    // its bytes are still in the cache, instead of a long file being fetched
    // from memory once more after its last read. (Not for a read whose records
    // `take` may take: they are scanned once it has said no.)
    TLoadScan scan(m_info->Kind, std::clamp<int>(count, 0, MaxListSize));
    TRecordBytes bytes = ReadRecordBytes(*file, limit, std::min(RecordBytesOnDisk(*file), limit),
                                         [&](char* data, size_t size) {
                                             if (!take)
                                                 scan.Scan(data, size, false);
                                         });
    m_block = std::move(bytes.Data);
    char* const begin = m_block.get() + bytes.Offset;
    const char* const end = begin + bytes.Size;
    if (take && take(count, begin, end)) {
        m_block.reset();
        m_loadThrew = true; // nothing was loaded: a save would lose the records
        if (!EndsWithRecords(*file, bytes, true))
            MarkLoadIncomplete(false);
        return;
    }
    const char* const recordsEnd = InsertFileRecords(count, scan, begin, end);
    if (StoreError != TMessage::None || !EndsWithRecords(*file, bytes, recordsEnd == end))
        MarkLoadIncomplete(false);
}

void TRecordList::MarkLoadIncomplete(bool threw)
{
    // The next save keeps a copy of the file that could not be read in full.
    m_loadIncomplete = true;
    m_backupPending = true;
    m_loadThrew = m_loadThrew || threw;
}

std::unique_ptr<TFileReader> TRecordList::OpenDataFile(const std::string& path, int16_t& count)
{
    std::unique_ptr<TFileReader> file;
    try {
        file = std::make_unique<TFileReader>(path);
    } catch (const std::system_error& error) {
        if (error.code().value() == ENOENT)
            return nullptr;
        MarkLoadIncomplete(true);
        throw;
    }

    bool valid = false;
    try {
        valid = ReadHeader(*file, static_cast<int16_t>(CategoryTagBase + CategoryIndex), count);
    } catch (...) {
        MarkLoadIncomplete(true);
        throw;
    }
    if (!valid) {
        MarkLoadIncomplete(true);
        throw ECorrupted("Error reading data file.");
    }
    return file;
}

const char* TRecordList::InsertFileRecords(int count, TLoadScan& scan, char* begin, const char* end)
{
    // The records are inserted in batches, which costs the same whatever order a
    // foreign tool wrote them in. A batch never holds more records than the list
    // has room for, so the list fills, and refuses a record, where inserting them
    // one by one would.
    //
    // The edit buffer ends up holding what was read last, as if every record had
    // passed through it: the last sound record, then the fields of a damaged one
    // up to the damage.
    const uint8_t kind = m_info->Kind;
    scan.Scan(begin, static_cast<size_t>(end - begin), true);
    char* at = scan.At;
    char* last = scan.Last;
    auto catchUp = [&] {
        if (!last)
            return;
        size_t size = 0;
        size_t keySize = 0;
        MeasureRecord(kind, last, static_cast<size_t>(end - last), size, keySize);
        CopyFromRecord(
            TRecord(kind, last, static_cast<uint16_t>(size), static_cast<uint8_t>(keySize)));
        last = nullptr;
    };
    std::vector<TRecord>& batch = scan.Batch;
    bool ascending = scan.Ascending; // the batch's keys are known to be in strict key order
    auto insertBatch = [&] {
        const size_t before = static_cast<size_t>(Count()) + batch.size();
        if (!ascending && Count() == 0 && !AllowDuplicates) {
            SortLoaded(batch);
            ascending = true;
        }
        InsertItems(batch, std::exchange(ascending, false));
        if (static_cast<size_t>(Count()) != before)
            MarkLoadIncomplete(false); // a later record under a key already loaded
    };
    try {
        // Only a file with more records than the scan took goes on record by
        // record below.
        const int first = scan.Wanted;
        const int taken = scan.Taken;
        if (taken < first) {
            catchUp();
            const char* damaged = at;
            ReadFileRecord(damaged, end);
        }
        for (int i = taken < first ? count : first; i < count; ++i) {
            size_t size = 0;
            size_t keySize = 0;
            if (!MeasureRecord(kind, at, static_cast<size_t>(end - at), size, keySize)) {
                catchUp();
                const char* damaged = at;
                ReadFileRecord(damaged, end);
                break;
            }
            TRecord record(kind, at, static_cast<uint16_t>(size), static_cast<uint8_t>(keySize));
            last = at;
            at += size;
            if (Count() + batch.size() == static_cast<size_t>(MaxListSize))
                insertBatch();
            if (Count() < MaxListSize) {
                batch.push_back(std::move(record));
            } else {
                const int before = Count();
                InsertItem(std::move(record)); // a new key throws: the list is full
                if (Count() == before)
                    MarkLoadIncomplete(false);
            }
        }
        catchUp();
        insertBatch();
    } catch (...) {
        // What was read before the failure stays loaded.
        try {
            catchUp();
            insertBatch();
        } catch (...) {
        }
        MarkLoadIncomplete(true);
        throw;
    }
    return at;
}

void TRecordList::SaveDataFile()
{
    if (!std::exchange(m_lastSaveFailed, false)) {
        m_lastBackup.clear();
        m_lastBackupReason = BackupReason::None;
    }
    StoreError = TMessage::None;
    // A load that threw left nothing to save; writing now would replace a file
    // that may still hold every record by an empty one.
    if (m_loadThrew && Count() == 0)
        return;

    const std::string path = DataFilePath();
    const int error = SystemError([&] {
        const bool changed = m_diskVersion.ChangedOnDisk(path);
        if ((m_backupPending || changed) && FileExists(path)) {
            m_lastBackup = AbsolutePath(MakeBackupCopy(path));
            m_lastBackupReason =
                changed ? BackupReason::ChangedOnDisk : BackupReason::IncompleteLoad;
            // That version is safe now; a retry after a failure needs no second copy.
            m_diskVersion.Update(path);
        }
        m_backupPending = false;
        return WriteFile(ResolveSymlinks(path));
    });
    if (error != 0) {
        StoreError = TMessage::NoFreeSpace;
        m_lastSaveFailed = true;
        throw EErro("Error writing", AbsolutePath(path), error);
    }
    m_diskVersion.Update(path);
    m_unsavedChanges = 0;
}

std::string TRecordList::SaveCopy(const std::string& folder)
{
    StoreError = TMessage::None;
    std::string path = AbsolutePath(folder + "/" + DataFilePath());
    const int error = SystemError([&] { return WriteFile(ResolveSymlinks(path)); });
    if (error != 0) {
        StoreError = TMessage::NoFreeSpace;
        throw EErro("Error writing", path, error);
    }
    return path;
}

int TRecordList::WriteFile(const std::string& path) const
{
    // Records whose bytes follow one another in memory (loaded ones, in the
    // file's order) are one run. Long runs go to the writer as they are (a
    // whole chunk straight from the list's block); many short ones are
    // gathered into one buffer first. The writer makes the same calls
    // either way: whole chunks, then the rest.
    TFileHeader header;
    header.CategoryTag = static_cast<int16_t>(CategoryTagBase + CategoryIndex);
    header.RecordCount = static_cast<int16_t>(Count());
    std::string head;
    AppendHeader(head, header);
    std::vector<std::string_view> runs;
    size_t size = head.size();
    for (const TRecord& record : Slots()) {
        const std::string_view next = record.Bytes();
        size += next.size();
        if (!runs.empty() && runs.back().data() + runs.back().size() == next.data())
            runs.back() = {runs.back().data(), runs.back().size() + next.size()};
        else
            runs.push_back(next);
    }
    constexpr size_t ShortRun = 64;
    std::string gathered;
    if (runs.size() * ShortRun > size) {
        gathered.reserve(size);
        gathered += head;
        for (const std::string_view run : runs)
            gathered += run;
        runs.assign(1, gathered);
    } else {
        runs.insert(runs.begin(), head);
    }

    TAtomicFile file(path);
    for (const std::string_view run : runs)
        if (file.Writer().Write(run.data(), run.size()) < run.size())
            return ENOSPC;
    return file.Commit() ? 0 : ENOSPC;
}

bool TRecordList::LoadWasIncomplete() const
{
    return m_loadIncomplete;
}

const std::string& TRecordList::LastBackupPath() const
{
    return m_lastBackup;
}

TTipo1List::TTipo1List() : TRecordList(1)
{
}
TTipo2List::TTipo2List() : TRecordList(2)
{
}
TTipo3List::TTipo3List() : TRecordList(3)
{
}
TTipo4List::TTipo4List() : TRecordList(4)
{
}
TTipo5List::TTipo5List() : TRecordList(5)
{
}
TTipo6List::TTipo6List() : TRecordList(6)
{
}
Ttipo7List::Ttipo7List() : TRecordList(7)
{
}

std::unique_ptr<TRecordList> CreateRecordList(uint8_t kind)
{
    switch (kind) {
    case 1:
        return std::make_unique<TTipo1List>();
    case 2:
        return std::make_unique<TTipo2List>();
    case 3:
        return std::make_unique<TTipo3List>();
    case 4:
        return std::make_unique<TTipo4List>();
    case 5:
        return std::make_unique<TTipo5List>();
    case 6:
        return std::make_unique<TTipo6List>();
    case 7:
        return std::make_unique<Ttipo7List>();
    default:
        throw std::out_of_range("no record kind " + std::to_string(kind));
    }
}

std::unique_ptr<TRecordList> LoadCategoryList(uint8_t category)
{
    auto list = CreateRecordList(Categories.at(category).Kind);
    list->CategoryIndex = category;
    list->LoadDataFile();
    return list;
}

namespace {
// Keeps the calling thread's store error codes as they were: a quiet read is
// nothing the thread's own work should see.
class TKeepErrorCodes
{
public:
    TKeepErrorCodes() : m_store(StoreError), m_file(FileStatus), m_value(ValueError) {}
    ~TKeepErrorCodes()
    {
        StoreError = m_store;
        FileStatus = m_file;
        ValueError = m_value;
    }
    TKeepErrorCodes(const TKeepErrorCodes&) = delete;
    TKeepErrorCodes& operator=(const TKeepErrorCodes&) = delete;

private:
    TMessage m_store;
    int16_t m_file;
    TMessage m_value;
};
} // namespace

TQuietRead ReadCategoryQuietly(uint8_t category)
{
    return ReadCategoryQuietly(category, TTakeRecords{});
}

TQuietRead ReadCategoryQuietly(uint8_t category, const TTakeRecords& take)
{
    const TKeepErrorCodes keep;
    const TQuietMessages quiet;
    TQuietRead read;
    read.List = CreateRecordList(Categories.at(category).Kind);
    read.List->CategoryIndex = category;
    bool taken = false;
    const TTakeRecords offer = [&](int count, const char* begin, const char* end) {
        return taken = take(count, begin, end);
    };
    try {
        read.List->LoadDataFile(take ? offer : TTakeRecords{});
    } catch (const std::exception&) {
        read.Incomplete = true; // what was read before the failure stays loaded
    }
    read.Taken = taken;
    read.Incomplete = read.Incomplete || read.List->LoadWasIncomplete() || !quiet.Codes().empty();
    return read;
}
