// SPDX-License-Identifier: GPL-3.0-or-later

// Writes the seed corpora of the fuzz targets: fuzz_seeds <folder> makes
// <folder>/datafile (a data file of every kind with records at the text limits,
// an empty list, damaged files), <folder>/valuecodec (typed values in each
// notation, and wizard codes), <folder>/csv (an export of every kind and a
// shopping list, behind the byte that picks the category) and <folder>/sidetable
// (Parts.csv as Vexal and as a spreadsheet writes it, a shopping list).

#include "store/Categories.h"
#include "store/Messages.h"
#include "store/PartFacts.h"
#include "store/RecordCsv.h"
#include "store/RecordList.h"
#include "store/Records.h"
#include "store/ShoppingList.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    // Binary mode and the explicit length keep zero bytes and CR LF pairs as they are; an existing
    // file is replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Saves `records` records of `kind` whose texts run from empty to their limit.
std::string SavedList(uint8_t kind, int records)
{
    // The first category of the kind stands for it. The search has no end check, so `kind` must
    // occur in Categories.
    uint8_t category = 0;
    while (Categories[category].Kind != kind)
        ++category;
    auto list = CreateRecordList(kind);
    list->CategoryIndex = category;
    const TKindInfo& info = list->Info();
    for (int r = 0; r < records; ++r) {
        TRecord record(kind);
        for (int i = 0; i < info.FieldCount; ++i) {
            const Field field = info.FileFields[static_cast<size_t>(i)];
            if (IsTextField(field)) {
                // Record 0 gets the bare digit "0", record 1 a "1" followed by TextLimit letters,
                // record 2 a "2" and five letters. The letter follows the field's position, 'A'
                // for the first, so a text that lands in the wrong field shows.
                const size_t length = r == 0 ? 0 : r == 1 ? TextLimit(field) : 5;
                record.SetText(field,
                               std::to_string(r) + std::string(length, static_cast<char>('A' + i)));
            } else {
                // With three records the wattages are 1, 2 and 4 and the other numbers -2047, 0
                // and 2047, so negative, zero and positive values are all stored.
                record.SetNumber(field, field == Field::Wattage ? 1 << r : (r - 1) * 2047);
            }
        }
        list->InsertItem(std::move(record));
    }
    list->SaveDataFile();
    return ReadFile(list->DataFilePath());
}

