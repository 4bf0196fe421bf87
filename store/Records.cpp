#include "store/Records.h"

#include "store/TextBytes.h"

namespace {
using F = Field;

// clang-format off
const std::array<TKindInfo, 7> Kinds = {{
    // kind, fields in file order,                                   key,  load,  store,  merge replaces, adds amount, message 11 on load
    {1, 3, {F::Type, F::Amount, F::Notes},                           F::Type,
        {F::Type, F::Amount, F::Notes}, {F::Amount, F::Notes}, {F::Notes}, true, true},
    {2, 3, {F::Value, F::Amount, F::Wattage},                        F::Value,
        {F::Value, F::Amount, F::Wattage}, {F::Amount, F::Wattage}, {F::Wattage}, true, true},
    {3, 3, {F::Type, F::Amount, F::Wattage},                         F::Type,
        {F::Type, F::Amount, F::Wattage}, {F::Amount, F::Wattage}, {F::Wattage}, true, false},
    {4, 3, {F::Value, F::Amount, F::Voltage},                        F::Value,
        {F::Value, F::Amount, F::Voltage}, {F::Amount, F::Voltage}, {F::Voltage}, true, true},
    {5, 3, {F::Value, F::Amount, F::Notes},                          F::Value,
        {F::Value, F::Amount, F::Notes}, {F::Amount, F::Notes}, {F::Notes}, true, true},
    // A merge into a zener keeps its voltage: only the wattage is replaced.
    {6, 4, {F::Type, F::Amount, F::Voltage, F::Wattage},             F::Type,
        {F::Type, F::Amount, F::Voltage, F::Wattage}, {F::Amount, F::Voltage, F::Wattage}, {F::Wattage}, true, true},
    {7, 4, {F::Name, F::Description, F::Notes, F::Filename},         F::Name,
        {F::Name, F::Description, F::Notes, F::Filename}, {F::Description, F::Notes, F::Filename},
        {F::Description, F::Notes, F::Filename}, false, true},
}};
// clang-format on
} // namespace

const TKindInfo& KindInfo(uint8_t kind)
{
    if (kind < 1 || kind > Kinds.size())
        throw std::out_of_range("no record kind " + std::to_string(kind));
    return Kinds[kind - 1u];
}

bool IsTextField(Field field)
{
    return TextLimit(field) != 0;
}

size_t TextLimit(Field field)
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

namespace {
constexpr TFieldMembers<TRecord> RecordFields{
    &TRecord::Type,  &TRecord::Name,   &TRecord::Notes,   &TRecord::Description, &TRecord::Filename,
    &TRecord::Value, &TRecord::Amount, &TRecord::Voltage, &TRecord::Wattage};
} // namespace

std::string& TRecord::Text(Field field)
{
    return this->*RecordFields.TextOf(field);
}

const std::string& TRecord::Text(Field field) const
{
    return this->*RecordFields.TextOf(field);
}

int TRecord::Number(Field field) const
{
    return RecordFields.NumberOf(*this, field);
}

void TRecord::SetNumber(Field field, int value)
{
    RecordFields.SetNumberOf(*this, field, value);
}

void TRecord::SetText(Field field, std::string_view text)
{
    Text(field) = CutText(text, TextLimit(field));
}

TTipo1::TTipo1(std::string_view type, int16_t amount, std::string_view notes) : TRecord(1)
{
    SetText(F::Type, type);
    Amount = amount;
    SetText(F::Notes, notes);
}

TTipo2::TTipo2(int16_t value, int16_t amount, uint8_t wattage) : TRecord(2)
{
    Value = value;
    Amount = amount;
    Wattage = wattage;
}

TTipo3::TTipo3(std::string_view type, int16_t amount, uint8_t wattage) : TRecord(3)
{
    SetText(F::Type, type);
    Amount = amount;
    Wattage = wattage;
}

TTipo4::TTipo4(int16_t value, int16_t amount, int16_t voltage) : TRecord(4)
{
    Value = value;
    Amount = amount;
    Voltage = voltage;
}

TTipo5::TTipo5(int16_t value, int16_t amount, std::string_view notes) : TRecord(5)
{
    Value = value;
    Amount = amount;
    SetText(F::Notes, notes);
}

TTipo6::TTipo6(std::string_view type, int16_t amount, int16_t voltage, uint8_t wattage) : TRecord(6)
{
    SetText(F::Type, type);
    Amount = amount;
    Voltage = voltage;
    Wattage = wattage;
}

Ttipo7::Ttipo7(std::string_view name, std::string_view description, std::string_view notes,
               std::string_view filename)
    : TRecord(7)
{
    SetText(F::Name, name);
    SetText(F::Description, description);
    SetText(F::Notes, notes);
    SetText(F::Filename, filename);
}
