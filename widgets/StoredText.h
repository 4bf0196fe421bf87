// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Texts between the bytes a data file holds and what the screen shows.
//
// Records keep their texts as raw bytes. Vexal writes UTF-8; a text that is not
// valid UTF-8 comes from an older Windows program and is read as Windows-1252.
// Length limits count stored bytes and never cut a character in half. A text the
// user has not changed goes back to the record exactly as it was read, so that a
// Windows-1252 note keeps its bytes until someone edits it.
//
// Multi-line texts (notes, descriptions) keep their line breaks as CR LF in the
// record, as the older program wrote them; on screen a line break is "\n".

#include "store/TextBytes.h" // IsValidUtf8

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class TRecordList;

// The screen text of stored bytes: UTF-8 when valid, else Windows-1252.
QString StoredToText(std::string_view bytes);

// The number of bytes `text` takes when stored as UTF-8.
std::size_t StoredSize(const QString& text);

// The longest start of `text` whose UTF-8 form fits in `maxBytes`, never ending
// inside a character (a surrogate pair stays whole).
QString CutToBytes(const QString& text, std::size_t maxBytes);

// The bytes to store for `text`: `original` itself when `text` is what `original`
// shows, else `text` as UTF-8 cut to `maxBytes`.
std::string TextToStored(const QString& text, std::string_view original, std::size_t maxBytes);

// `text` as Windows-1252 bytes, when every character has a byte there and that
// form differs from the UTF-8 one (plain ASCII has no other form).
std::optional<std::string> Windows1252Form(const QString& text);

// The key bytes to search `list` for when the user typed the key `typed` (UTF-8):
// `typed` itself, unless only its Windows-1252 form is stored (a record from an
// older file), which is then given instead. New keys stay UTF-8.
std::string StoredKeyOf(const TRecordList& list, std::string_view typed);

// The same for multi-line texts: stored CR LF (or a lone CR) shows as "\n", and
// "\n" is stored as CR LF; `maxBytes` counts the stored form.
QString StoredToMemoText(std::string_view bytes);
std::size_t StoredMemoSize(const QString& text);
std::string MemoTextToStored(const QString& text, std::string_view original, std::size_t maxBytes);
