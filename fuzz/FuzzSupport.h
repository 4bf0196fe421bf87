#pragma once
// Shared pieces of the fuzz targets: a check that stops the run with a message,
// a private working folder, and a field-by-field dump of a record list.

#include "store/RecordList.h"
#include "store/Records.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

// Makes a private folder (in /dev/shm when it can, where fsync costs nothing) the
// working directory, since data files are opened by bare name.
inline void EnterPrivateFolder()
{
    const char* const bases[] = {"/dev/shm", std::getenv("TMPDIR"), "/tmp"};
    for (const char* base : bases) {
        if (!base)
            continue;
        std::string pattern = std::string(base) + "/vexal-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) && ::chdir(pattern.c_str()) == 0) {
            static std::string folder;
            folder = pattern;
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            });
            return;
        }
    }
    std::fprintf(stderr, "no private folder for the fuzz target\n");
    std::abort();
}

inline void EmptyWorkingFolder()
{
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path()))
        std::filesystem::remove_all(entry.path());
}

inline std::string Dump(const TRecordList& list)
{
    std::string dump;
    const TKindInfo& info = list.Info();
    for (int r = 0; r < list.Count(); ++r) {
        const TRecord& record = list.Items(r);
        for (int i = 0; i < info.FieldCount; ++i) {
            const Field field = info.FileFields[static_cast<size_t>(i)];
            dump += IsTextField(field) ? std::string(record.Text(field))
                                       : std::to_string(record.Number(field));
            dump += '\x01';
        }
        dump += '\x02';
    }
    return dump;
}
