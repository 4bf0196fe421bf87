// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Labels for parts and storage locations: the sheet layouts, where each label
// of a print run lies on which sheet, and the drawing of a label (the key in
// large type, a line that says what the part is, its location, a QR code).
// Geometry is in millimetres from the paper's top-left corner.

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <array>
#include <string>
#include <vector>

class QPainter;
class QPrinter;

struct TLabel
{
    QString Key;      // in large type: the part's key, or the location
    QString Line;     // what it is: category and value or type details
    QString Location; // where it is kept ("" for none)
    std::string Code; // what the QR code holds (LabelCode.h)
};

struct TLabelLayout
{
    const char* Name; // as the layout list shows it
    QSizeF Paper;     // one sheet, or one label of a roll
    int Columns;
    int Rows;
    QSizeF Label;
    QPointF First; // top-left corner of the first label
    QSizeF Pitch;  // from one label's corner to the next one's, across and down
};

enum class TLabelLayoutId : uint8_t { A4_3x8, A4_2x7, Roll62x29 };

const std::array<TLabelLayout, 3>& LabelLayouts();
const TLabelLayout& LabelLayout(TLabelLayoutId id);

inline int LabelsPerSheet(const TLabelLayout& layout)
{
    return layout.Columns * layout.Rows;
}

struct TLabelPlace
{
    int Sheet = 0; // 0 for the first
    QRectF Rect;   // millimetres on that sheet
};

// Where label `index` (0 for the first printed) of a run lies when the first
// sheet starts at position `firstPosition` (1 for its top-left label, counted
// along the rows; clamped to the sheet). Later sheets start at position 1.
TLabelPlace PlaceOfLabel(const TLabelLayout& layout, int firstPosition, int index);
// The sheets a run of `count` labels takes.
int SheetCount(const TLabelLayout& layout, int firstPosition, int count);

// Draws one label into `rect` (device units): the QR code as a square at the
// left, the texts beside it, each shortened to fit.
void PaintLabel(QPainter& painter, const QRectF& rect, const TLabel& label);

// Gives `printer` the layout's paper, without margins (before its print
// dialog, so that the dialog shows that paper).
void SetUpLabelPrinter(QPrinter& printer, const TLabelLayout& layout);
// Prints the labels on a printer set up for `layout`, a new page per sheet.
// False when the printer could not be used.
bool PaintLabels(QPrinter& printer, const TLabelLayout& layout, int firstPosition,
                 const std::vector<TLabel>& labels);
// Both of the above.
bool PrintLabels(QPrinter& printer, const TLabelLayout& layout, int firstPosition,
                 const std::vector<TLabel>& labels);
