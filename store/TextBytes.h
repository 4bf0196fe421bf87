#pragma once
// Record texts are raw bytes: what the user typed, stored without conversion
// (Vexal writes UTF-8; older files may hold Windows-1252). Limits count bytes.

#include <cstddef>
#include <string_view>

// `text` up to its first zero byte, cut to at most `limit` bytes. When the cut
// would split a UTF-8 character, the whole character goes.
std::string_view CutText(std::string_view text, size_t limit);
