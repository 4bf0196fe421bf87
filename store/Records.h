// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The seven record kinds. A record is one shape (every field any kind has); each
// kind's table row says which fields it uses, in which order they lie in its data
// file, which one is the key, and what its list copies on load, store and merge.
// TTipo1 ... Ttipo7 are that shape built from the fields of their kind.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

enum class Field : uint8_t {
    Type,
    Name,
    Value,
    Amount,
    Notes,
    Description,
    Voltage,
    Wattage,
    Filename
};

// Every field, in the order of the enum.
inline constexpr std::array<Field, 9> AllFields = {
    Field::Type,        Field::Name,    Field::Value,   Field::Amount,  Field::Notes,
    Field::Description, Field::Voltage, Field::Wattage, Field::Filename};

// A set of fields.
class FieldSet
{
public:
    constexpr FieldSet() = default;
    constexpr FieldSet(std::initializer_list<Field> fields)
    {
        for (Field f : fields)
            m_bits = static_cast<uint16_t>(m_bits | Bit(f));
    }
    constexpr void Add(Field f) { m_bits = static_cast<uint16_t>(m_bits | Bit(f)); }
    constexpr bool Has(Field f) const { return (m_bits & Bit(f)) != 0; }

private:
    static constexpr uint16_t Bit(Field f)
    {
        return static_cast<uint16_t>(1u << static_cast<unsigned>(f));
    }
    uint16_t m_bits = 0;
};

// Where the nine fields stand in a type that holds them all (a record, a list's
// edit buffer), so that code going field by field is written once for both.
template <typename Owner> struct TFieldMembers
{
    std::string Owner::*Type;
    std::string Owner::*Name;
    std::string Owner::*Notes;
    std::string Owner::*Description;
    std::string Owner::*Filename;
    int16_t Owner::*Value;
    int16_t Owner::*Amount;
    int16_t Owner::*Voltage;
    uint8_t Owner::*Wattage;

    std::string Owner::*TextOf(Field field) const
    {
        switch (field) {
        case Field::Type:
            return Type;
        case Field::Name:
            return Name;
        case Field::Notes:
            return Notes;
        case Field::Description:
            return Description;
        case Field::Filename:
            return Filename;
        default:
            throw std::logic_error("not a text field");
        }
    }

    // The number fields, widened (Value, Amount, Voltage, Wattage).
    int NumberOf(const Owner& owner, Field field) const
    {
        switch (field) {
        case Field::Value:
            return owner.*Value;
        case Field::Amount:
            return owner.*Amount;
        case Field::Voltage:
            return owner.*Voltage;
        case Field::Wattage:
            return owner.*Wattage;
        default:
            throw std::logic_error("not a number field");
        }
    }

    void SetNumberOf(Owner& owner, Field field, int value) const
    {
        switch (field) {
        case Field::Value:
            owner.*Value = static_cast<int16_t>(value);
            break;
        case Field::Amount:
            owner.*Amount = static_cast<int16_t>(value);
            break;
        case Field::Voltage:
            owner.*Voltage = static_cast<int16_t>(value);
            break;
        case Field::Wattage:
            owner.*Wattage = static_cast<uint8_t>(value);
            break;
        default:
            throw std::logic_error("not a number field");
        }
    }
};

// The power ratings of the wattage flags, bit 0 first: the captions of their check boxes.
inline constexpr std::array<const char*, 8> WattageCaptions = {
    "1/8 W", "1/4 W", "1/2 W", "1 W", "2 W", "5 W", "10 W", ">20 W",
};

// Byte limits of the texts a record holds (without the file's terminating zero).
inline constexpr size_t TypeLimit = 30;
inline constexpr size_t NameLimit = 50;
inline constexpr size_t NotesLimit = 254;
inline constexpr size_t DescriptionLimit = 254;
inline constexpr size_t FilenameLimit = 255;

// The limit of a text field, 0 for the number fields.
constexpr size_t TextLimit(Field field)
{
    switch (field) {
    case Field::Type:
        return TypeLimit;
    case Field::Name:
        return NameLimit;
    case Field::Notes:
        return NotesLimit;
    case Field::Description:
        return DescriptionLimit;
    case Field::Filename:
        return FilenameLimit;
    default:
        return 0;
    }
}
// The bytes a reader of a data file looks for a text field's zero in: its limit
// and the zero.
constexpr size_t TextCapacity(Field field)
{
    return TextLimit(field) + 1;
}
constexpr bool IsTextField(Field field)
{
    return TextLimit(field) != 0;
}

// Everything the program knows about a record kind that is not a matter of one
// window's layout: the store, the windows, the add dialogs, find and the listing
// ask this table rather than the kind's number.
struct TKindInfo
{
    uint8_t Kind;
    uint8_t FieldCount;
    std::array<Field, 4> FileFields; // in file (and construction) order
    Field Key;
    FieldSet Load;         // record -> edit buffer
    FieldSet Store;        // edit buffer -> record at the cursor
    FieldSet MergeReplace; // edit buffer -> record with the same key, on add
    bool MergeAddsAmount;
    bool ShowsLoadFailure;  // InternalError shown when there is no record to load
    bool KeyTypedUpperCase; // the key field turns letters into upper case as they are typed

