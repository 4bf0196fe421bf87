// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The record lists: all records of one category, sorted by key, reached through a
// cursor (CurrentIndex) and an edit buffer. One shared implementation driven by the
// kind's row in the record-kind table (Records.h); each kind's list class states
// only its kind.
//
// The store (this folder) is plain C++20 over POSIX files, without Qt; beyond the
// standard library it uses only libcsv (CsvFile) and utf8proc (the search's case
// folding).
// Failures reach the user through ShowErrorMessage (Messages.h) only.
//
// This is the face the windows, dialogs, find and listing use. The store may add
// to it, but these names and meanings stay.

#include "store/KeyPrefixIndex.h"
#include "store/PosixFile.h"
#include "store/Records.h"
#include "store/SortedList.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int16_t RecordLimit = 10000;

// Why a save kept the data file as it was under a backup name first.
enum class BackupReason : uint8_t {
    None,
    IncompleteLoad, // the last load could not read the whole file
    ChangedOnDisk,  // another program wrote the file after it was loaded
};

enum CursorCommand : uint8_t {
    cmFirst = 200,
    cmPrevious = 201,
    cmNext = 202,
    cmLast = 203,
    cmAdd = 204,
    cmDelete = 205,
};

// The key of a record: its key text (kinds 1, 3, 6, 7) or its value code (2, 4, 5).
struct TRecordKey
{
    std::string_view Text;
    int16_t Value = 0;
};

template <> struct TRelocatable<TRecord> : std::true_type
{
};

// The records of a list are held by value (TRecord is sixteen bytes); the texts
// of loaded records stay in the list's one copy of the file's bytes.
using TRecordSortedList = TSortedList<TRecord, TRecordKey, TRecord>;

// A field that adding the edit buffer would replace in the record with the same
// key: what the record holds and what it would hold. Texts are the stored bytes;
// numbers are widened (the wattage flags, a voltage).
struct TMergeChange
{
    Field Changed;
    std::string OldText, NewText;
    int OldNumber = 0, NewNumber = 0;
};

// Count(), Items(), CurrentIndex, AllowDuplicates, SearchKey, InsertItem, IndexOfItem
// and FreeItems come from TSortedList.
// What a quiet read may do with the records of a sound data file instead of
// loading them into its list: called with the record count of the header and
// the bytes behind the header, it returns true when it took the records, which
// it may only do when the bytes hold exactly that many sound records in
// strictly ascending key order, 1 to MaxListSize of them, and nothing after
// them (the records such a list's load would hold, in its order).
using TTakeRecords = std::function<bool(int count, const char* begin, const char* end)>;

class TRecordList;
struct TQuietRead;
TQuietRead ReadCategoryQuietly(uint8_t category, const TTakeRecords& take);

class TRecordList : public TRecordSortedList
{
public:
    ~TRecordList() override;

    // Destroys every record and lets go of the loaded file's bytes.
    void FreeItems() override;

    uint8_t Kind() const;
    const TKindInfo& Info() const { return *m_info; }

    // Set by the owner right after construction: selects the data file and header tag.
    uint8_t CategoryIndex = 0;

    // The edit buffer. Texts are raw bytes as stored; limits count bytes.
    std::string EditType;        // kinds 1, 3, 6: at most 30 bytes
    std::string EditName;        // kind 7: at most 50 bytes
    std::string EditFilename;    // kind 7: at most 255 bytes
    std::string EditNotes;       // kinds 1, 5, 7: at most 254 bytes
    std::string EditDescription; // kind 7: at most 254 bytes
    int16_t EditValue = 0;       // kinds 2, 4, 5: value code
    int16_t EditAmount = 0;      // kinds 1..6
    int16_t EditVoltage = 0;     // kinds 4, 6
    uint8_t EditWattage = 0;     // kinds 2, 3, 6: bit 0 "1/8 W" .. bit 7 ">20 W"

    int CompareKeys(const TRecordKey& key1, const TRecordKey& key2) const override;
    TRecordKey ItemKey(const TRecord& item) const override;
    // TSortedList's search for a list of distinct keys: the key prefix index
    // says where the key belongs, reading a few cache lines of a long list
    // rather than one per step, and a record is read only where the index holds
    // too little of two keys to tell them apart. The index is brought up to date
    // by the search itself, so a list is searched from one thread at a time, as
    // it is changed.
    bool SearchKey(const TRecordKey& key, int16_t& index) const override;

