// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The candidates a user picked in a parts list's check, remembered per parts
// list file: in PartsChoices.ini in the user's configuration folder
// (~/.config/vexal/PartsChoices.ini), one section per file (named by a hash of
// its absolute path), one key per line (by its designators, value and part
// number), the record's category and key as the value. The window writes it;
// the command line only reads it. The columns the user mapped in the window
// are kept there too, with the header they were mapped for.

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "store/PartsList.h"

class TPartsCheck;

// The file the choices are kept in.
QString PartsChoicesPath();
// Picks, in `check`, every choice remembered for the parts list `file`.
void ApplyPartsChoices(const QString& file, TPartsCheck& check);
// Remembers the choice of line `line` of `check` (its chosen candidate).
void SavePartsChoice(const QString& file, const TPartsCheck& check, size_t line);

// The columns the user mapped for `file`, with the header they were mapped for.
std::optional<TPartsMapping> RememberedPartsColumns(const QString& file);
// Remembers `mapping` as the columns of `file`.
void SavePartsColumns(const QString& file, const TPartsMapping& mapping);
// Reads the parts list `file` with the columns remembered for it, or by the
// names in its header when none are remembered or the file no longer has the
// header they were mapped for. Throws EPartsList.
TPartsList ReadPartsListAsMapped(const QString& file);
