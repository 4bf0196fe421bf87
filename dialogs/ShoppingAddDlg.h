// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The shopping list's Add dialog: a category of the eighteen, the part typed and
// checked as that category's add dialog checks it, a quantity and notes. One
// instance, made on first use; it keeps what was entered last between uses.

#include <QDialog>
#include <cstdint>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;
class TSpinField;

class TShoppingAddDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TShoppingAddDlg(QWidget* parent = nullptr);

    // Shows the dialog modally; true when it closed with OK, the fields then
    // handed back: the part as the category keeps it (see ShoppingList.h).
    bool Execute(uint8_t& category, std::string& part, int16_t& quantity, std::string& notes);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void ComboBox1Change();
    void OKBtnClick();

    bool shownBefore = false;
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    TSpinField* SpinEdit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

    uint8_t gatheredCategory = 0;
    std::string gatheredPart;
    int16_t gatheredQuantity = 0;
    std::string gatheredNotes;
};

// The one instance, made on first use as a child of `owner`'s window.
TShoppingAddDlg* ShoppingAddDialog(QWidget* owner);
