// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The part facts of the data folder the program works in (Parts.csv in the
// working directory), one object for every window that shows or changes them:
// the category windows' facts row, the Storage Locations window, labels and the
// shopping list's Add Below Minimum.

class TPartFacts;

// Made at first use, read when first asked; made again when the working
// directory has changed since (each UI test works in a folder of its own).
TPartFacts& PartFacts();

class QWidget;

// Reads the facts when they have not been read, and tells the user once per
// reading when the file could not be read in full: the lines skipped (line,
// column, reason), or why the file as a whole was not read. The rows that could
// be read are used; the first save afterwards keeps the file as Parts.csv.bak.
// Returns PartFacts().
TPartFacts& ReportPartFactsLoad(QWidget* parent);
