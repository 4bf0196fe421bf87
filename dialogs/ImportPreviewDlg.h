// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What an import from CSV would do, shown before anything changes: how many
// records are new, how many merge into records already there (amounts added),
// every field a merge would replace (what the record holds beside what the
// file gives), and which lines of the file are refused and why. A blank cell
// keeps what the record holds; a check box per column, off by default, lets
// blank cells of that column empty the record's field instead. Import
// confirms; Cancel leaves everything as it is.

#include <QDialog>
#include <QList>

#include "store/RecordCsv.h"

struct TImportPreview;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

class TImportPreviewDlg : public QDialog
{
    Q_OBJECT
public:
    // `intoWindow`: the category's window is open and its list takes the records
    // (else its data file does).
    TImportPreviewDlg(const TImportPreview& preview, bool intoWindow, QWidget* parent = nullptr);

    // The columns whose blank cells the user chose to have empty the record's field
    // or the part's fact.
    TImportColumns ClearedColumns() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* AddLine(const QString& text, const char* name);
    void ShowReplacements();

    const TImportPreview& preview;
    QWidget* lines = nullptr;
    QLabel* replaceLine = nullptr;
    QList<std::pair<TImportColumns, QCheckBox*>> clearBoxes; // each box's one column
    QTableWidget* StringGrid2 = nullptr;                     // the fields a merge replaces
    QTableWidget* StringGrid1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
};
