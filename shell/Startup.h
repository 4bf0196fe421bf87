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

// Locks the data folder (the working directory) for this run: DataFolderLockName
// in it, or, where this user cannot create a file there (a read-only folder),
// a lock in the user's runtime folder named after the folder (FolderLockPath).
// When another Vexal holds it, or holds a lock in the read-only folder itself,
// says so (the folder, the computer that holds it when that is another one, and
// what to do) and returns null: the caller ends without touching a file. A lock
// left behind by a process of this computer that no longer runs is taken over.
// Where no lock can be made at all, the lock returned is not held and the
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
