// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A field of a window or dialog on a row of a grid: its caption in the first
// column, the field in the second.

#include <Qt>

class QGridLayout;
class QLabel;
class QLayout;
class QString;
class QWidget;

// Puts a label with `caption` ("&Amount :") in column 0 of `row`: the buddy of
// `field`, whose accessible name it gives as well (without the marks).
QLabel* AddFieldLabel(QGridLayout* grid, int row, const QString& caption, QWidget* field,
                      Qt::Alignment labelAlign = {});

// The label and `field` itself in column 1.
QLabel* AddFieldRow(QGridLayout* grid, int row, const QString& caption, QWidget* field,
                    Qt::Alignment fieldAlign = {}, Qt::Alignment labelAlign = {});
// The label of `field` and, in column 1, `holder`: a layout of the field and
// the controls beside it.
QLabel* AddFieldRow(QGridLayout* grid, int row, const QString& caption, QWidget* field,
                    QLayout* holder, Qt::Alignment labelAlign = {});
