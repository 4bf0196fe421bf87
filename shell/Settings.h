// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Vexal.ini: the frame's position between runs, section "OPTIONS", keys "LEFT"
// and "TOP". The file lives in the user's configuration folder and may hold
// other sections and keys, which a write keeps.

#include <QString>
#include <cstdint>
#include <optional>

// The position read at start and written at exit, in screen pixels.
extern int16_t SavedLeft;
extern int16_t SavedTop;

inline constexpr int16_t DefaultPosition = 20;

// The full path of Vexal.ini ($XDG_CONFIG_HOME/Vexal.ini, normally ~/.config/Vexal.ini).
QString SettingsFilePath();

// A profile integer as the settings file gives it: optional sign, decimal, or
// hexadecimal after "0x"/"0X"; nullopt for anything that is not a 32-bit integer.
std::optional<int32_t> ParseProfileInteger(const QString& text);

// Reads SavedLeft and SavedTop; a missing file, section or key, or a value that is
// not an integer, gives DefaultPosition. Values are read as 32 bits and kept in 16.
void ReadSettings();

// Writes SavedLeft and SavedTop. Returns false when the file could not be written.
bool WriteSettings();
