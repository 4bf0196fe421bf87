// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/Records.h"

#include "store/TextBytes.h"

#include <atomic>
#include <cstring>

namespace {
using F = Field;

// One count for the whole process, as a record does not know which list holds it. A key changed in
// one list therefore makes every other indexed list rebuild its index at its next search by key.
std::atomic<uint64_t> keyChanges{0};

void NoteKeyChange()
{
    // Relaxed order keeps the count itself exact across threads but orders no other memory: seeing
    // a new count does not mean seeing the new key bytes.
    keyChanges.fetch_add(1, std::memory_order_relaxed);
}

// clang-format off
constexpr std::array<TKindInfo, 7> Kinds = {{
    // kind, fields in file order,                                   key,  load,  store,  merge replaces, adds amount, InternalError on load, key typed in upper case
    {1, 3, {F::Type, F::Amount, F::Notes},                           F::Type,
        {F::Type, F::Amount, F::Notes}, {F::Amount, F::Notes}, {F::Notes}, true, true, true},
    {2, 3, {F::Value, F::Amount, F::Wattage},                        F::Value,
        {F::Value, F::Amount, F::Wattage}, {F::Amount, F::Wattage}, {F::Wattage}, true, true, true},
    {3, 3, {F::Type, F::Amount, F::Wattage},                         F::Type,
        {F::Type, F::Amount, F::Wattage}, {F::Amount, F::Wattage}, {F::Wattage}, true, false, true},
    {4, 3, {F::Value, F::Amount, F::Voltage},                        F::Value,
        {F::Value, F::Amount, F::Voltage}, {F::Amount, F::Voltage}, {F::Voltage}, true, true, false},
    {5, 3, {F::Value, F::Amount, F::Notes},                          F::Value,
        {F::Value, F::Amount, F::Notes}, {F::Amount, F::Notes}, {F::Notes}, true, true, false},
    // A merge into a zener keeps its voltage: only the wattage is replaced.
    {6, 4, {F::Type, F::Amount, F::Voltage, F::Wattage},             F::Type,
        {F::Type, F::Amount, F::Voltage, F::Wattage}, {F::Amount, F::Voltage, F::Wattage}, {F::Wattage}, true, true, true},
    {7, 4, {F::Name, F::Description, F::Notes, F::Filename},         F::Name,
        {F::Name, F::Description, F::Notes, F::Filename}, {F::Description, F::Notes, F::Filename},
        {F::Description, F::Notes, F::Filename}, false, true, true},
}};
// clang-format on

static_assert(
    [] {
        // UpdateKeyPrefix picks the key's form by ValueKeyKind, and MeasureRecord and FieldSpan
        // take field 0 for the key, so a table row that broke either rule would give wrong
        // prefixes and offsets.
        for (const TKindInfo& info : Kinds)
            if (ValueKeyKind(info.Kind) != (info.Key == F::Value) || info.FileFields[0] != info.Key)
                return false;
        return true;
    }(),
    "ValueKeyKind and the key being the first field must agree with the table");
} // namespace

const TKindInfo& KindInfo(uint8_t kind)
{
    // The rows must stand in kind order, since kind 6 is simply row 5. The subscript below is
    // unchecked, so kind 0 has to be stopped here before it wraps.
    if (kind < 1 || kind > Kinds.size())
        throw std::out_of_range("no record kind " + std::to_string(kind));
    return Kinds[kind - 1u];
}

namespace {
// How a field lies in a data file: a text up to its zero byte, read within
// `Capacity` bytes, or a fixed number of bytes.
struct TFieldShape
{
    bool Text;
    size_t Size; // of a text: its reader limit, the zero included
};

// Type gives {true, 31}, its 30 bytes and the zero; Wattage gives {false, 1}, and every other
// number {false, 2}.
constexpr TFieldShape ShapeOf(Field field)
{
    if (IsTextField(field))
        return {true, TextCapacity(field)};
    return {false, field == F::Wattage ? size_t{1} : size_t{2}};
}

struct TKindShape
{
    std::array<TFieldShape, 4> Fields;
    size_t Count;
};

// Worked out by the compiler: a first load runs no initialisation for it.
constexpr std::array<TKindShape, 7> Shapes = [] {
    std::array<TKindShape, 7> all{};
    for (size_t k = 0; k < all.size(); ++k) {
        const TKindInfo& info = Kinds[k];
        all[k].Count = info.FieldCount;
        for (size_t i = 0; i < info.FieldCount; ++i)
            all[k].Fields[i] = ShapeOf(info.FileFields[i]);
    }
    return all;
}();

const TKindShape& KindShape(uint8_t kind)
{
    // Kind 0 wraps to a huge index here, so at() throws std::out_of_range for it as it does for 8
    // and above.
    return Shapes.at(kind - 1u);
}

int FieldIndex(const TKindInfo& info, Field field)
{
    for (int i = 0; i < info.FieldCount; ++i)
        if (info.FileFields[static_cast<size_t>(i)] == field)
            return i;
    return -1;
}
} // namespace

