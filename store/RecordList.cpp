#include "store/RecordList.h"

#include "store/Categories.h"
#include "store/DataFile.h"
#include "store/Messages.h"
#include "store/TextBytes.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

namespace {
// The longest key a find takes.
constexpr size_t FindKeyLimit = 255;

// A text key as the search compares it: cut to what a find takes, a..z as A..Z.
std::string FoldedKey(std::string_view key)
{
    std::string folded(CutText(key, FindKeyLimit));
    for (char& c : folded)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return folded;
}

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

// Where the fields of a kind's data file go in a record, in file order: the
// load's way of building a record straight from the file's bytes.
struct TFileSlot
{
    std::string TRecord::*Text = nullptr; // a text, read with its reader limit
    int16_t TRecord::*Word = nullptr;     // a 16-bit field
    uint8_t TRecord::*Byte = nullptr;     // the wattage
    size_t Capacity = 0;                  // of a text: its byte limit and the zero
};

struct TFileLayout
{
    std::array<TFileSlot, 4> Slots;
    size_t Count = 0;
    // False when the kind's file holds a field that a loaded record does not
    // take: its records are then all read through the edit buffer.
    bool Direct = false;
};

TFileSlot SlotOf(Field field)
{
    TFileSlot slot;
    switch (field) {
    case Field::Type:
        slot.Text = &TRecord::Type;
        break;
    case Field::Name:
        slot.Text = &TRecord::Name;
        break;
    case Field::Notes:
        slot.Text = &TRecord::Notes;
        break;
    case Field::Description:
        slot.Text = &TRecord::Description;
        break;
    case Field::Filename:
        slot.Text = &TRecord::Filename;
        break;
    case Field::Value:
        slot.Word = &TRecord::Value;
        break;
    case Field::Amount:
        slot.Word = &TRecord::Amount;
        break;
    case Field::Voltage:
        slot.Word = &TRecord::Voltage;
        break;
    case Field::Wattage:
        slot.Byte = &TRecord::Wattage;
        break;
    }
    if (slot.Text)
        slot.Capacity = FieldSize(field);
    return slot;
}

const TFileLayout& FileLayout(const TKindInfo& info)
{
    static const std::array<TFileLayout, 7> layouts = [] {
        std::array<TFileLayout, 7> all{};
        for (uint8_t kind = 1; kind <= all.size(); ++kind) {
            const TKindInfo& kindInfo = KindInfo(kind);
            TFileLayout& layout = all[kind - 1u];
            layout.Count = kindInfo.FieldCount;
            layout.Direct = true;
            for (size_t i = 0; i < layout.Count; ++i) {
                layout.Slots[i] = SlotOf(kindInfo.FileFields[i]);
                layout.Direct = layout.Direct && kindInfo.Load.Has(kindInfo.FileFields[i]);
            }
        }
        return all;
    }();
    return layouts[info.Kind - 1u];
}

// The next record of the file built straight from the bytes its reader holds,
// when they hold all of it and it is sound; otherwise nullptr, with nothing
// consumed, and the record is read field by field through the edit buffer.
// The record is the one BuildRecord would give after ReadFileRecord: a text read
// within its reader limit holds no zero and fits its byte limit, so there is
// nothing to cut.
std::unique_ptr<TRecord> ParseBufferedRecord(TFileReader& file, const TFileLayout& layout,
                                             uint8_t kind)
{
    if (!layout.Direct)
        return nullptr;
    try {
        TBufferedFields fields(file);
        auto record = std::make_unique<TRecord>(kind);
        for (size_t i = 0; i < layout.Count; ++i) {
            const TFileSlot& slot = layout.Slots[i];
            const bool whole = slot.Text   ? fields.Text((*record).*slot.Text, slot.Capacity)
                               : slot.Word ? fields.Word((*record).*slot.Word)
                                           : fields.Byte((*record).*slot.Byte);
            if (!whole)
                return nullptr;
        }
        fields.Commit(file);
        return record;
    } catch (const std::bad_alloc&) {
        return nullptr; // the field-by-field read meets it as ever
    }
}

// Stable radix sort of `values` by their bytes `low` to `high` (0 = least
// significant), one pass per byte, skipping a byte that all values share.
void RadixSort(std::vector<uint64_t>& values, int low, int high)
{
    std::vector<uint64_t> sorted(values.size());
    for (int byte = low; byte <= high; ++byte) {
        const int shift = 8 * byte;
        std::array<size_t, 256> start{};
        for (const uint64_t value : values)
            ++start[(value >> shift) & 0xFF];
        if (std::find(start.begin(), start.end(), values.size()) != start.end())
            continue;
        size_t next = 0;
        for (size_t& count : start)
            next += std::exchange(count, next);
        for (const uint64_t value : values)
            sorted[start[(value >> shift) & 0xFF]++] = value;
        values.swap(sorted);
    }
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

// Every key becomes one number, its order in the upper 48 bits and its index in
// the lower 16 (a batch never holds more than MaxListSize items), and the numbers
// are radix sorted. A value code decides its order alone; a text's first six
// bytes order it before or after every text that begins otherwise (texts that
// hold a zero byte, which no loaded record has, break that and are sorted by
// comparison), and texts that begin alike are then sorted among themselves.
void TRecordList::SortBatch(const std::vector<TRecordKey>& keys, std::vector<uint32_t>& order) const
{
    constexpr size_t PrefixBytes = 6;
    const bool text = m_info->KeyIsText();
    if (text) {
        for (const TRecordKey& key : keys) {
            if (key.Text.find('\0') != std::string_view::npos) {
                TSortedList::SortBatch(keys, order);
                return;
            }
        }
    }
    std::vector<uint64_t> packed;
    packed.reserve(order.size());
    for (const uint32_t i : order) {
        uint64_t rank = 0;
        if (text) {
            const std::string_view key = keys[i].Text;
            for (size_t b = 0; b < PrefixBytes; ++b)
                rank = rank << 8 | (b < key.size() ? static_cast<unsigned char>(key[b]) : 0u);
        } else {
            rank = static_cast<uint16_t>(keys[i].Value) ^ 0x8000u;
        }
        packed.push_back(rank << 16 | i);
    }
    // The indices come in ascending order and the sort is stable: bytes 0 and 1
    // need no pass.
    RadixSort(packed, 2, text ? 7 : 3);
    for (size_t i = 0; i < packed.size(); ++i)
        order[i] = static_cast<uint32_t>(packed[i] & 0xFFFFu);
    if (!text)
        return;
    for (size_t first = 0; first < packed.size();) {
        size_t last = first + 1;
        while (last < packed.size() && packed[last] >> 16 == packed[first] >> 16)
            ++last;
        if (last - first > 1)
            std::stable_sort(order.begin() + static_cast<ptrdiff_t>(first),
                             order.begin() + static_cast<ptrdiff_t>(last),
                             [&](uint32_t a, uint32_t b) {
                                 return CompareTextKeys(keys[a].Text, keys[b].Text) < 0;
                             });
        first = last;
    }
}

// --- the edit buffer -----------------------------------------------------------

namespace {
constexpr TFieldMembers<TRecordList> EditFields{
    &TRecordList::EditType,        &TRecordList::EditName,     &TRecordList::EditNotes,
    &TRecordList::EditDescription, &TRecordList::EditFilename, &TRecordList::EditValue,
    &TRecordList::EditAmount,      &TRecordList::EditVoltage,  &TRecordList::EditWattage};
} // namespace

std::string& TRecordList::EditText(Field field)
{
    return this->*EditFields.TextOf(field);
}

const std::string& TRecordList::EditText(Field field) const
{
    return this->*EditFields.TextOf(field);
}

int TRecordList::EditNumber(Field field) const
{
    return EditFields.NumberOf(*this, field);
}

void TRecordList::SetEditNumber(Field field, int value)
{
    EditFields.SetNumberOf(*this, field, value);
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
    CopyFromRecord(Items(CurrentIndex));
}

void TRecordList::CopyFromRecord(const TRecord& record)
{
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
    const std::string folded = FoldedKey(key);
    return SearchKey({folded, 0}, CurrentIndex);
}

bool TRecordList::HasKey(std::string_view key) const
{
    if (!m_info->KeyIsText())
        return false;
    const std::string folded = FoldedKey(key);
    int16_t index = 0;
    return SearchKey({folded, 0}, index);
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

// The key as AddFromEditBuffer searches it.
int TRecordList::IndexOfEditKey() const
{
    int16_t index = 0;
    if (m_info->KeyIsText()) {
        const std::string folded =
            FoldedKey(CutText(EditText(m_info->Key), TextLimit(m_info->Key)));
        return SearchKey({folded, 0}, index) ? index : -1;
    }
    return SearchKey({{}, EditValue}, index) ? index : -1;
}

std::vector<TMergeChange> TRecordList::MergeChanges() const
{
    std::vector<TMergeChange> changes;
    const int index = IndexOfEditKey();
    if (index < 0)
        return changes;
    const TRecord& record = Items(index);
    for (int i = 0; i < m_info->FieldCount; ++i) {
        const Field field = m_info->FileFields[static_cast<size_t>(i)];
        if (!m_info->MergeReplace.Has(field))
            continue;
        TMergeChange change{field, {}, {}, 0, 0};
        if (IsTextField(field)) {
            // What the merge would write: the text cut as a record holds it.
            change.OldText = record.Text(field);
            change.NewText = std::string(CutText(EditText(field), TextLimit(field)));
            if (change.OldText.empty() || change.OldText == change.NewText)
                continue;
        } else {
            TRecord written(m_info->Kind);
            written.SetNumber(field, EditNumber(field));
            change.OldNumber = record.Number(field);
            change.NewNumber = written.Number(field);
            if (change.OldNumber == 0 || change.OldNumber == change.NewNumber)
                continue;
        }
        changes.push_back(std::move(change));
    }
    return changes;
}

void TRecordList::KeepFieldsOnMerge()
{
    const int index = IndexOfEditKey();
    if (index < 0)
        return;
    const TRecord& record = Items(index);
    for (int i = 0; i < m_info->FieldCount; ++i) {
        const Field field = m_info->FileFields[static_cast<size_t>(i)];
        if (!m_info->MergeReplace.Has(field))
            continue;
        if (IsTextField(field))
            EditText(field) = record.Text(field);
        else
            SetEditNumber(field, record.Number(field));
    }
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
    //
    // Records are built straight from the file's bytes where they can be. The
    // edit buffer still ends up holding what was read last, as if every record
    // had passed through it: `unseen` is the last record built straight, which
    // the buffer has not seen yet; it catches up before that record can go and
    // before a record is read through it (a damaged record changes only the
    // fields up to the damage).
    const TFileLayout& layout = FileLayout(*m_info);
    std::vector<std::unique_ptr<TRecord>> batch;
    const TRecord* unseen = nullptr;
    auto catchUp = [&] {
        if (unseen)
            CopyFromRecord(*unseen);
        unseen = nullptr;
    };
    auto insertBatch = [&] {
        catchUp();
        const size_t before = static_cast<size_t>(Count()) + batch.size();
        InsertItems(batch);
        if (static_cast<size_t>(Count()) != before)
            markIncomplete(false); // a later record under a key already loaded
    };
    try {
        if (count > 0)
            batch.reserve(static_cast<size_t>(std::min<int>(count, MaxListSize)));
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<TRecord> record = ParseBufferedRecord(*file, layout, m_info->Kind);
            const bool direct = record != nullptr;
            if (!direct) {
                catchUp();
                ReadFileRecord(*file);
                if (StoreError != 0)
                    break;
                record = BuildRecord();
            }
            if (Count() + batch.size() == static_cast<size_t>(MaxListSize))
                insertBatch();
            if (Count() < MaxListSize) {
                batch.push_back(std::move(record));
                if (direct)
                    unseen = batch.back().get();
            } else {
                if (direct)
                    CopyFromRecord(*record);
                const int before = Count();
                InsertItem(std::move(record)); // a new key throws: the list is full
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
