// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What an import from CSV would do, shown before anything changes: how many
// records are new, how many merge into records already there (amounts added),
// and which lines of the file are refused and why. Import confirms; Cancel
// leaves everything as it is.

#include <QDialog>

struct TImportPreview;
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

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* AddLine(const QString& text, const char* name);

    QWidget* lines = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
};
