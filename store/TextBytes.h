// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Record texts are raw bytes: what the user typed, stored without conversion
// (Vexal writes UTF-8; older files may hold Windows-1252). Limits count bytes.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// `text` up to its first zero byte, cut to at most `limit` bytes. When the cut
// would split a UTF-8 character, the whole character goes.
std::string_view CutText(std::string_view text, size_t limit);

// True when `text` is well-formed UTF-8 (no overlong form, surrogate or code
// point beyond U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Stored bytes as UTF-8 text: valid UTF-8 as it is, anything else read as
// Windows-1252 (the five bytes that code page leaves undefined keep their value,
// as Windows decodes them).
std::string StoredTextToUtf8(std::string_view bytes);

// True when one of the words of `text` (split at everything that is not an ASCII
// letter or digit) is one of `words`, letter case ignored.
bool HasAnyWord(std::string_view text, std::span<const std::string_view> words);
