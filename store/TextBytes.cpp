// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/TextBytes.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

namespace {
// The code points of Windows-1252 bytes 0x80..0x9F.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The length of the UTF-8 sequence that `lead` begins, or 0 when it begins none.
size_t SequenceLength(unsigned char lead)
{
    // The ranges leave out bytes that can begin no sequence: 0x80..0xBF are continuation bytes,
    // 0xC0 and 0xC1 would only begin overlong forms, and 0xF5 and above would pass U+10FFFF.
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 0;
    if (lead >= 0xC2)
        return 2;
    return 0;
}
} // namespace

std::string_view CutText(std::string_view text, size_t limit)
{
    const size_t zero = text.find('\0');
    if (zero != std::string_view::npos)
        text = text.substr(0, zero);
    if (text.size() <= limit)
        return text;
    // Walk back over at most three continuation bytes to the lead byte; drop the
    // character only when it really is a UTF-8 sequence that the cut would split.
    size_t lead = limit;
    // text[limit] exists because the text is longer than limit, and it is the first byte the cut
    // drops. If it is no continuation byte, lead stays at limit and the cut falls between
    // characters.
    while (lead > 0 && limit - lead < 3 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80)
        --lead;
    if (lead < limit) {
        const size_t length = SequenceLength(static_cast<unsigned char>(text[lead]));
        // The sequence has to reach past the cut and lie wholly inside the text. For the bytes 61
        // C3 A9 and a limit of 2, lead stops at 1, the length 2 exceeds the 1 byte kept, and only
        // 61 remains.
        if (length > limit - lead && lead + length <= text.size()) {
            bool whole = true;
            for (size_t i = lead + 1; i < lead + length; ++i)
                whole = whole && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
            if (whole)
                return text.substr(0, lead);
        }
    }
    // Bytes that form no UTF-8 sequence, such as Windows-1252 text, are cut at exactly limit.
    return text.substr(0, limit);
}

bool IsValidUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    size_t i = 0;
    while (i < text.size()) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        utf8proc_int32_t codePoint = 0;
        const utf8proc_ssize_t length =
            utf8proc_iterate(bytes + i, static_cast<utf8proc_ssize_t>(text.size() - i), &codePoint);
        // A negative length is utf8proc's error code; leaving here also keeps i from moving
        // backwards or standing still.
        if (length <= 0)
            return false;
        i += static_cast<size_t>(length);
    }
    return true;
}

std::string StoredTextToUtf8(std::string_view bytes)
{
    // The choice holds for the whole text: a single malformed byte makes every byte read as
    // Windows-1252, even those that would form valid sequences.
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Outside 0x80..0x9F the byte is its own code point: 0xE9 stays U+00E9, while 0x80 becomes
        // U+20AC, which takes three bytes in UTF-8.
        const uint32_t codePoint = b >= 0x80 && b <= 0x9F ? Cp1252High[b - 0x80u] : b;
        utf8proc_uint8_t encoded[4];
        const utf8proc_ssize_t length =
            utf8proc_encode_char(static_cast<utf8proc_int32_t>(codePoint), encoded);
        text.append(reinterpret_cast<const char*>(encoded), static_cast<size_t>(length));
    }
    return text;
}

bool HasAnyWord(std::string_view text, std::span<const std::string_view> words)
{
    // The cast matters: isalnum and tolower are undefined for negative values, which a signed char
    // gives for bytes from 0x80 up.
    const auto isWordByte = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    const auto sameIgnoringCase = [](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) ==
                   std::tolower(static_cast<unsigned char>(y));
        });
    };
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && !isWordByte(text[i]))
            ++i;
        const size_t begin = i;
        while (i < text.size() && isWordByte(text[i]))
            ++i;
        const std::string_view word = text.substr(begin, i - begin);
        // Separators at the end of the text leave an empty word; i has then reached the end and
        // the loop stops.
        if (word.empty())
            continue;
        for (const std::string_view w : words)
            if (sameIgnoringCase(word, w))
                return true;
    }
    return false;
}
