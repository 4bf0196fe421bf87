// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Pieces the export and import dialogs share: the category chooser, the rows
// of fields and buttons they are built of, the file names an export of every
// category writes, and how store texts are shown.

#include <QString>
#include <cstdint>
#include <exception>
#include <string>

class QComboBox;
class QDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;
struct TDialogButtons;

// The help contexts of the two dialogs (their topic is the one on CSV files).
inline constexpr int ExportHelpContext = 71;
inline constexpr int ImportHelpContext = 72;

// A drop-down list of the eighteen categories by name, in the menus' order,
// each item holding its category index as its data.
QComboBox* NewCategoryComboBox(QWidget* parent);

// The category field on `row` of `grid`: its label (object name `labelName`)
// and such a list ("ComboBox1"), which spans the two columns after the label.
struct TCategoryRow
{
    QLabel* Label = nullptr;
    QComboBox* Box = nullptr;
};
TCategoryRow AddCategoryRow(QGridLayout* grid, int row, const QString& labelName);

// The file field on `row` of `grid`: its label ("&File:", object name
// `labelName`), the field ("Edit1") and a "&Browse..." button ("BrowseBtn")
// that the caller connects.
struct TCsvFileRow
{
    QLabel* Label = nullptr;
    QLineEdit* Edit = nullptr;
    QPushButton* BrowseBtn = nullptr;
};
TCsvFileRow AddCsvFileRow(QGridLayout* grid, int row, const QString& labelName);

// The row of buttons below `outer`, OK captioned `okCaption`; Help and F1
// show help context `context`. OK is left to the caller to connect.
TDialogButtons AddCsvButtons(QDialog* dialog, QVBoxLayout* outer, const QString& okCaption,
                             int context);

// The name of the file an export of `category` writes into a folder: its
// caption with what a file system or a shell might trip over left out, and
// ".csv": "Digital IC's" gives "Digital ICs.csv". The eighteen names differ.
QString CategoryCsvFileName(uint8_t category);
// The category whose CategoryCsvFileName is the name of `path` (letter case
// ignored), or -1.
int CategoryOfCsvFileName(const QString& path);

// A path as typed made absolute (relative to the working directory, "~" the
// home folder), and the bytes the file system knows it by.
QString AbsoluteTypedPath(const QString& typed);
std::string LocalPath(const QString& path);

// A text of the store (a reason, a path) as one line for the screen: control
// characters shown as blanks, bytes that are not UTF-8 as replacement
// characters, and at most `limit` characters (an ellipsis marks the cut).
QString DisplayText(const std::string& bytes, int limit = 300);

// The text of an exception the store or a window threw, for a message.
QString ErrorText(const std::exception_ptr& error);

// F1 anywhere in `dialog` (and its Help button, when it calls this too) shows
// help context `context`.
void AddHelpKey(QDialog* dialog, int context);
