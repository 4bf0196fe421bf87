#pragma once
// The seven record kinds. A record is one shape (every field any kind has); each
// kind's table row says which fields it uses, in which order they lie in its data
// file, which one is the key, and what its list copies on load, store and merge.
// TTipo1 ... Ttipo7 are that shape built from the fields of their kind.

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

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
size_t TextLimit(Field field);
bool IsTextField(Field field);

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
    bool ShowsLoadFailure; // message 11 when there is no record to load

    bool KeyIsText() const { return Key != Field::Value; }
};

// The row of record kind 1..7; throws std::out_of_range for any other kind.
const TKindInfo& KindInfo(uint8_t kind);

class TRecord
{
public:
    explicit TRecord(uint8_t kind) : Kind(kind) {}
    virtual ~TRecord() = default;

    uint8_t Kind;
    std::string Type;
    std::string Name;
    int16_t Value = 0;
    int16_t Amount = 0;
    std::string Notes;
    std::string Description;
    int16_t Voltage = 0;
    uint8_t Wattage = 0;
    std::string Filename;

    std::string& Text(Field field);
    const std::string& Text(Field field) const;
    // The number fields, widened (Value, Amount, Voltage, Wattage).
    int Number(Field field) const;
    void SetNumber(Field field, int value);
    // Sets a text, cut to its byte limit (and its first zero byte, which the data
    // file could not hold).
    void SetText(Field field, std::string_view text);
};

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

// Signed comparison of two value codes: -1, 0 or +1.
inline int CompareValueKeys(int16_t code1, int16_t code2)
{
    return code1 == code2 ? 0 : (code1 < code2 ? -1 : 1);
}
