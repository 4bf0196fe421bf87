// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The tables Vexal keeps beside the data files (Shopping.csv, Parts.csv): one CSV
// file each, UTF-8 with a header line, that a spreadsheet may open and save and
// another program may change while Vexal runs. TSideTable is what they share; the
// owner (TShoppingList, TPartFacts) says what a row means.
//
//   Read      the whole file through CsvFile (libcsv): the separator (comma,
//             semicolon, tab) and a byte order mark as a spreadsheet wrote them,
//             the columns by their header names in any order and letter case,
//             missing trailing fields empty. Each row goes to the owner's reader,
//             which takes it or refuses it naming the column and the reason; a
//             refused row is listed with its line (Report). A missing file is an
//             empty table.
//   Save      the whole file with the atomic save (temporary file, fsync,
//             rename), always comma-separated. After a read that could not take
//             every line, the file as it was is first kept as <name>.bak (or the
//             next free backup name). A file that could not be read as a file at
//             all (a folder or a FIFO in its place, larger than the limit, no
//             permission) is never replaced: the save throws EErro saying so.
//   Changed   the device, inode, size and modification time (ns) of the version
//             last read or saved are kept; ChangedOnDisk, asked before every
//             change, tells the owner to read the file again when another
//             program put another version there, so that the change is applied
//             to what is there now.
//             When that read cannot read the file as a file, the owner keeps the
//             rows it had and the change fails at its save.

#include "store/CsvFile.h"
#include "store/PosixFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TSideTableLayout
{
    // The header, in the order the columns are written.
    std::vector<std::string_view> Columns;
    // The first Required columns must be named by the header, or nothing is read.
    size_t Required = 0;
    // A longer file is read up to here (the rest is reported and kept in the backup).
    size_t MaxRows = 0;
};

struct TSideTableReport
{
    std::string FileError;            // the file as a whole could not be read ("" if it could)
    std::vector<TCsvProblem> Skipped; // lines not taken, in line order, with the reasons
    bool Complete() const { return FileError.empty() && Skipped.empty(); }
};

// A row the reader did not take (or took only in part): the column at fault (an
// index into the layout's Columns, -1 for the line as a whole) and why.
struct TSideRowProblem
{
    int Column = -1;
    std::string Reason;
};

// Receives one row: its line and its fields in the layout's column order (a
// column the header does not name is empty). Returns a problem to list the line
// as skipped; the reader may move the fields away.
using TSideRowReader =
    std::function<std::optional<TSideRowProblem>(int64_t line, std::vector<std::string>& fields)>;

class TSideTable
{
public:
    TSideTable(std::string path, TSideTableLayout layout);

    const std::string& Path() const { return m_path; }
    bool Loaded() const { return m_loaded; }
    const TSideTableReport& Report() const { return m_report; }
    // The backup the last save made, as an absolute path ("" when it made none).
    const std::string& LastBackupPath() const { return m_lastBackup; }

    // Reads the file (again), every row through `reader`; `clear` first empties
    // the owner's rows. Never throws for what the file holds: see Report.
    const TSideTableReport& Read(const std::function<void()>& clear, const TSideRowReader& reader);
    // True when the file on disk is another version than the one last read or
    // saved, or the last read could not read it as a file (it may be readable now).
    bool ChangedOnDisk() const;
    // True when the file on disk is another version than the one last read or
    // saved, whether or not that one could be read.
    bool OtherVersionOnDisk() const;
    // The last read could not read the file as a file (see Report().FileError).
    bool Unreadable() const { return !m_unreadable.empty(); }

    // The text of the table: the header, then what `rows` writes.
    std::string Text(const std::function<void(TCsvWriter&)>& rows) const;
    // Replaces the file by `text` (see above). Throws EErro; the file is then as it was.
    void Save(std::string_view text);

private:
    std::string m_path;
    TSideTableLayout m_layout;
    bool m_loaded = false;
    bool m_backupPending = false;
    std::string m_unreadable; // why the file could not be read as a file ("" when it could)
    TSideTableReport m_report;
    std::string m_lastBackup;
    TFileVersion m_version;
};

// A whole number from min to max as a spreadsheet may write it: blanks around it,
// and a fraction of zeros (3.0, 3,00) after it.
bool ParseWholeNumber(std::string_view text, int min, int max, int& value);