    bool KeyIsText() const { return Key != Field::Value; }
    // Keyed by a value code, typed and shown in the value notation.
    bool KeyIsValue() const { return Key == Field::Value; }
    // Whether records of this kind hold `field`.
    bool Has(Field field) const
    {
        for (size_t i = 0; i < FieldCount; ++i)
            if (FileFields[i] == field)
                return true;
        return false;
    }
    bool HasWattage() const { return Has(Field::Wattage); }
    // The schematics: keyed by name, and a new one is typed into its window
    // itself rather than into an add dialog.
    bool HasInPlaceAdd() const { return Key == Field::Name; }
};

// Whether the key of record kind 1..7 is a value code (else a text); the same
// as KindInfo(kind).Key == Field::Value, for code that cannot afford the lookup.
constexpr bool ValueKeyKind(uint8_t kind)
{
    return kind == 2 || kind == 4 || kind == 5;
}

// The row of record kind 1..7; throws std::out_of_range for any other kind.
const TKindInfo& KindInfo(uint8_t kind);

// A record: its fields as its data file holds them (texts with their zero bytes,
// 16-bit fields little-endian, in file order), one run of bytes. A loaded record's
// bytes lie in its list's copy of the file and are not its own; a record that was
// built, or whose text was changed, holds its own copy. Numbers change in place.
// The key is the first field of every kind.
//
// Sixteen bytes whatever the kind: no per-record heap object for a loaded record.
// Nothing points at a record from inside it, so a record may be moved to another
// address as its bytes (see TRelocatable in SortedList.h).
class TRecord
{
public:
    // Every field empty or 0.
    explicit TRecord(uint8_t kind);
    // A record whose `size` bytes at `bytes` stay owned by someone else (the list)
    // for as long as the record lives; they hold the sound fields of `kind`, and
    // the key text (of a text kind) is `keySize` bytes long.
    TRecord(uint8_t kind, char* bytes, uint16_t size, uint8_t keySize)
        : m_bytes(bytes), m_size(size), m_keySize(keySize), m_kind(kind)
    {
        UpdateKeyPrefix();
    }
    // A record of its own copy of `bytes`, which hold the sound fields of `kind`.
    TRecord(uint8_t kind, std::string_view bytes);
    // One field of a record built from its fields: a text, or a number.
    struct TFieldValue
    {
        std::string_view Text;
        int Number = 0;
    };
    // A record of its own of `fields` in file order (the kind's FileFields): each
    // text cut to its byte limit and its first zero byte as SetText cuts it, each
    // number stored as SetNumber stores it. One allocation, for code that builds
    // records by the thousand.
    TRecord(uint8_t kind, const std::array<TFieldValue, 4>& fields);
    TRecord(const TRecord& other);
    TRecord& operator=(const TRecord& other);
    TRecord(TRecord&& other) noexcept
        : m_bytes(std::exchange(other.m_bytes, nullptr)), m_keyPrefix(other.m_keyPrefix),
          m_size(std::exchange(other.m_size, 0)), m_keySize(other.m_keySize), m_kind(other.m_kind),
          m_owned(other.m_owned)
    {
        other.m_owned = false;
    }
    TRecord& operator=(TRecord&& other) noexcept;
    ~TRecord() { Release(); }

    uint8_t Kind() const { return m_kind; }
    std::string_view Text(Field field) const;
    // The number fields, widened (Value, Amount, Voltage, Wattage).
    int Number(Field field) const;
    void SetNumber(Field field, int value);
    // Every field's bytes in file order (the kind's FileFields), found in one
    // walk for code that reads them all: texts without their zero, numbers as
    // their one or two little-endian bytes (NumberOfBytes reads them).
    std::array<std::string_view, 4> FieldBytes() const;
    // Sets a text, cut to its byte limit (and its first zero byte, which the data
    // file could not hold). The record takes its own copy of its bytes unless the
    // text stays as it was.
    void SetText(Field field, std::string_view text);

    // The key text (kinds 1, 3, 6, 7) or value code (2, 4, 5).
    std::string_view KeyText() const { return {m_bytes, m_keySize}; }
    int16_t KeyValue() const
    {
        return static_cast<int16_t>(static_cast<uint16_t>(
            static_cast<unsigned char>(m_bytes[0]) | static_cast<unsigned char>(m_bytes[1]) << 8));
    }
    // The first four bytes of the key text, zero-padded, as a big-endian number
    // (TextKeyPrefix), or the value code as ValueKeyPrefix gives it: where two
    // records' prefixes differ, they order as their keys do.
    uint32_t KeyPrefix() const { return m_keyPrefix; }
    // The record as its data file holds it.
    std::string_view Bytes() const { return {m_bytes, m_size}; }

private:
    // Where `field` begins among the bytes.
    size_t OffsetOf(Field field) const;
    // The bytes that field `index` of `info`'s file order takes at `at`, a
    // text's zero included.
    size_t FieldSpan(const TKindInfo& info, size_t index, size_t at) const;
    void Adopt(std::string_view bytes);
    void UpdateKeyPrefix();
    void Release()
    {
        if (m_owned)
            delete[] m_bytes;
        m_bytes = nullptr;
        m_owned = false;
    }

