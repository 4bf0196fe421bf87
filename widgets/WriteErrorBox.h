// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// "Error writing." with what and why: the file that could not be written and
// the system's reason as the box's further text. For a window whose close
// cannot save, the box also offers the ways out, so that the user can always
// close the window and leave.

#include <QString>
#include <cstdint>

class EErro;
class QWidget;

// The further text of "Error writing.": "File: PATH" and "Reason: ..." (what the
// system said: a full disk, a refused permission, a read-only file system).
QString WriteErrorDetails(const EErro& error);

// The default exception box for `error`, with its further text.
void ShowWriteError(const EErro& error);

// What the user chose when a close could not save.
enum class TCloseChoice : uint8_t {
    Retry,              // save again (after freeing room, say)
    SaveCopy,           // save the records into another folder
    CloseWithoutSaving, // close and lose the changes (after a second question)
    KeepOpen,           // Cancel, Escape: the window stays open as it is
};

// "Error writing." for a close that could not save `error`'s file, with Retry
// (the default), "Save a Copy...", "Close Without Saving" and Cancel.
TCloseChoice AskWhenCloseCannotSave(QWidget* parent, const EErro& error);

// The second question before a close without a save: "Close CAPTION without
// saving?", with `whatIsLost` as its further text. Cancel is the default.
bool ConfirmCloseWithoutSaving(QWidget* parent, const QString& caption, const QString& whatIsLost);
