#include "store/RecordList.h"

#include "store/Categories.h"
#include "store/DataFile.h"
#include "store/Messages.h"
#include "store/TextBytes.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {
// The longest key a find takes.
constexpr size_t FindKeyLimit = 255;

int16_t SaturatingAdd(int16_t a, int16_t b)
{
    // A stock count that wrapped round would be a wrong count: stop at the ends.
    const int sum = a + b;
    return static_cast<int16_t>(std::clamp<int>(sum, std::numeric_limits<int16_t>::min(),
                                                std::numeric_limits<int16_t>::max()));
}

// For telling the user where a file went: the working directory is no place a
// user can be expected to know.
std::string AbsolutePath(const std::string& name)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(name, error);
    return error ? name : path.string();
}

size_t FieldSize(Field field)
{
    return TextLimit(field) + 1;
}
} // namespace

TRecordList::TRecordList(uint8_t kind) : m_info(&KindInfo(kind))
{
}

TRecordList::~TRecordList() = default;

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
        return {item.Text(m_info->Key), 0};
    return {{}, item.Value};
}

// --- the edit buffer -----------------------------------------------------------

std::string& TRecordList::EditText(Field field)
{
    switch (field) {
    case Field::Type:
        return EditType;
    case Field::Name:
        return EditName;
    case Field::Notes:
        return EditNotes;
    case Field::Description:
        return EditDescription;
    case Field::Filename:
        return EditFilename;
    default:
        throw std::logic_error("not a text field");
    }
}

int TRecordList::EditNumber(Field field) const
{
    switch (field) {
    case Field::Value:
        return EditValue;
    case Field::Amount:
        return EditAmount;
    case Field::Voltage:
        return EditVoltage;
    case Field::Wattage:
        return EditWattage;
    default:
        throw std::logic_error("not a number field");
    }
}

void TRecordList::SetEditNumber(Field field, int value)
{
    switch (field) {
    case Field::Value:
        EditValue = static_cast<int16_t>(value);
        break;
    case Field::Amount:
        EditAmount = static_cast<int16_t>(value);
        break;
    case Field::Voltage:
        EditVoltage = static_cast<int16_t>(value);
        break;
    case Field::Wattage:
        EditWattage = static_cast<uint8_t>(value);
        break;
    default:
        throw std::logic_error("not a number field");
    }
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

std::unique_ptr<TRecord> TRecordList::BuildRecord()
{
    auto record = std::make_unique<TRecord>(m_info->Kind);
    CopyToRecord(*record, m_info->Load);
    return record;
}

void TRecordList::LoadCurrentRecord()
{
    if (CurrentIndex < 0 || CurrentIndex >= Count()) {
        ClearEditBuffer();
        StoreError = 11;
        if (m_info->ShowsLoadFailure)
            ShowErrorMessage(11);
        return;
    }
    const TRecord& record = Items(CurrentIndex);
    for (int i = 0; i < m_info->FieldCount; ++i) {
        const Field field = m_info->FileFields[static_cast<size_t>(i)];
        if (!m_info->Load.Has(field))
            continue;
        if (IsTextField(field))
            EditText(field) = CutText(record.Text(field), TextLimit(field));
        else
            SetEditNumber(field, record.Number(field));
    }
}

void TRecordList::StoreCurrentRecord()
{
    if (Count() == 0)
        return;
    if (CurrentIndex < 0 || CurrentIndex >= Count()) {
        StoreError = 11;
        ShowErrorMessage(11);
        return;
    }
    CopyToRecord(Items(CurrentIndex), m_info->Store);
}

// --- find, add, cursor ---------------------------------------------------------

bool TRecordList::FindKey(std::string_view key)
{
    if (!m_info->KeyIsText())
        return false;
    std::string folded(CutText(key, FindKeyLimit));
    for (char& c : folded)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return SearchKey({folded, 0}, CurrentIndex);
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
    if (found) {
        TRecord& record = Items(CurrentIndex);
        if (m_info->MergeAddsAmount)
            record.Amount = SaturatingAdd(record.Amount, EditAmount);
        CopyToRecord(record, m_info->MergeReplace);
    } else {
        // FindKey left the cursor at the insertion point, where the record lands.
        // A key that differs from a stored one only by letter case was not found by
        // the folded search, and the insert below drops it (the stored one wins).
        InsertItem(BuildRecord());
    }
    StoreError = 0;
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
        if (Count() - 1 >= RecordLimit)
            StoreError = 13;
        break;
    case cmDelete:
        DeleteItem(CurrentIndex);
        if (CurrentIndex > Count() - 1)
            CurrentIndex = static_cast<int16_t>(Count() - 1);
        if (CurrentIndex < 0)
            CurrentIndex = 0;
        break;
    default:
        StoreError = 11;
        break;
    }
}

// --- data files ----------------------------------------------------------------

std::string TRecordList::DataFilePath() const
{
    return std::string(Categories.at(CategoryIndex).DataFile);
}

