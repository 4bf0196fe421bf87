// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The command line: `vexal --help`, `vexal --version` and
//
//   vexal check-parts FILE [--boards N] [--csv] [--data DIR]
//
// which checks a parts list against the stock as the "Parts List" window does
// and prints the table (aligned text, or CSV) and its summary. It runs under a
// QCoreApplication, with no display, reads the data files, Parts.csv and the
// choices made in the window read only, and writes nothing. The data folder is
// DIR, else $VEXAL_DATA, else ~/Vexal: the folder the desktop's launcher uses.
//
// Exit status: 0 every counted line is enough; 2 a line is short, not in stock,
// to choose or not understood; 1 an error, with its message on standard error.

// True when the arguments ask for the command line rather than the windows
// (checked before any application object exists).
bool IsCommandLine(int argc, char** argv);

// Runs the command line; returns the exit status.
int RunCommandLine(int& argc, char** argv);
