#pragma once
// The schematic document link: picking a document file and opening it with the
// program the desktop associates with its type.

#include <QString>

class QWidget;

// Opens `fileName` (absolute, or relative to the working directory) with its
// associated program. An empty name does nothing; a missing, hidden or non-regular
// file shows message 14; a type without a program, or a failure to start the
// opener, shows message 15. No shell is involved at any point.
void OpenAssociatedDocument(const QString& fileName);

// Runs the open-file dialog (all file names, starting in the home folder) and
// returns the chosen file's full path, or "" when the user cancels.
QString ChooseDocumentFile(QWidget* parent);