    // Adds the edit buffer as a new record, or merges it into the record with the
    // same key (amounts add, saturating at the 16-bit limits); the cursor ends there.
    void AddFromEditBuffer();
    // cmAdd for a caller that has just searched the edit buffer's key with
    // FindKey: `found` and the cursor as that search left them, so that the add
    // need not search again (it does where the key is not as a record holds it).
    void AddSearchedEditBuffer(bool found);
    // AddSearchedEditBuffer(false) for a key FindKey has just not found, with the
    // new record's fields (in file order) from the caller rather than the edit
    // buffer, which keeps what it held. Where the key is not as a record holds it
    // nothing is added and the answer is false: the caller adds through the edit
    // buffer, which searches again.
    bool AddSearchedNew(const std::array<TRecord::TFieldValue, 4>& fields);
    bool FindKey(std::string_view key); // kinds 1, 3, 6, 7 (a..z folded to A..Z)
    bool FindKey(int16_t code);         // kinds 2, 4, 5
    // Whether FindKey(key) would find a record; the cursor does not move.
    bool HasKey(std::string_view key) const;

    // Before an add: the fields of the kind's merge-replaces set that adding the
    // edit buffer would overwrite in the record with the same key, where that
    // record holds something (a text not empty, a number not 0) and the edit
    // buffer something else. Empty when no record has the key. The cursor does
    // not move.
    std::vector<TMergeChange> MergeChanges() const;
    // Gives the edit buffer the merge-replaced fields of the record with its key,
    // so that the next add changes only that record's amount. Does nothing when
    // no record has the key.
    void KeepFieldsOnMerge();
    // Replaces the data file in one step (a failure leaves it as it was) and
    // throws EErro "Error writing", naming the file and the system's reason, when
    // it cannot. Saves nothing after a load that threw and left the list empty.
    void SaveDataFile();
    // Writes the list as its data file, under the data file's name, into `folder`
    // with the same one-step save, for a data file that cannot be saved where it
    // is. The list's own data file is not touched and stays the one SaveDataFile
    // writes. Returns the copy's absolute path; throws EErro as SaveDataFile does.
    std::string SaveCopy(const std::string& folder);
    // How many times the records have changed since the load or the last save:
    // a record added, changed (through the edit buffer or a merge) or deleted.
    // What closing without a save would lose.
    int UnsavedChanges() const { return m_unsavedChanges; }
    void LoadDataFile(); // may throw ECorrupted, std::system_error, list errors
    void RunCursorCommand(uint8_t command);
    void LoadCurrentRecord();
    void StoreCurrentRecord();
    // Reads the record of a data file's bytes that begins at `at` (the bytes end
    // at `end`) into the edit buffer, field by field, and moves `at` behind what
    // it read; a damaged record sets StoreError and shows DataFileCorrupted.
    void ReadFileRecord(const char*& at, const char* end);
    // Appends `record` as its data file holds it to `file`, the bytes of a save.
    void WriteFileRecord(const TRecord& record, std::string& file) const;

    // True when the last load did not read the whole file (a damaged record, a
    // foreign header, an I/O error, the capacity limit, bytes after the last
    // record, or a record dropped for a key already loaded); the next save then
    // first copies the file as it was to a backup beside it. So does a save that
    // finds the file changed on disk since it was loaded or last saved.
    bool LoadWasIncomplete() const;
    // The backup that the last save made, as an absolute path ("" when it made none).
    // A backup made by a save that failed is still named after the next save.
    const std::string& LastBackupPath() const;
    BackupReason LastBackupReason() const { return m_lastBackupReason; }
    // The data file of CategoryIndex, a bare name in the working directory.
    std::string DataFilePath() const;

protected:
    explicit TRecordList(uint8_t kind);

    // CompareKeys' order, without a virtual call per comparison.
    void SortBatch(const std::vector<TRecordKey>& keys,
                   std::vector<uint32_t>& order) const override;

