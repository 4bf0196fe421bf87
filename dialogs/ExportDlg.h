// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// File > Export to CSV: the records of one category, or of all eighteen (one
// file each, into a folder), written as CSV files through the store. A category
// whose window is open is written as that window holds it, edits included; the
// others from their data files, which are only read. An existing file is
// replaced only after a question, and each file is replaced in one step.

#include <QDialog>
#include <QString>
#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TCategoryLists;

class TExportDlg : public QDialog
{
    Q_OBJECT
public:
    TExportDlg(TCategoryLists& lists, QWidget* parent = nullptr);

    // Shows the dialog modally with the active category window's category
    // chosen (else the one chosen last) and exports when the user presses
    // Export. True when at least one file was written.
    bool Execute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void ScopeChanged();
    void CategoryChanged();
    void BrowseBtnClick();
    void OKBtnClick();
    bool ExportOne(uint8_t category, const QString& path);
    bool ExportAll(const QString& folder);
    // Writes `category` to `path`; throws what the store or the window throws.
    void WriteCategory(uint8_t category, const QString& path);
    bool AllCategories() const;
    QString TypedPath() const;

    TCategoryLists& lists;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BrowseBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
    // What the file field holds in each of the two modes, kept while the other shows.
    QString filePath;
    QString folderPath;
    bool exported = false;
};
