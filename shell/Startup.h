// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Start-up and shutdown of the program, in their fixed order.

#include <memory>

class QLockFile;
class QWidget;

// Runs Vexal: splash (which reads the settings), the frame, the nine dialogs,
// the message loop; then destroys the dialogs and the frame (which writes the
// settings). Returns the exit code.
int RunVexal(int& argc, char** argv);

// The name of the lock that keeps a second Vexal out of a data folder.
inline constexpr const char* DataFolderLockName = ".Vexal.lock";

// Locks the data folder (the working directory) for this run. When another Vexal
// holds it, says so and returns null: the caller ends without touching a file. A
// lock left behind by a process that no longer runs is taken over. Where no lock
// can be made at all (a read-only folder), the lock returned is not held and the
// program runs without one.
std::unique_ptr<QLockFile> LockDataFolder();

// Creates the nine single-instance dialogs hidden, in their fixed order, as
// children of `frame`, and sets their global pointers. Destroying it destroys
// them in the reverse order and clears the pointers.
class TStartupDialogs
{
public:
    explicit TStartupDialogs(QWidget* frame);
    ~TStartupDialogs();
    TStartupDialogs(const TStartupDialogs&) = delete;
    TStartupDialogs& operator=(const TStartupDialogs&) = delete;
};
