// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/SideTable.h"

#include "store/Messages.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

namespace {

// Reads and writes one CSV table for an owner that alone knows what a row means. Read resets the
// state, maps the header to the layout's columns and hands each row to the owner's reader,
// collecting refusals in the report. What Read finds steers the next Save: an unreadable file
// blocks it, and an incomplete reading makes it keep a backup first. The remembered file version,
// renewed by both, is what the change checks compare with the disk.
std::string NamedColumns(const std::vector<std::string_view>& columns, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += i + 1 == count ? " and " : ", ";
        text += columns[i];
    }
    return text;
}

} // namespace

// The result may be written to value even when false is returned, since the range is checked last.
// " 3,00 " is trimmed, its fraction "00" holds only zeros, and "3" is parsed; "3.5" and "3." are
// refused.
bool ParseWholeNumber(std::string_view text, int min, int max, int& value)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    const size_t point = text.find_first_of(".,");
    if (point != std::string_view::npos) {
        const std::string_view fraction = text.substr(point + 1);
        if (fraction.empty() || fraction.find_first_not_of('0') != std::string_view::npos)
            return false;
        text = text.substr(0, point);
    }
    // At most six characters, a minus sign included, so the number cannot overflow an int.
    if (text.empty() || text.size() > 6)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= min && value <= max;
}

TSideTable::TSideTable(std::string path, TSideTableLayout layout)
    : m_path(std::move(path)), m_layout(std::move(layout))
{
}

const TSideTableReport& TSideTable::Read(const std::function<void()>& clear,
                                         const TSideRowReader& reader)
{
    // Set before anything can fail, so a missing or unreadable file counts as loaded too.
    m_loaded = true;
    clear();
    m_report = {};
    m_backupPending = false;
    m_unreadable.clear();
    // Taken before the bytes are read: a version written meanwhile is read again
    // at the next change rather than overwritten.
    m_version.Remember(m_path);
    if (!FileExists(m_path))
        return m_report;

    std::string bytes;
    try {
        bytes = ReadCsvBytes(m_path);
    } catch (const ECsvFile& error) {
        m_report.FileError = error.what();
        // Kept apart from the report because it also makes Save refuse and ChangedOnDisk stay true
        // until a later Read succeeds.
        m_unreadable = error.what();
        return m_report;
    }

    const std::vector<std::string_view>& columns = m_layout.Columns;
    // Field index of each layout column, -1 while the header has not named it. With columns
    // Category, Part and a header Part;Category this becomes 1, 0. If a name occurs twice, its
    // first field counts.
    std::vector<int> where(columns.size(), -1);
    bool headerSeen = false;
    size_t taken = 0;
    std::vector<std::string> row(columns.size());
    auto sink = [&](int64_t line, std::vector<std::string>& fields) {
        if (!headerSeen) {
            headerSeen = true;
            for (size_t f = 0; f < fields.size(); ++f)
                for (size_t c = 0; c < columns.size(); ++c)
                    if (where[c] < 0 && SameTextIgnoringCase(fields[f], columns[c]))
                        where[c] = static_cast<int>(f);
            return std::all_of(where.begin(), where.begin() + static_cast<long>(m_layout.Required),
                               [](int w) { return w >= 0; });
        }
        // Tested before the row limit, so empty rows at the end of a full table are not reported
        // as cut off.
        if (std::all_of(fields.begin(), fields.end(), [](const auto& f) { return f.empty(); }))
            return true; // a spreadsheet's empty row
        if (taken == m_layout.MaxRows) {
            m_report.Skipped.push_back({line, "",
                                        "the list holds " + std::to_string(m_layout.MaxRows) +
                                            " rows: this line and the rest of the file were not "
                                            "read"});
            return false;
        }
        // The row buffer is reused, so a column without a field must be cleared or it could show
        // the reader the previous row's text.
        for (size_t c = 0; c < columns.size(); ++c) {
            const int w = where[c];
            if (w >= 0 && static_cast<size_t>(w) < fields.size())
                row[c] = std::move(fields[static_cast<size_t>(w)]);
            else
                row[c].clear();
        }
        if (std::optional<TSideRowProblem> problem = reader(line, row)) {
            m_report.Skipped.push_back(
                {line,
                 problem->Column >= 0 ? std::string(columns[static_cast<size_t>(problem->Column)])
                                      : std::string(),
                 std::move(problem->Reason)});
        } else {
            ++taken;
        }
        return true;
    };
    ParseCsv(bytes, sink, m_report.Skipped, {}, DetectCsvSeparator(bytes));
    // The parser and the sink both add to the same list, so it is put in line order here; problems
    // of one line keep their order.
    std::stable_sort(m_report.Skipped.begin(), m_report.Skipped.end(),
                     [](const TCsvProblem& a, const TCsvProblem& b) { return a.Line < b.Line; });
    // A file without any record never sets headerSeen and passes as an empty table. A wrong header
    // leaves m_unreadable empty, so a later Save may replace the file, after backing it up.
    if (headerSeen &&
        !std::all_of(where.begin(), where.begin() + static_cast<long>(m_layout.Required),
                     [](int w) { return w >= 0; })) {
        clear();
        m_report.Skipped.clear();
        m_report.FileError = AbsolutePath(m_path) + ": the first line is no header naming " +
                             NamedColumns(columns, m_layout.Required);
    }
    m_backupPending = !m_report.Complete();
    return m_report;
}

bool TSideTable::ChangedOnDisk() const
{
    return !m_unreadable.empty() || OtherVersionOnDisk();
}

bool TSideTable::OtherVersionOnDisk() const
{
    return m_version.ChangedOnDisk(m_path);
}

std::string TSideTable::Text(const std::function<void(TCsvWriter&)>& rows) const
{
    TCsvWriter writer;
    for (const std::string_view name : m_layout.Columns)
        writer.Field(name);
    writer.EndRecord();
    rows(writer);
    return writer.Text();
}

void TSideTable::Save(std::string_view text)
{
    m_lastBackup.clear();
    if (!m_unreadable.empty())
        throw EErro("Error writing " + AbsolutePath(m_path) +
                    ": it was left as it is, since it could not be read (" + m_unreadable + ")");
    // A failed backup throws before the flag is cleared, so the next Save tries again and the file
    // is not replaced without one.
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
    SaveCsvFile(m_path, text);
    // Reached only after a successful save, so that the table's own write is not taken for another
    // program's change.
    m_version.Remember(m_path);
}