uint64_t KeyChanges()
{
    return keyChanges.load(std::memory_order_relaxed);
}

// For kind 1 this is 31 + 2 + 255 = 288 bytes. The largest, kind 7, comes to 51 + 255 + 255 + 256
// = 817, well within the 16 bits of m_size.
size_t MaxRecordSize(uint8_t kind)
{
    const TKindShape& shape = KindShape(kind);
    size_t size = 0;
    for (size_t i = 0; i < shape.Count; ++i)
        size += shape.Fields[i].Size;
    return size;
}

// Walks the fields in file order, stepping over numbers by width and over texts by their zero. A
// kind 3 record with key "AB" measures 3 + 2 + 1 = 6 with a key size of 2. On false, `size` is
// left untouched, but `keySize` has already been overwritten.
bool MeasureRecord(uint8_t kind, const char* bytes, size_t available, size_t& size, size_t& keySize)
{
    const TKindShape& shape = KindShape(kind);
    size_t at = 0;
    keySize = 0;
    for (size_t i = 0; i < shape.Count; ++i) {
        const TFieldShape& field = shape.Fields[i];
        // Cannot wrap below zero: `at` moves on only after the field was found to fit in the room
        // left.
        const size_t room = available - at;
        if (!field.Text) {
            if (room < field.Size)
                return false;
            at += field.Size;
            continue;
        }
        // A text of 30 bytes in a Type field passes with its zero as byte 31; one with 31 bytes
        // before its zero fails, even if more bytes are available.
        const void* zero = std::memchr(bytes + at, 0, std::min(room, field.Size));
        if (!zero)
            return false;
        const size_t length = static_cast<size_t>(static_cast<const char*>(zero) - (bytes + at));
        // Only the first field's length is reported, so a kind keyed by a value code keeps a key
        // size of 0.
        if (i == 0)
            keySize = length;
        at += length + 1;
    }
    size = at;
    return true;
}

// An empty text is its lone zero byte, so an empty kind 1 record takes 1 + 2 + 1 = 4 bytes. The
// prefix still has to be worked out: value code 0 has the prefix 0x8000, not the member's default
// 0.
TRecord::TRecord(uint8_t kind) : m_kind(kind)
{
    const TKindShape& shape = KindShape(kind);
    std::string bytes;
    for (size_t i = 0; i < shape.Count; ++i)
        bytes.append(shape.Fields[i].Text ? 1 : shape.Fields[i].Size, '\0');
    Adopt(bytes);
    UpdateKeyPrefix();
}

TRecord::TRecord(uint8_t kind, std::string_view bytes) : m_kind(kind)
{
    size_t size = 0;
    size_t keySize = 0;
    // Bytes left over after the last field are refused as well as missing ones. The check comes
    // before Adopt, so nothing has been allocated when it throws.
    if (!MeasureRecord(kind, bytes.data(), bytes.size(), size, keySize) || size != bytes.size())
        throw std::invalid_argument("not one sound record of its kind");
    Adopt(bytes);
    m_keySize = static_cast<uint8_t>(keySize);
    UpdateKeyPrefix();
}

// Goes over the fields twice: first to cut the texts and add up the size, then to write into a
// block of exactly that size. Unlike the constructors that go through SetText and SetNumber, it
// does not raise the count of key changes.
TRecord::TRecord(uint8_t kind, const std::array<TFieldValue, 4>& fields) : m_kind(kind)
{
    const TKindInfo& info = KindInfo(kind);
    std::array<std::string_view, 4> texts{};
    size_t size = 0;
    for (size_t i = 0; i < info.FieldCount; ++i) {
        const Field field = info.FileFields[i];
        if (IsTextField(field)) {
            texts[i] = CutText(fields[i].Text, TextLimit(field));
            size += texts[i].size() + 1;
        } else {
            size += field == F::Wattage ? 1 : 2;
        }
    }
    char* bytes = new char[size];
    size_t at = 0;
    for (size_t i = 0; i < info.FieldCount; ++i) {
        const Field field = info.FileFields[i];
        if (IsTextField(field)) {
            std::memcpy(bytes + at, texts[i].data(), texts[i].size());
            at += texts[i].size();
            bytes[at++] = '\0';
            continue;
        }
        // Low byte first: -2 becomes 0xFFFE and is stored as FE FF. Wattage keeps only the low
        // byte.
        const auto word = static_cast<uint16_t>(fields[i].Number);
        bytes[at++] = static_cast<char>(word & 0xFF);
        if (field != F::Wattage)
            bytes[at++] = static_cast<char>(word >> 8);
    }
    m_bytes = bytes;
    m_size = static_cast<uint16_t>(size);
    m_owned = true;
    // In a kind keyed by a value code texts[0] was never filled, which leaves the key size at 0.
    m_keySize = static_cast<uint8_t>(texts[0].size());
    UpdateKeyPrefix();
}

