#include "store/ShoppingList.h"

#include "store/Categories.h"
#include "store/Messages.h"
#include "store/PartCheck.h"
#include "store/PosixFile.h"
#include "store/Records.h"
#include "store/TextBytes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <ctime>
#include <map>
#include <stdexcept>
#include <system_error>
#include <tuple>

namespace {

constexpr std::array<const char*, 5> Header = {"Category", "Part", "Quantity", "Notes", "Added"};
enum Column : size_t { ColCategory, ColPart, ColQuantity, ColNotes, ColAdded };

std::string LocalToday()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

bool IsIsoDate(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    int parts[3] = {};
    const std::string_view pieces[3] = {text.substr(0, 4), text.substr(5, 2), text.substr(8, 2)};
    for (int i = 0; i < 3; ++i) {
        for (char c : pieces[i])
            if (c < '0' || c > '9')
                return false;
        std::from_chars(pieces[i].data(), pieces[i].data() + pieces[i].size(), parts[i]);
    }
    const int year = parts[0], month = parts[1], day = parts[2];
    if (month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= (month == 2 && !leap ? 28 : days[month - 1]);
}

// A quantity as the list takes it: 1..32767, digits only.
bool ParseQuantity(std::string_view text, int& quantity)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty() || text.size() > 6)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), quantity);
    return error == std::errc() && end == text.data() + text.size() && quantity >= 1 &&
           quantity <= ShoppingQuantityMax;
}

int16_t AddQuantities(int a, int b)
{
    return static_cast<int16_t>(std::min(a + b, ShoppingQuantityMax));
}

bool SameKey(const TShoppingRow& a, const TShoppingRow& b)
{
    return a.Category == b.Category &&
           (CategoryHasValueKey(a.Category) ? a.Code == b.Code : a.Key == b.Key);
}

const TCategory* CategoryByCaption(std::string_view caption, uint8_t& index)
{
    for (uint8_t c = 0; c < CategoryCount; ++c) {
        if (SameTextIgnoringCase(Categories[c].Name, caption)) {
            index = c;
            return &Categories[c];
        }
    }
    return nullptr;
}

} // namespace

std::string ShoppingCsvText(const std::vector<TShoppingRow>& rows)
{
    TCsvWriter writer;
    for (const char* name : Header)
        writer.Field(name);
    writer.EndRecord();
    for (const TShoppingRow& row : rows) {
        writer.Field(Categories.at(row.Category).Name);
        writer.Field(row.Part);
        writer.Field(std::to_string(row.Quantity));
        writer.Field(row.Notes);
        writer.Field(row.Added);
        writer.EndRecord();
    }
    return writer.Text();
}

TShoppingList::TShoppingList(std::string path) : Today(LocalToday), m_path(std::move(path))
{
}

