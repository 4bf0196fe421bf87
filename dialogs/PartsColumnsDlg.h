// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// "Columns": which line of a parts list is its header, and which of its fields
// holds the designators, the value, the quantity and the other columns of
// store/PartsList.h. One combo box per column lists the header's names and
// "(none)"; choosing another header line fills them again.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

#include "store/PartsList.h"

class QComboBox;

class TPartsColumnsDlg : public QDialog
{
    Q_OBJECT
public:
    // The file's first `lines`, the one at `header` chosen as its header with
    // `columns` preselected; `reason` (may be empty) says above the boxes why
    // the dialog came up.
    TPartsColumnsDlg(std::vector<TPartsHeadLine> lines, size_t header, const TPartsColumns& columns,
                     const QString& reason, int helpContext, QWidget* parent = nullptr);

    TPartsColumns Columns() const;
    // The header chosen, with its columns.
    TPartsMapping Mapping() const;
    QComboBox* Combo(TPartsColumn column) const { return combos[size_t(column)]; }
    QComboBox* HeaderCombo() const { return headerCombo; }

private:
    // Fills the column boxes with the names of line `header`, `columns` chosen.
    void ShowHeader(size_t header, const TPartsColumns& columns);

    std::vector<TPartsHeadLine> lines;
    QComboBox* headerCombo = nullptr;
    std::array<QComboBox*, PartsColumnCount> combos{};
};
