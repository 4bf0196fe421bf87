// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Can this board be built? Each line of a parts list (PartsList.h) matched to
// the stock of the eighteen categories, then counted for a number of boards.
//
// Matching (once, when the check is made):
// - The designator's letters give the categories looked in: R Fixed
//   Resistors; RV VR POT TR RT Variable and Adjustable Resistors; C Fixed and
//   Polarized Capacitors (a polarized hint, or a value of 1u or more with a
//   voltage, prefers Polarized); VC CV Adjustable Capacitors; D Rectifier
//   Diodes, Zener Diodes and Optic Devices; Z ZD Zener Diodes; LED Optic
//   Devices; BR Rectifier Bridges; Q T Low and Hi Power Transistors; U IC
//   Digital and Analog ICs; SCR TH Controled Rectifiers; any other letters
//   every category keyed by type.
// - Value categories read the value with ParseValueNotation in their
//   notation; type categories look the value, then the part number, up by key
//   (letter case ignored). A type found only after a package or ordering
//   suffix is dropped (NE555P -> NE555, LM358N/NOPB -> LM358N) is a candidate
//   for the user to confirm, not a match.
// - A line found in more than one category, or only as such a candidate, is
//   to be chosen; Choose picks its record.
//
// Counting (again for every number of boards, cheap): needed = quantity x
// boards; the record's amount gives enough, short by N, or not in stock (no
// record, amount 0 or less, or a capacitor rated below the line's voltage,
// with the reason). Lines not placed and lines not understood keep their state.
//
// The check copies what it needs of each record it matched (key, amount,
// voltage): it holds no pointer into a list and stays valid when windows
// close. Check again to see amounts changed since.

#include "store/Categories.h"
#include "store/PartsList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TRecordList;

// The records the check looks in: a category's open list where a window has
// it, else the category's data file in the working folder, read only (nothing
// is written, no backup made, no message shown).
class TPartsStock
{
public:
    explicit TPartsStock(const std::array<const TRecordList*, CategoryCount>& open = {});
    ~TPartsStock();
    TPartsStock(const TPartsStock&) = delete;
    TPartsStock& operator=(const TPartsStock&) = delete;

    const TRecordList& List(uint8_t category) const { return *m_lists.at(category); }
    // "some records of Fixed Resistors could not be read", for each file read in part.
    const std::vector<std::string>& Notes() const { return m_notes; }

private:
    std::array<std::unique_ptr<TRecordList>, CategoryCount> m_read;
    std::array<const TRecordList*, CategoryCount> m_lists{};
    std::vector<std::string> m_notes;
};

// A record of the stock as the check saw it.
struct TStockRef
{
    uint8_t Category = 0;
    std::string Key;      // as the category shows it, UTF-8
    std::string KeyBytes; // the stored key text (text kinds)
    int16_t Code = 0;     // the value code (value kinds)
    int16_t Amount = 0;
    int16_t Voltage = 0; // kinds 4 and 6
};

enum class TPartState : uint8_t { Enough, Short, Missing, Choose, NotUnderstood, NotPlaced };

// "enough", "short", "not in stock", "to choose", "not understood", "not placed".
std::string_view PartStateName(TPartState state);

struct TCheckedLine
{
    TPartsLine Source;
    std::vector<uint8_t> Categories;   // looked in, in order of preference
    std::vector<TStockRef> Candidates; // what it may be
    std::optional<size_t> Chosen;      // the candidate it is
    std::optional<double> Volts;       // the voltage the line asks for
    std::string MatchReason;           // why it is not understood / to choose

    // Counted for the boards:
    TPartState State = TPartState::Missing;
    int Needed = 0;
    int InStock = 0;
    int ShortBy = 0;
    std::string Reason; // shown beside the state ("" for enough)

    const TStockRef* Record() const { return Chosen ? &Candidates[*Chosen] : nullptr; }
    // The state as the table shows it: "enough", "short by 3", "not in stock
    // (amount 0)", "to choose (found in 2 categories)", "not understood (...)".
    std::string StateText() const;
    // The matched record's category, else the categories looked in (up to three).
    std::string CategoryText() const;
};

struct TPartsSummary
{
    int Lines = 0; // every counted line (not the ones not placed)
    int Enough = 0;
    int Short = 0;
    int Missing = 0;
    int Choose = 0;
    int NotUnderstood = 0;
    int NotPlaced = 0;
    // "42 lines: 35 enough, 4 short, 2 missing, 1 to choose; 3 not placed"
    std::string Text() const;
    bool AllEnough() const { return Enough == Lines; }
};

inline constexpr int MaxBoards = 1000;

class TPartFacts;
class TPartsCheck;

// The checked table's columns, as the window, its export and the command line
// show them.
inline constexpr std::array<std::string_view, 8> PartsTableColumns = {
    "Line", "Designators", "Value or type", "Needed", "In stock", "Location", "State", "Category"};

// The location of a record from the part facts ("" without facts or record).
std::string PartsLocation(TPartFacts* facts, const TStockRef* record);
// The pick list: every line with a record to take parts from, grouped by
// location (natural order, "(no location)" last), then by category (table
// order) and key, each with the amount to take and its designators.
std::string PickListText(const TPartsCheck& check, TPartFacts* facts);

// One row of the table, by PartsTableColumns.
std::vector<std::string> PartsTableRow(const TCheckedLine& line, TPartFacts* facts);

class TPartsCheck
{
public:
    TPartsCheck(TPartsList list, const TPartsStock& stock, int boards = 1);

    const TPartsList& List() const { return m_list; }
    const std::vector<TCheckedLine>& Lines() const { return m_lines; }
    int Boards() const { return m_boards; }
    // 1..MaxBoards (std::out_of_range otherwise); every line is counted again.
    void SetBoards(int boards);
    // Picks candidate `candidate` of line `line` and counts it again.
    void Choose(size_t line, size_t candidate);
    // Matches every line again against `stock` (amounts changed), keeping the choices.
    void CheckAgain(const TPartsStock& stock);
    // Sets a line's amounts after stock was taken or put back, then counts it again.
    void SetAmount(size_t line, int16_t amount);
    TPartsSummary Summary() const;

    // What identifies a line and a choice across runs, for keeping choices:
    // the line's designators, value and part number; the record's category and key.
    static std::string LineKey(const TPartsLine& line);
    static std::string ChoiceText(const TStockRef& record);
    // Picks the candidate that ChoiceText names; false when there is none.
    bool ChooseByText(size_t line, std::string_view choice);

private:
    void Match(TCheckedLine& line, const TPartsStock& stock) const;
    void Count(TCheckedLine& line) const;

    TPartsList m_list;
    std::vector<TCheckedLine> m_lines;
    int m_boards = 1;
};
