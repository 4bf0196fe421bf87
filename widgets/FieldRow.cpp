// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/FieldRow.h"

#include <QGridLayout>
#include <QLabel>

#include "widgets/Accessible.h"

// Places a caption and its field on one row of a grid, and ties them together for the keyboard and
// for screen readers. Both AddFieldRow forms leave the label to AddFieldLabel and differ in what
// they put in column 1. The grid should already be installed on a widget, which becomes the
// label's parent.
QLabel* AddFieldLabel(QGridLayout* grid, int row, const QString& caption, QWidget* field,
                      Qt::Alignment labelAlign)
{
    auto* label = new QLabel(caption, grid->parentWidget());
    label->setBuddy(field);
    field->setAccessibleName(AccessibleCaption(caption));
    // The label is always at the left, so labelAlign serves to set the vertical position.
    grid->addWidget(label, row, 0, labelAlign | Qt::AlignLeft);
    return label;
}

QLabel* AddFieldRow(QGridLayout* grid, int row, const QString& caption, QWidget* field,
                    Qt::Alignment fieldAlign, Qt::Alignment labelAlign)
{
    QLabel* label = AddFieldLabel(grid, row, caption, field, labelAlign);
    // With the default, empty alignment the field fills its cell.
    grid->addWidget(field, row, 1, fieldAlign);
    return label;
}

QLabel* AddFieldRow(QGridLayout* grid, int row, const QString& caption, QWidget* field,
                    QLayout* holder, Qt::Alignment labelAlign)
{
    QLabel* label = AddFieldLabel(grid, row, caption, field, labelAlign);
    // The field itself isn't added here: the caller puts it in the holder.
    grid->addLayout(holder, row, 1);
    return label;
}