TRecord::TRecord(const TRecord& other)
    : m_keyPrefix(other.m_keyPrefix), m_keySize(other.m_keySize), m_kind(other.m_kind)
{
    // The copy owns its bytes even when `other` only borrows them from a list, so it may outlive
    // that list.
    Adopt(other.Bytes());
}

TRecord& TRecord::operator=(const TRecord& other)
{
    if (this != &other) {
        NoteKeyChange();
        Adopt(other.Bytes());
        m_keyPrefix = other.m_keyPrefix;
        m_keySize = other.m_keySize;
        m_kind = other.m_kind;
    }
    return *this;
}

TRecord& TRecord::operator=(TRecord&& other) noexcept
{
    // A self-move has to be skipped, because Release would drop the very bytes that are to be
    // taken over.
    if (this != &other) {
        NoteKeyChange();
        Release();
        m_bytes = std::exchange(other.m_bytes, nullptr);
        m_keyPrefix = other.m_keyPrefix;
        m_size = std::exchange(other.m_size, 0);
        m_keySize = other.m_keySize;
        m_kind = other.m_kind;
        // A borrowed record stays borrowed after the move, so the buffer behind it must outlive
        // this record too. `other` is left without bytes and may only be destroyed or assigned to.
        m_owned = other.m_owned;
        other.m_owned = false;
    }
    return *this;
}

// The bytes are held through a plain pointer with an ownership flag rather than
// an owning pointer beside the shared one: that would make every loaded record,
// which owns nothing, half as big again.
void TRecord::Adopt(std::string_view bytes)
{
    // Copied before Release, so `bytes` may lie in this record's present block, and a failed
    // allocation leaves the record as it was. The key size and prefix are the caller's to update.
    char* copy = new char[bytes.size()];
    std::memcpy(copy, bytes.data(), bytes.size());
    Release();
    m_bytes = copy;
    m_size = static_cast<uint16_t>(bytes.size());
    m_owned = true;
}

size_t TRecord::FieldSpan(const TKindInfo& info, size_t index, size_t at) const
{
    const Field f = info.FileFields[index];
    if (!IsTextField(f))
        return f == F::Wattage ? 1 : 2;
    // The key's length is stored, so stepping over it needs no scan; later texts are measured by
    // their zero. A stale m_keySize would shift every field after the key.
    if (index == 0)
        return m_keySize + 1u;
    return std::strlen(m_bytes + at) + 1;
}

size_t TRecord::OffsetOf(Field field) const
{
    const TKindInfo& info = KindInfo(m_kind);
    size_t at = 0;
    for (size_t i = 0; i < info.FieldCount; ++i) {
        if (info.FileFields[i] == field)
            return at;
        at += FieldSpan(info, i, at);
    }
    // Text, Number, SetNumber and SetText check with FieldIndex first, so asking them for a field
    // the kind lacks does not end here.
    throw std::logic_error("no such field in this record kind");
}

// Kinds with three fields leave the fourth view empty. The views point into the record's bytes and
// end with them, for instance when SetText changes a text.
std::array<std::string_view, 4> TRecord::FieldBytes() const
{
    const TKindInfo& info = KindInfo(m_kind);
    std::array<std::string_view, 4> fields{};
    size_t at = 0;
    for (size_t i = 0; i < info.FieldCount; ++i) {
        const size_t span = FieldSpan(info, i, at);
        fields[i] = {m_bytes + at, IsTextField(info.FileFields[i]) ? span - 1 : span};
        at += span;
    }
    return fields;
}

std::string_view TRecord::Text(Field field) const
{
    const TKindInfo& info = KindInfo(m_kind);
    const int index = FieldIndex(info, field);
    // A field the kind lacks, or a number field, reads as an empty text rather than an error.
    if (index < 0 || !IsTextField(field))
        return {};
    if (index == 0)
        return KeyText();
    const size_t at = OffsetOf(field);
    return {m_bytes + at, std::strlen(m_bytes + at)};
}

