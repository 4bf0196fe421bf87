// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// "Columns": which header field of a parts list holds the designators, the
// value, the quantity and the other columns of store/PartsList.h. One combo
// box per column lists the file's header names and "(none)".

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>

#include "store/PartsList.h"

class QComboBox;

class TPartsColumnsDlg : public QDialog
{
    Q_OBJECT
public:
    // `header` as the file names its columns, `columns` preselected; `reason`
    // (may be empty) says above the boxes why the dialog came up.
    TPartsColumnsDlg(const QStringList& header, const TPartsColumns& columns, const QString& reason,
                     int helpContext, QWidget* parent = nullptr);

    TPartsColumns Columns() const;
    QComboBox* Combo(TPartsColumn column) const { return combos[size_t(column)]; }

private:
    std::array<QComboBox*, PartsColumnCount> combos{};
};