const TShoppingLoadReport& TShoppingList::Load()
{
    m_loaded = true;
    m_rows.clear();
    m_removed.clear();
    m_report = {};
    m_backupPending = false;
    if (!FileExists(m_path))
        return m_report;

    std::string bytes;
    try {
        bytes = ReadCsvBytes(m_path);
    } catch (const ECsvFile& error) {
        m_report.FileError = error.what();
        m_backupPending = true;
        return m_report;
    }

    std::array<int, Header.size()> where{};
    where.fill(-1);
    bool headerSeen = false;
    std::map<size_t, int64_t> firstLine; // row index -> the line it came from
    auto skip = [&](int64_t line, int column, std::string reason) {
        m_report.Skipped.push_back(
            {line, column >= 0 ? Header[static_cast<size_t>(column)] : "", std::move(reason)});
        return true;
    };
    std::map<std::tuple<uint8_t, std::string, int16_t>, size_t> index;
    auto sink = [&](int64_t line, std::vector<std::string>& fields) {
        if (!headerSeen) {
            headerSeen = true;
            for (size_t f = 0; f < fields.size(); ++f)
                for (size_t h = 0; h < Header.size(); ++h)
                    if (where[h] < 0 && SameTextIgnoringCase(fields[f], Header[h]))
                        where[h] = static_cast<int>(f);
            return where[ColCategory] >= 0 && where[ColPart] >= 0 && where[ColQuantity] >= 0;
        }
        if (std::all_of(fields.begin(), fields.end(), [](const auto& f) { return f.empty(); }))
            return true; // a spreadsheet's empty row
        if (m_rows.size() == ShoppingMaxRows) {
            skip(line, -1,
                 "the list holds " + std::to_string(ShoppingMaxRows) +
                     " rows: this line and the rest of the file were not read");
            return false;
        }
        // Missing trailing fields are empty ones.
        const int width = *std::max_element(where.begin(), where.end()) + 1;
        if (fields.size() < static_cast<size_t>(width))
            fields.resize(static_cast<size_t>(width));
        std::string none;
        auto field = [&](Column c) -> std::string& {
            return where[c] >= 0 ? fields[static_cast<size_t>(where[c])] : none;
        };
        TShoppingRow row;
        if (!CategoryByCaption(field(ColCategory), row.Category))
            return skip(line, ColCategory, "no category is called \"" + field(ColCategory) + "\"");
        const TPartCheck part = CheckPart(row.Category, field(ColPart), TPartLimit::Stored);
        if (!part.Ok)
            return skip(line, ColPart, "\"" + field(ColPart) + "\" " + part.Reason);
        row.Part = part.Shown;
        row.Key = part.Key;
        row.Code = part.Code;
        int quantity = 0;
        if (!ParseQuantity(field(ColQuantity), quantity))
            return skip(line, ColQuantity,
                        "\"" + field(ColQuantity) + "\" is no quantity from 1 to 32767");
        row.Quantity = static_cast<int16_t>(quantity);
        if (field(ColNotes).find('\0') != std::string::npos || field(ColNotes).size() > NotesLimit)
            return skip(line, ColNotes,
                        "the notes are longer than " + std::to_string(NotesLimit) + " bytes");
        row.Notes = std::move(field(ColNotes));
        if (!field(ColAdded).empty() && !IsIsoDate(field(ColAdded)))
            return skip(line, ColAdded, "\"" + field(ColAdded) + "\" is no date (YYYY-MM-DD)");
        row.Added = std::move(field(ColAdded));
        const auto [same, added] =
            index.try_emplace({row.Category, row.Key, row.Code}, m_rows.size());
        if (!added) {
            TShoppingRow& first = m_rows[same->second];
            first.Quantity = AddQuantities(first.Quantity, row.Quantity);
            return skip(line, ColPart,
                        "the same part as line " + std::to_string(firstLine[same->second]) +
                            ", whose quantity it is added to");
        }
        firstLine[m_rows.size()] = line;
        m_rows.push_back(std::move(row));
        return true;
    };
    ParseCsv(bytes, sink, m_report.Skipped);
    std::stable_sort(m_report.Skipped.begin(), m_report.Skipped.end(),
                     [](const TCsvProblem& a, const TCsvProblem& b) { return a.Line < b.Line; });
    if (headerSeen && (where[ColCategory] < 0 || where[ColPart] < 0 || where[ColQuantity] < 0)) {
        m_rows.clear();
        m_report.Skipped.clear();
        m_report.FileError = AbsolutePath(m_path) +
                             ": the first line is no header naming Category, Part and Quantity";
    }
    m_backupPending = !m_report.Complete();
    return m_report;
}

void TShoppingList::EnsureLoaded()
{
    if (!m_loaded)
        Load();
}

const std::vector<TShoppingRow>& TShoppingList::Rows()
{
    EnsureLoaded();
    return m_rows;
}

void TShoppingList::Save()
{
    m_lastBackup.clear();
    if (m_backupPending && FileExists(m_path)) {
        try {
            m_lastBackup = AbsolutePath(MakeBackupCopy(m_path));
        } catch (const std::system_error& error) {
            throw EErro("Error writing " + AbsolutePath(m_path) +
                        ": no backup of it could be made (" + std::strerror(error.code().value()) +
                        ")");
        }
    }
    m_backupPending = false;
    SaveCsvFile(m_path, ShoppingCsvText(m_rows));
}

template <typename Change> void TShoppingList::Commit(Change change)
{
    EnsureLoaded();
    std::vector<TShoppingRow> rows = m_rows;
    auto removed = m_removed;
    change();
    try {
        Save();
    } catch (...) {
        m_rows = std::move(rows);
        m_removed = std::move(removed);
        throw;
    }
}

size_t TShoppingList::Find(uint8_t category, const TShoppingRow& key) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].Category == category && SameKey(m_rows[i], key))
            return i;
    return m_rows.size();
}

size_t TShoppingList::Add(uint8_t category, std::string_view part, int quantity,
                          std::string_view notes)
{
    const TPartCheck check = CheckPart(category, part);
    if (!check.Ok)
        throw std::invalid_argument("\"" + std::string(part) + "\" " + check.Reason);
    if (quantity < 1 || quantity > ShoppingQuantityMax)
        throw std::invalid_argument("the quantity must be from 1 to 32767");
    if (notes.size() > NotesLimit || notes.find('\0') != std::string_view::npos)
        throw std::invalid_argument("the notes are longer than " + std::to_string(NotesLimit) +
                                    " bytes");
    EnsureLoaded();
    TShoppingRow row;
    row.Category = category;
    row.Part = check.Shown;
    row.Key = check.Key;
    row.Code = check.Code;
    row.Quantity = static_cast<int16_t>(quantity);
    row.Notes = notes;
    size_t index = Find(category, row);
    Commit([&] {
        if (index < m_rows.size()) {
            m_rows[index].Quantity = AddQuantities(m_rows[index].Quantity, quantity);
            if (!notes.empty())
                m_rows[index].Notes = notes;
        } else {
            row.Added = Today();
            m_rows.push_back(std::move(row));
        }
    });
    return index;
}