int TRecord::Number(Field field) const
{
    if (FieldIndex(KindInfo(m_kind), field) < 0 || IsTextField(field))
        return 0;
    return NumberOfBytes({m_bytes + OffsetOf(field), field == F::Wattage ? 1u : 2u});
}

void TRecord::SetNumber(Field field, int value)
{
    if (FieldIndex(KindInfo(m_kind), field) < 0 || IsTextField(field))
        return;
    // Written in place, since a number's width never changes: for a borrowed record this alters
    // the list's own buffer.
    auto* bytes = reinterpret_cast<unsigned char*>(m_bytes + OffsetOf(field));
    // Keeps the low 16 bits, so 40000 reads back as -25536.
    const auto word = static_cast<uint16_t>(value);
    bytes[0] = static_cast<unsigned char>(word & 0xFF);
    if (field != F::Wattage)
        bytes[1] = static_cast<unsigned char>(word >> 8);
    // Only value codes get here, as text fields have returned above. The change is counted even if
    // the new code equals the old one.
    if (field == KindInfo(m_kind).Key) {
        NoteKeyChange();
        UpdateKeyPrefix();
    }
}

void TRecord::SetText(Field field, std::string_view text)
{
    const int index = FieldIndex(KindInfo(m_kind), field);
    if (index < 0 || !IsTextField(field))
        return;
    const std::string_view cut = CutText(text, TextLimit(field));
    const std::string_view old = Text(field);
    // Setting the same text again costs no allocation, leaves a borrowed record borrowed and does
    // not disturb any list's index.
    if (cut == old)
        return;
    const size_t at = OffsetOf(field);
    std::string bytes;
    bytes.reserve(m_size - old.size() + cut.size());
    bytes.append(m_bytes, at);
    bytes.append(cut);
    // The tail starts at the old text's zero, which thereby ends the new text. Putting "ABCD" for
    // "AB" in a 6-byte kind 1 record gives 6 - 2 + 4 = 8 bytes.
    bytes.append(m_bytes + at + old.size(), m_size - at - old.size());
    Adopt(bytes);
    // Until m_keySize is set, the offsets of the later fields are still those of the old key.
    if (index == 0) {
        NoteKeyChange();
        m_keySize = static_cast<uint8_t>(cut.size());
        UpdateKeyPrefix();
    }
}

// Starts as an empty record and sets field by field; each text that is not empty makes a new copy
// of the bytes. Setting a key that is not empty also counts as a key change.
TTipo1::TTipo1(std::string_view type, int16_t amount, std::string_view notes) : TRecord(1)
{
    SetText(F::Type, type);
    SetNumber(F::Amount, amount);
    SetText(F::Notes, notes);
}

// With numbers only, the bytes allocated by the base constructor are filled in place. Setting the
// value code counts as a key change, even for code 0.
TTipo2::TTipo2(int16_t value, int16_t amount, uint8_t wattage) : TRecord(2)
{
    SetNumber(F::Value, value);
    SetNumber(F::Amount, amount);
    SetNumber(F::Wattage, wattage);
}

TTipo3::TTipo3(std::string_view type, int16_t amount, uint8_t wattage) : TRecord(3)
{
    SetText(F::Type, type);
    SetNumber(F::Amount, amount);
    SetNumber(F::Wattage, wattage);
}

TTipo4::TTipo4(int16_t value, int16_t amount, int16_t voltage) : TRecord(4)
{
    SetNumber(F::Value, value);
    SetNumber(F::Amount, amount);
    SetNumber(F::Voltage, voltage);
}

TTipo5::TTipo5(int16_t value, int16_t amount, std::string_view notes) : TRecord(5)
{
    SetNumber(F::Value, value);
    SetNumber(F::Amount, amount);
    SetText(F::Notes, notes);
}

TTipo6::TTipo6(std::string_view type, int16_t amount, int16_t voltage, uint8_t wattage) : TRecord(6)
{
    SetText(F::Type, type);
    SetNumber(F::Amount, amount);
    SetNumber(F::Voltage, voltage);
    SetNumber(F::Wattage, wattage);
}

// Each text that is not empty rebuilds the whole record, up to four times here; the constructor
// that takes all fields at once allocates once.
Ttipo7::Ttipo7(std::string_view name, std::string_view description, std::string_view notes,
               std::string_view filename)
    : TRecord(7)
{
    SetText(F::Name, name);
    SetText(F::Description, description);
    SetText(F::Notes, notes);
    SetText(F::Filename, filename);
}