    // Keep the key index in step with the records.
    void ItemInserted(size_t index) override;
    void ItemErased(size_t index) override;
    void ItemsReplaced() override;

private:
    // The record's key as the key index holds it.
    TKeyPrefixIndex::TKey IndexedKey(const TRecord& record) const;
    // The key index built from every record, `changes` being KeyChanges() before.
    // Kept out of line: the search rarely needs it.
    [[gnu::noinline]] void BuildKeyIndex(uint64_t changes) const;
    // Puts a batch of loaded records in key order and destroys every later one
    // under a key already taken, as inserting it into the empty list would.
    void SortLoaded(std::vector<TRecord>& batch) const;
    std::string& EditText(Field field);
    const std::string& EditText(Field field) const;
    // Where the record with the edit buffer's key stands, or -1.
    int IndexOfEditKey() const;
    int EditNumber(Field field) const;
    void SetEditNumber(Field field, int value);
    void ClearEditBuffer();
    // A new record of the kind from every field of the edit buffer.
    TRecord BuildRecord();
    // The add once the key is searched (found, or the cursor at the insertion
    // point); `asStored`: the search was for the key exactly as the new record
    // holds it, so the record goes in there without a search of its own.
    void AddAtFoundKey(bool found, bool asStored);
    // A new record in at the insertion point the search of its key left.
    void InsertSearched(TRecord record);
    bool SearchesAsStored(std::string_view key) const;
    // What cmAdd tells of a list past the record limit.
    void NoteRecordLimit();
    void CopyToRecord(TRecord& record, const FieldSet& fields);
    // The edit buffer from the fields of `record` that a load of it takes.
    void CopyFromRecord(const TRecord& record);

    // The steps of LoadDataFile: the file opened past its checked header (none
    // when there is no file), its records inserted from their bytes in the loaded
    // block (where they end is returned; `scan` has taken those that fit into
    // the empty list as the bytes were read), and what marks the load as
    // incomplete.
    std::unique_ptr<TFileReader> OpenDataFile(const std::string& path, int16_t& count);
    // Writes the records as a data file to `path` with the atomic save. Returns 0,
    // or ENOSPC when the disk was found full; throws std::system_error.
    int WriteFile(const std::string& path) const;
    struct TLoadScan;
    const char* InsertFileRecords(int count, TLoadScan& scan, char* begin, const char* end);
    void MarkLoadIncomplete(bool threw);
    // LoadDataFile, but a file's records that `take` takes are not loaded: the
    // list stays empty and can never be saved.
    void LoadDataFile(const TTakeRecords& take);
    friend TQuietRead ReadCategoryQuietly(uint8_t category, const TTakeRecords& take);

    const TKindInfo* m_info;
    // The records' keys, copied whole into the index, built by the first
    // search after a change of many records at once, or after a key changed in
    // place, and told of each insert and delete.
    mutable TKeyPrefixIndex m_keyIndex;
    // KeyChanges() when the index was last built: a key changed in place since
    // then may be one of this list's.
    mutable uint64_t m_keyChangesSeen = 0;
    // The bytes of the loaded file, where the loaded records' fields lie.
    std::unique_ptr<char[]> m_block;
    bool m_loadIncomplete = false;
    bool m_loadThrew = false;
    bool m_backupPending = false;
    std::string m_lastBackup;
    BackupReason m_lastBackupReason = BackupReason::None;
    bool m_lastSaveFailed = false;
    int m_unsavedChanges = 0;
    // The data file as last loaded or saved; a save over another version keeps it.
    TFileVersion m_diskVersion;
};

class TTipo1List : public TRecordList
{
public:
    TTipo1List();
};
class TTipo2List : public TRecordList
{
public:
    TTipo2List();
};
class TTipo3List : public TRecordList
{
public:
    TTipo3List();
};
class TTipo4List : public TRecordList
{
public:
    TTipo4List();
};
class TTipo5List : public TRecordList
{
public:
    TTipo5List();
};
class TTipo6List : public TRecordList
{
public:
    TTipo6List();
};
class Ttipo7List : public TRecordList
{
public:
    Ttipo7List();
};

// The list class of record kind 1..7.
std::unique_ptr<TRecordList> CreateRecordList(uint8_t kind);

// Category `category`'s list, loaded from its data file; throws as LoadDataFile does.
std::unique_ptr<TRecordList> LoadCategoryList(uint8_t category);

// A closed category read only to be looked at (a search, a parts-list check): the
// list's own load, so that it holds what a window would show, under quiet messages
// and with the thread's error codes kept as they were. The list is never saved.
struct TQuietRead
{
    std::unique_ptr<TRecordList> List; // what could be read, also after a failure
    bool Incomplete = false;           // a failure, a damaged record or a message
    bool Taken = false;                // `take` took the records: List is empty
};
TQuietRead ReadCategoryQuietly(uint8_t category);
// The same read, with the records of a sound file offered to `take` first (the
// same file calls in the same order either way).
TQuietRead ReadCategoryQuietly(uint8_t category, const TTakeRecords& take);