void TShoppingList::SetQuantity(size_t row, int quantity)
{
    EnsureLoaded();
    if (quantity < 1 || quantity > ShoppingQuantityMax)
        throw std::invalid_argument("the quantity must be from 1 to 32767");
    Commit([&] { m_rows.at(row).Quantity = static_cast<int16_t>(quantity); });
}

void TShoppingList::SetNotes(size_t row, std::string_view notes)
{
    EnsureLoaded();
    if (notes.size() > NotesLimit || notes.find('\0') != std::string_view::npos)
        throw std::invalid_argument("the notes are longer than " + std::to_string(NotesLimit) +
                                    " bytes");
    Commit([&] { m_rows.at(row).Notes = notes; });
}

std::vector<size_t> TShoppingList::SortedUnique(std::vector<size_t> rows) const
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (!rows.empty() && rows.back() >= m_rows.size())
        throw std::out_of_range("no shopping-list row " + std::to_string(rows.back()));
    return rows;
}

void TShoppingList::Remove(std::vector<size_t> rows)
{
    EnsureLoaded();
    rows = SortedUnique(std::move(rows));
    if (rows.empty())
        return;
    Commit([&] {
        m_removed.clear();
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            m_removed.emplace_back(*it, std::move(m_rows[*it]));
            m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(*it));
        }
        std::reverse(m_removed.begin(), m_removed.end());
    });
}

void TShoppingList::UndoRemove()
{
    EnsureLoaded();
    if (m_removed.empty())
        return;
    Commit([&] {
        // In ascending order of the old indices, each lands where it was.
        for (auto& [index, row] : m_removed) {
            // A row added since may hold the same part: it takes the quantity.
            const size_t same = Find(row.Category, row);
            if (same < m_rows.size()) {
                m_rows[same].Quantity = AddQuantities(m_rows[same].Quantity, row.Quantity);
                continue;
            }
            const size_t at = std::min(index, m_rows.size());
            m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
        }
        m_removed.clear();
    });
}

std::vector<TStockBatch> TShoppingList::Stock(const std::vector<size_t>& rows)
{
    EnsureLoaded();
    std::vector<TStockBatch> batches;
    for (const size_t r : SortedUnique(rows)) {
        const TShoppingRow& row = m_rows[r];
        auto batch = std::find_if(batches.begin(), batches.end(),
                                  [&](const TStockBatch& b) { return b.Category == row.Category; });
        if (batch == batches.end()) {
            batches.push_back({row.Category, {}, {}});
            batch = batches.end() - 1;
        }
        batch->Rows.push_back(r);
        batch->Items.push_back({row.Key, row.Code, row.Quantity});
    }
    return batches;
}

void TShoppingList::RemoveBought(std::vector<size_t> rows)
{
    EnsureLoaded();
    rows = SortedUnique(std::move(rows));
    if (rows.empty())
        return;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(*it));
    // The indices of a remembered Remove no longer fit the list.
    m_removed.clear();
    Save();
}

TBoughtResult BuyRows(TShoppingList& shopping, const std::vector<size_t>& rows,
                      const std::function<TRecordList*(uint8_t category)>& openList)
{
    TBoughtResult result;
    std::vector<size_t> stocked;
    for (TStockBatch& batch : shopping.Stock(rows)) {
        TBoughtResult::TCategoryResult done;
        done.Category = batch.Category;
        try {
            TRecordList* list = openList ? openList(batch.Category) : nullptr;
            done.OpenList = list != nullptr;
            done.Outcome =
                list ? AddToStock(*list, batch.Items) : AddToStockFile(batch.Category, batch.Items);
            for (size_t i = 0; i < batch.Rows.size(); ++i) {
                const bool refused =
                    std::any_of(done.Outcome.Refused.begin(), done.Outcome.Refused.end(),
                                [&](const TAddRefusal& r) { return r.Item == i; });
                if (!refused)
                    stocked.push_back(batch.Rows[i]);
            }
        } catch (const std::exception& error) {
            done.Error = error.what();
        }
        result.Categories.push_back(std::move(done));
    }
    result.RowsStocked = stocked.size();
    shopping.RemoveBought(stocked);
    return result;
}
