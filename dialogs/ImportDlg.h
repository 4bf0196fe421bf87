// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// File > Import from CSV: a CSV file read into one category. Every row is
// checked first (TImportPreviewDlg shows the outcome); only Import there
// changes anything. The records go through the add command of the category's
// list: the open window's list when the category has a window open (the window
// then shows them), else the data file, loaded, changed and saved.

#include <QDialog>
#include <cstdint>

class QComboBox;
class QLineEdit;
class QPushButton;
struct TImportColumns;
class TCategoryLists;
struct TImportPreview;

class TImportDlg : public QDialog
{
    Q_OBJECT
public:
    TImportDlg(TCategoryLists& lists, QWidget* parent = nullptr);

    // Shows the dialog modally with the active category window's category
    // chosen (else the one chosen last). True when records were imported.
    bool Execute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void BrowseBtnClick();
    // Chooses the category that the name of the file at `path` names, if any.
    void ChooseFileCategory(const QString& path);
    void OKBtnClick();
    bool Apply(const TImportPreview& preview, const TImportColumns& clear);

    TCategoryLists& lists;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BrowseBtn = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
    bool imported = false;
};