// Writes the seeds into `out`; returns how many.
int MakeSeeds(const fs::path& out)
{
    // The folders must exist before the first seed, since opening an output stream does not create
    // them.
    fs::create_directories(out / "datafile");
    fs::create_directories(out / "valuecodec");
    fs::create_directories(out / "csv");
    fs::create_directories(out / "sidetable");
    fs::create_directories(out / "partslist");
    const fs::path work = out / "work";
    fs::create_directories(work);
    // The store opens its files by bare name, so they land in this scratch folder. From here on a
    // relative `out` would point to the wrong place; the caller passes an absolute one.
    fs::current_path(work);
    InstallMessagePresenter([](TMessage) {});

    int seeds = 0;
    // Counts writes, not files: a folder and name used twice would replace the earlier seed and
    // still count twice.
    auto seed = [&](const std::string& folder, const std::string& name, const std::string& bytes) {
        WriteFile(out / folder / name, bytes);
        ++seeds;
    };
    for (uint8_t kind = 1; kind <= 7; ++kind) {
        const std::string full = SavedList(kind, 3);
        const std::string k = std::to_string(kind);
        seed("datafile", "kind" + k + "-three", full);
        seed("datafile", "kind" + k + "-empty", SavedList(kind, 0));
        // Three bytes short, so the file ends before the records its header counts are complete.
        seed("datafile", "kind" + k + "-cut", full.substr(0, full.size() - 3));
        std::string more = full;
        more[6] = 5; // the header promises five records
        seed("datafile", "kind" + k + "-promises-more", more);
    }
    for (uint8_t category = 0; category < CategoryCount; ++category) {
        const uint8_t kind = Categories[category].Kind;
        SavedList(kind, 3);
        auto list = CreateRecordList(kind);
        list->CategoryIndex = 0;
        // Must find the same category as SavedList did, because the file just saved is loaded
        // under it.
        while (Categories[list->CategoryIndex].Kind != kind)
            ++list->CategoryIndex;
        list->LoadDataFile();
        // Changed only after the load: the records come from the kind's shared file, but the
        // export is made for this category, the one the seed's first byte selects.
        list->CategoryIndex = category;
        seed("csv", "export-" + std::to_string(category),
             std::string(1, char(category)) + RecordsCsvText(*list));
    }
    // The rows cover quotes, a comma and a line break inside a field, the largest 16-bit quantity,
    // empty fields, a UTF-8 letter and a leap day.
    std::vector<TShoppingRow> rows = {
        {0, "74HC00", "74HC00", 0, 3, "quoted \"notes\",\r\nline two", "2024-05-17"},
        {10, "4K70", "", 2047, 32767, "", ""},
        {17, "PSU", "PSU", 0, 1, "\xC3\xA4", "2024-02-29"}};
    seed("csv", "shopping", std::string(1, char(0)) + ShoppingCsvText(rows));
    seed("sidetable", "shopping", ShoppingCsvText(rows));
    {
        TPartFacts facts;
        facts.SetFacts(PartKeyOfText(0, "74HC00"), {"Drawer 2, \"left\"", 10, ""});
        facts.SetFacts(PartKeyOfCode(10, 2047), {"Drawer 10", 0, "https://x.test/4k7.pdf"});
        facts.SetFacts(PartKeyOfText(17, "PSU"), {"", 0, "/home/me/psu.pdf"});
        // Read while `facts` is still alive, so this relies on SetFacts having written the file
        // already.
        seed("sidetable", "parts", ReadFile(PartFactsFileName));
        fs::remove(PartFactsFileName);
    }
    seed("sidetable", "parts-spreadsheet",
         "\xEF\xBB\xBFPart;Category;Minimum;Location\r\n4700r;Fixed Resistors;3,0;Box 1\r\n"
         "7400;Digital IC's;;\"Box;2\"\r\n");

    // Parts lists as programs export them, behind the notation byte.
    seed("partslist", "grouped",
         std::string(1, char(0)) + "\"Reference\",\"Value\",\"Footprint\",\"Qty\",\"DNP\"\n"
                                   "\"C103-C105,C109\",\"100n\",\"C_0805\",\"\",\"\"\n"
                                   "\"R1,R2\",\"4.7k\",\"R_0805\",\"2\",\"\"\n\"U1\",\"NE555P\","
                                   "\"DIP-8\",\"1\",\"DNP\"\n");
    // The literals are split after \xBF and \xB5 because the C and F that follow are hex digits
    // and would be taken into the escape.
    seed("partslist", "semicolons",
         std::string(1, char(2)) + "\xEF\xBB\xBF"
                                   "Comment;Designator;Quantity\r\n"
                                   "0,1\xC2\xB5"
                                   "F;C1, C2;2\r\n100N/50V;C3-5;\r\n");
    // A title and a blank line come before the header row, and there is no quantity column.
    seed("partslist", "tabs-title",
         std::string(1, char(1)) + "Partlist\r\n\r\nPart\tValue\tPackage\r\n"
                                   "R1\t4k7 1%\tR0805\r\nLED1\t5MM RED\tLED5\r\n");

    // The two worked examples of the format.
    const std::string kind1 = {0x19, 0x05, 0x10, 0x27, char(0xE8), 0x03, 0x01, 0x00,
                               0x37, 0x34, 0x30, 0x30, 0x00,       0x0C, 0x00, 0x00};
    // A brace list holds zero bytes that would end a plain literal. Values above 0x7F need the
    // char cast, as braces refuse a narrowing constant where char is signed.
    const std::string kind2 = {0x19, 0x05,       0x10, 0x27, char(0xF2), 0x03, 0x01,
                               0x00, char(0xFF), 0x07, 0x05, 0x00,       0x06};
    seed("datafile", "example-kind1", kind1);
    seed("datafile", "example-kind2", kind2);

    const char* const texts[] = {"4K7",  "4k7", "4700R", "100R",  "R47",  "R047", "0R5",  "K47",
                                 "10K5", "1G",  "0R",    "0047K", "1K2K", "2N2",  "470U", "1000M"};
    // Each of the 16 texts is written once per notation, 48 seeds, with names such as "2-4K7".
    for (int notation = 0; notation < 3; ++notation)
        for (const char* text : texts)
            seed("valuecodec", std::to_string(notation) + "-" + text,
                 std::string(1, char(notation)) + text);
    // Raw codes behind the notation byte: wizard codes and codes outside the layout.
    for (const int code : {470, 2100, -2470, -2410, 9999, -2999, 15001, -4001, -32768, 32767}) {
        // Low byte first, in two's complement: 470 gives D6 01 and -2470 gives 5A F6.
        const std::string bytes = {char(0), char(code & 0xFF), char((code >> 8) & 0xFF)};
        seed("valuecodec", "code" + std::to_string(code), bytes);
    }
    // Step out of the scratch folder before deleting it, as it is still the working directory. An
    // exception earlier leaves it behind.
    fs::current_path(out);
    fs::remove_all(work);
    return seeds;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    try {
        // Made absolute before MakeSeeds changes the working directory.
        const fs::path out = fs::absolute(argv[1]);
        const int seeds = MakeSeeds(out);
        std::printf("%d seeds in %s\n", seeds, out.c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", error.what());
        return 1;
    }
}