    char* m_bytes = nullptr;
    // Kept beside the bytes so that a search can mostly decide without them.
    uint32_t m_keyPrefix = 0;
    uint16_t m_size = 0;
    uint8_t m_keySize = 0;
    uint8_t m_kind : 7 = 0;
    bool m_owned : 1 = false;
};
static_assert(sizeof(TRecord) == 16);

// How many times a record's key has changed in place (SetText or SetNumber of
// the key, an assignment), counted over every record of the process: a list
// that keeps a copy of its records' keys trusts it while this count stands as
// it did when the copy was taken.
uint64_t KeyChanges();

// The record kinds by their fields in file (and construction) order.
class TTipo1 : public TRecord
{
public:
    TTipo1(std::string_view type, int16_t amount, std::string_view notes);
};
class TTipo2 : public TRecord
{
public:
    TTipo2(int16_t value, int16_t amount, uint8_t wattage);
};
class TTipo3 : public TRecord
{
public:
    TTipo3(std::string_view type, int16_t amount, uint8_t wattage);
};
class TTipo4 : public TRecord
{
public:
    TTipo4(int16_t value, int16_t amount, int16_t voltage);
};
class TTipo5 : public TRecord
{
public:
    TTipo5(int16_t value, int16_t amount, std::string_view notes);
};
class TTipo6 : public TRecord
{
public:
    TTipo6(std::string_view type, int16_t amount, int16_t voltage, uint8_t wattage);
};
class Ttipo7 : public TRecord
{
public:
    Ttipo7(std::string_view name, std::string_view description, std::string_view notes,
           std::string_view filename);
};

// A number field's value from its bytes as FieldBytes gives them, widened.
inline int NumberOfBytes(std::string_view bytes)
{
    const auto low = static_cast<unsigned char>(bytes[0]);
    if (bytes.size() == 1)
        return low;
    return static_cast<int16_t>(
        static_cast<uint16_t>(low | static_cast<unsigned char>(bytes[1]) << 8));
}

// The byte size of the largest sound record of `kind` in its data file.
size_t MaxRecordSize(uint8_t kind);
// Measures the sound record of `kind` that begins at `bytes` and lies wholly in
// the `available` bytes: its size and the size of its key text. False when the
// bytes end first or a text has no zero within its reader limit.
bool MeasureRecord(uint8_t kind, const char* bytes, size_t available, size_t& size,
                   size_t& keySize);

// Byte-wise unsigned comparison of two key texts: the first differing byte
// decides, and a text orders before every longer text that begins with it.
inline int CompareTextKeys(std::string_view key1, std::string_view key2)
{
    const size_t n = std::min(key1.size(), key2.size());
    for (size_t i = 0; i < n; ++i) {
        const int a = static_cast<unsigned char>(key1[i]);
        const int b = static_cast<unsigned char>(key2[i]);
        if (a != b)
            return a - b;
    }
    // The shorter text's terminating zero is the smaller byte.
    if (key1.size() == key2.size())
        return 0;
    return key1.size() < key2.size() ? -static_cast<unsigned char>(key2[n])
                                     : static_cast<unsigned char>(key1[n]);
}

// Whether key text `a` orders before `b` as CompareTextKeys orders them, for
// key texts that hold no zero byte (every loaded key): the load's and the
// search's order checks.
inline bool TextKeyBefore(std::string_view a, std::string_view b)
{
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    return c < 0 || (c == 0 && a.size() < b.size());
}

// A key text's first four bytes, zero-padded, big-endian: for texts without a
// zero byte, a smaller prefix means CompareTextKeys orders the text first.
inline uint32_t TextKeyPrefix(std::string_view key)
{
    uint32_t prefix = 0;
    for (size_t i = 0; i < 4; ++i)
        prefix = prefix << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return prefix;
}

// A value code as an unsigned number in the codes' signed order.
inline uint32_t ValueKeyPrefix(int16_t code)
{
    return static_cast<uint16_t>(code) ^ 0x8000u;
}

// Signed comparison of two value codes: -1, 0 or +1.
inline int CompareValueKeys(int16_t code1, int16_t code2)
{
    return code1 == code2 ? 0 : (code1 < code2 ? -1 : 1);
}

inline void TRecord::UpdateKeyPrefix()
{
    // The key is the first field: a value code's two bytes, or the key text.
    m_keyPrefix = ValueKeyKind(m_kind) ? ValueKeyPrefix(KeyValue()) : TextKeyPrefix(KeyText());
}
