// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The Print Labels dialog: what to print (offered by the active window: a
// category window's current record or all its records, the Storage Locations
// window's chosen location), the sheet layout, the first label position on the
// sheet, a print preview and printing (a printer or a PDF file). One instance,
// made on first use; it keeps its layout and position between uses, the
// position moving on past the labels printed.

#include <QDialog>
#include <QPrinter>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "dialogs/LabelSheet.h"

class QComboBox;
class QLabel;
class QMdiSubWindow;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TRecordWindow;

// The help context of the dialog and of its menu command.
inline constexpr int LabelsHelpContext = 81;

// One thing the active window can print labels of.
struct TLabelChoice
{
    QString Name;    // object name of its radio button
    QString Caption; // with its "&"
    std::function<std::vector<TLabel>()> Labels;
};

// The labels of a category window: its current record, or every record.
std::vector<TLabel> RecordLabels(TRecordWindow& window, bool all);
// What `window` (the frame's active child, or nullptr) offers to print.
std::vector<TLabelChoice> LabelChoicesOf(QMdiSubWindow* window);

class TLabelDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TLabelDlg(QWidget* parent = nullptr);
    ~TLabelDlg() override;

    // Shows the dialog for `choices`; with none, says what to open first.
    void Execute(std::vector<TLabelChoice> choices);

    // The labels of the chosen source, the layout and the first position.
    std::vector<TLabel> ChosenLabels() const;
    const TLabelLayout& ChosenLayout() const;
    int FirstPosition() const;

    // Prints the chosen labels on `printer` as set up for the layout; false
    // when the printer failed (after saying so). On success the first position
    // moves on to the label after the last one printed.
    bool PrintTo(QPrinter& printer);

private:
    void BuildControls();
    void LayoutChanged();
    void PreviewClick();
    void PrintClick();

    std::vector<TLabelChoice> choices;
    std::vector<QRadioButton*> choiceButtons;
    QWidget* choiceBox = nullptr;
    QComboBox* LayoutBox = nullptr;
    QSpinBox* PositionBox = nullptr;
    QLabel* PositionNote = nullptr;
    QPushButton* PreviewBtn = nullptr;
    QPushButton* PrintBtn = nullptr;
    std::unique_ptr<QPrinter> printer;
};
