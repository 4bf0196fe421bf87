#pragma once
// The schematic document link: picking a document file and opening it with the
// program the desktop associates with its type.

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

// Runs the open-file dialog (all file names, starting in the home folder) and
// returns the chosen file's full path, or "" when the user cancels.
QString ChooseDocumentFile(QWidget* parent);