void TRecordList::ReadFileRecord(TFileReader& file)
{
    bool damaged = false;
    try {
        for (int i = 0; i < m_info->FieldCount && !damaged; ++i) {
            const Field field = m_info->FileFields[static_cast<size_t>(i)];
            if (IsTextField(field)) {
                ReadStringField(file, EditText(field), FieldSize(field));
            } else if (field == Field::Wattage) {
                ReadByteField(file, EditWattage);
            } else {
                int16_t word = 0;
                ReadWordField(file, word);
                SetEditNumber(field, word);
            }
            damaged = FileStatus != fsOk;
        }
    } catch (const std::exception&) {
        damaged = true;
    }
    if (damaged) {
        StoreError = 10;
        ShowErrorMessage(10);
    }
}

void TRecordList::WriteFileRecord(const TRecord& record, TFileWriter& file) const
{
    try {
        for (int i = 0; i < m_info->FieldCount; ++i) {
            const Field field = m_info->FileFields[static_cast<size_t>(i)];
            if (IsTextField(field))
                WriteStringField(file, record.Text(field));
            else if (field == Field::Wattage)
                WriteByteField(file, record.Wattage);
            else
                WriteWordField(file, static_cast<int16_t>(record.Number(field)));
            if (FileStatus != fsOk) {
                StoreError = 9;
                return;
            }
        }
    } catch (const std::exception&) {
        StoreError = 9;
    }
}

void TRecordList::LoadDataFile()
{
    StoreError = 0;
    FreeItems();
    m_loadIncomplete = false;
    m_loadThrew = false;
    m_backupPending = false;

    // Whatever leaves this load early marks the list, so that its next save keeps
    // a copy of the file it could not read in full.
    auto markIncomplete = [this](bool threw) {
        m_loadIncomplete = true;
        m_backupPending = true;
        m_loadThrew = m_loadThrew || threw;
    };

    const std::string path = DataFilePath();
    std::unique_ptr<TFileReader> file;
    try {
        file = std::make_unique<TFileReader>(path);
    } catch (const std::system_error& error) {
        if (error.code().value() == ENOENT)
            return;
        markIncomplete(true);
        throw;
    }

    int16_t count = 0;
    bool valid = false;
    try {
        valid = ReadHeader(*file, static_cast<int16_t>(CategoryTagBase + CategoryIndex), count);
    } catch (...) {
        markIncomplete(true);
        throw;
    }
    if (!valid) {
        markIncomplete(true);
        throw ECorrupted("Error reading data file.");
    }

    // The records are inserted in batches, which costs the same whatever order a
    // foreign tool wrote them in. A batch never holds more records than the list
    // has room for, so the list fills, and refuses a record, where inserting them
    // one by one would.
    std::vector<std::unique_ptr<TRecord>> batch;
    auto insertBatch = [&] {
        const size_t before = static_cast<size_t>(Count()) + batch.size();
        InsertItems(batch);
        if (static_cast<size_t>(Count()) != before)
            markIncomplete(false); // a later record under a key already loaded
    };
    try {
        if (count > 0)
            batch.reserve(static_cast<size_t>(std::min<int>(count, MaxListSize)));
        for (int i = 0; i < count; ++i) {
            ReadFileRecord(*file);
            if (StoreError != 0)
                break;
            if (Count() + batch.size() == static_cast<size_t>(MaxListSize))
                insertBatch();
            if (Count() < MaxListSize) {
                batch.push_back(BuildRecord());
            } else {
                const int before = Count();
                InsertItem(BuildRecord()); // a new key throws: the list is full
                if (Count() == before)
                    markIncomplete(false);
            }
        }
        insertBatch();
    } catch (...) {
        // What was read before the failure stays loaded.
        try {
            insertBatch();
        } catch (...) {
        }
        markIncomplete(true);
        throw;
    }
    if (StoreError != 0) {
        markIncomplete(false);
        return;
    }

    try {
        if (!file->AtEnd())
            markIncomplete(false); // bytes after the records the header counts
    } catch (const std::exception&) {
        markIncomplete(false);
    }
}

void TRecordList::SaveDataFile()
{
    m_lastBackup.clear();
    StoreError = 0;
    // A load that threw left nothing to save; writing now would replace a file
    // that may still hold every record by an empty one.
    if (m_loadThrew && Count() == 0)
        return;

    const std::string path = DataFilePath();
    try {
        if (m_backupPending && FileExists(path))
            m_lastBackup = AbsolutePath(MakeBackupCopy(path));
        m_backupPending = false;

        TAtomicFile file(ResolveSymlinks(path));
        TFileHeader header;
        header.CategoryTag = static_cast<int16_t>(CategoryTagBase + CategoryIndex);
        header.RecordCount = static_cast<int16_t>(Count());
        if (!WriteHeader(file.Writer(), header))
            StoreError = 9;
        for (int i = 0; i < Count() && StoreError == 0; ++i)
            WriteFileRecord(Items(i), file.Writer());
        if (StoreError == 0 && !file.Commit())
            StoreError = 9;
    } catch (const std::exception&) {
        StoreError = 9;
    }
    if (StoreError != 0)
        throw EErro("Error writing");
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
