// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target: the input is a data file. It is loaded by the list of every record
// kind (with the header's category tag set to a category of that kind, and once as
// it is); whatever loads is saved and loaded again, and the second load must give
// the same records, read completely, and a second save the same bytes.

#include "FuzzSupport.h"

#include "store/Categories.h"
#include "store/DataFile.h"
#include "store/Messages.h"
#include "store/PosixFile.h"
#include "store/SortedList.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

int g_messages = 0;

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FUZZ_CHECK(out.good());
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void RoundTrip(uint8_t category, const std::string& bytes)
{
    EmptyWorkingFolder();
    const uint8_t kind = Categories[category].Kind;
    auto list = CreateRecordList(kind);
    list->CategoryIndex = category;
    const std::string path = list->DataFilePath();
    WriteFile(path, bytes);

    bool threw = false;
    try {
        list->LoadDataFile();
    } catch (const ECorrupted&) {
        threw = true;
    } catch (const EListError&) {
        threw = true;
    } catch (const std::system_error&) {
        threw = true;
    }
    FUZZ_CHECK(ReadFile(path) == bytes); // a load writes nothing
    FUZZ_CHECK(!threw || list->LoadWasIncomplete());
    const bool incomplete = list->LoadWasIncomplete();

    list->SaveDataFile(); // throws only when writing fails, which it must not here
    FUZZ_CHECK(StoreError == TMessage::None);
    if (threw && list->Count() == 0) {
        FUZZ_CHECK(ReadFile(path) == bytes); // an unread file is not replaced by nothing
        return;
    }
    if (incomplete)
        FUZZ_CHECK(ReadFile(path + ".bak") == bytes);
    const std::string saved = ReadFile(path);
    // A complete load keeps every byte: the same records, only put in key order.
    if (!incomplete)
        FUZZ_CHECK(saved.size() == bytes.size());

    auto again = CreateRecordList(kind);
    again->CategoryIndex = category;
    const int messages = g_messages;
    again->LoadDataFile();
    FUZZ_CHECK(g_messages == messages);
    FUZZ_CHECK(!again->LoadWasIncomplete());
    FUZZ_CHECK(Dump(*again) == Dump(*list));
    again->SaveDataFile();
    FUZZ_CHECK(ReadFile(path) == saved);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnterPrivateFolderOnce([](TMessage) { ++g_messages; });
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The reader's buffer size changes how fields meet buffer ends.
    static const size_t buffers[] = {65536, 1, 65536, 64, 65536, 13, 65536, 65536};
    FileBufferSize = buffers[size % 8];

    for (uint8_t kind = 1; kind <= 7; ++kind) {
        uint8_t category = 0;
        while (Categories[category].Kind != kind)
            ++category;
        std::string bytes = input;
        if (bytes.size() >= 6) {
            const auto tag = static_cast<uint16_t>(CategoryTagBase + category);
            bytes[4] = static_cast<char>(tag & 0xFF);
            bytes[5] = static_cast<char>(tag >> 8);
        }
        RoundTrip(category, bytes);
    }
    if (size >= 6) {
        const int tag = static_cast<int16_t>(static_cast<uint16_t>(data[4] | (data[5] << 8)));
        if (tag >= CategoryTagBase && tag < CategoryTagBase + CategoryCount)
            RoundTrip(static_cast<uint8_t>(tag - CategoryTagBase), input);
    }
    FileBufferSize = 65536;
    return 0;
}
