// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The add-item dialogs of record kinds 1..6: one shared implementation with a
// table of per-kind fields, one named class per kind. Each has a single instance,
// created hidden at start-up; it keeps what was entered last between uses.

#include <QString>
#include <cstdint>
#include <string>

#include "widgets/LazyDialog.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TRecordList;
class TSpinField;
class TWattageBoxes;
struct TAddKind;

class TAddItemDlg : public TLazyDialog
{
    Q_OBJECT
public:
    uint8_t Kind() const { return kind; }

protected:
    TAddItemDlg(uint8_t kind, QWidget* parent);

    // Shows the dialog modally; true when it closed with OK, the entered fields
    // then being in the gathered values below.
    bool Run();
    // Empties the gathered values (the out fields of a cancelled Execute).
    void ClearGathered();

    void showEvent(QShowEvent* event) override;
    void BuildContents() override;

    // What OKBtnClick gathered.
    std::string GatheredType;
    std::string GatheredNotes;
    int16_t GatheredValue = 0;
    int16_t GatheredAmount = 0;
    int16_t GatheredVoltage = 0;
    uint8_t GatheredWattage = 0;
    // Kind 5: the notation of the calling window.
    int notation = 0;

private:
    const TAddKind& Layout() const;
    void BuildControls();
    void OKBtnClick();
    void SpeedButton1Click();

    uint8_t kind;
    bool shownBefore = false;
    QLineEdit* Edit1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    TSpinField* SpinEdit1 = nullptr;
    TSpinField* SpinEdit2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    TWattageBoxes* Wattage = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
};

class TTipo1AddDlg : public TAddItemDlg
{
    Q_OBJECT
public:
    explicit TTipo1AddDlg(QWidget* parent = nullptr);
    bool Execute(std::string& type, int16_t& amount, std::string& notes);
};

class TTipo2AddDlg : public TAddItemDlg
{
    Q_OBJECT
public:
    explicit TTipo2AddDlg(QWidget* parent = nullptr);
    bool Execute(int16_t& value, int16_t& amount, uint8_t& wattage);
};

class TTipo3AddDlg : public TAddItemDlg
{
    Q_OBJECT
public:
    explicit TTipo3AddDlg(QWidget* parent = nullptr);
    bool Execute(std::string& type, int16_t& amount, uint8_t& wattage);
};

class TTipo4AddDlg : public TAddItemDlg
{
    Q_OBJECT
public:
    explicit TTipo4AddDlg(QWidget* parent = nullptr);
    bool Execute(int16_t& value, int16_t& amount, int16_t& voltage);
};

class TTipo5AddDlg : public TAddItemDlg
{
    Q_OBJECT
public:
    explicit TTipo5AddDlg(QWidget* parent = nullptr);
    // `notation`: the value notation of the calling window (category - 11).
    bool Execute(int16_t& value, int16_t& amount, std::string& notes, int notation);
};

class TTipo6AddDlg : public TAddItemDlg
{
    Q_OBJECT
public:
    explicit TTipo6AddDlg(QWidget* parent = nullptr);
    bool Execute(std::string& type, int16_t& amount, int16_t& voltage, uint8_t& wattage);
};

// The single instances, created by the start-up in the order the shell gives.
extern TTipo1AddDlg* Tipo1AddDlg;
extern TTipo2AddDlg* Tipo2AddDlg;
extern TTipo3AddDlg* Tipo3AddDlg;
extern TTipo4AddDlg* Tipo4AddDlg;
extern TTipo5AddDlg* Tipo5AddDlg;
extern TTipo6AddDlg* Tipo6AddDlg;

// Runs the add dialog of `list`'s kind (1..6) on its edit buffer; `notation` is
// the calling window's (used by kind 5). When the entry would merge into a record
// and overwrite what it holds, asks first (ConfirmAdd). False when the user
// cancelled either, or when the kind has no dialog.
bool ExecuteAddDialog(TRecordList& list, int notation);

// What the add dialog of `kind` calls the wattage flags ("Wattage"; the zener
// dialog's "Power"), without its marks.
QString WattageGroupName(uint8_t kind);
