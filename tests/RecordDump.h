// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A list's records as one comparable text, for the data-safety tests and the
// fuzz targets alike: two lists hold the same records exactly when their dumps
// are equal, and a failing comparison shows which field of which record differs.
// Plain C++, no test framework.

#include "store/RecordList.h"
#include "store/Records.h"

#include <string>
#include <string_view>

// "41 42 00" for the bytes 'A', 'B', 0.
inline std::string ToHex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Every file field of every record, in list order, one line per record; texts
// in hex, so that no byte of theirs can look like a separator.
inline std::string Dump(const TRecordList& list)
{
    std::string dump;
    const TKindInfo& info = list.Info();
    for (int r = 0; r < list.Count(); ++r) {
        const TRecord& record = list.Items(r);
        for (int i = 0; i < info.FieldCount; ++i) {
            const Field field = info.FileFields[static_cast<size_t>(i)];
            if (IsTextField(field))
                dump += ToHex(record.Text(field));
            else
                dump += std::to_string(record.Number(field));
            dump += '|';
        }
        dump += '\n';
    }
    return dump;
}
