// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The schematic document link and a part's datasheet link: picking a document
// file and opening it, or a web address, with the program the desktop
// associates with its type.

#include <QString>

class QWidget;

// Opens `fileName` (absolute, or relative to the working directory) with its
// associated program. An empty name does nothing; a missing, hidden or non-regular
// file shows FileNotFound at once. Otherwise the opening goes on in the background
// and returns at once: the desktop database is asked (for at most a second)
// whether a program is associated with the file's type, then xdg-open is run and
// watched. A type without a program, an opener that cannot start, and an opener
// that ends with a failure (its program missing, or refusing the file) show
// NoAssociatedProgram when that is known. No shell is involved at any point.
void OpenAssociatedDocument(const QString& fileName);

// Opens a part's datasheet link: a web address (http, https, ftp) in the
// desktop's browser, a file:// URL or any other text as a file name, by the
// rules and messages above (a browser that cannot be started: message 15).
void OpenDatasheet(const QString& link);

// Runs the open-file dialog (all file names, starting in the home folder) and
// returns the chosen file's full path, or "" when the user cancels.
QString ChooseDocumentFile(QWidget* parent);
