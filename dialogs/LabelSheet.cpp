// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/LabelSheet.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "dialogs/QrCode.h"

namespace {
// Places labels on sheets and paints them on a printer. PrintLabels sets the paper, then
// PaintLabels walks the labels in order, takes each one's sheet and rectangle from PlaceOfLabel,
// starts new pages as needed and has PaintLabel draw the label. Places are in millimetres until
// PaintLabels scales them; PaintLabel works in device units.
constexpr double MillimetresPerInch = 25.4;

// The margin inside a label that nothing is drawn in: label sheets are cut with
// a tolerance, and a printer seldom places a page to the tenth of a millimetre.
constexpr double InnerMarginMm = 2.0;

QFont LabelFont(double pixels, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    // Fractions of a pixel are cut off, and the size stays at 1 or more because QFont rejects
    // zero.
    font.setPixelSize(std::max(1, int(pixels)));
    font.setBold(bold);
    return font;
}

// Draws `text` on one line at `top`, shortened with an ellipsis to `width`;
// returns where the next line starts.
double DrawLine(QPainter& painter, const QFont& font, const QString& text, double left, double top,
                double width)
{
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    // drawText takes the baseline, not the top of the line, so the ascent is added.
    painter.drawText(QPointF(left, top + metrics.ascent()), shown);
    return top + metrics.height();
}
} // namespace

const std::array<TLabelLayout, 3>& LabelLayouts()
{
    // The order must follow TLabelLayoutId, whose value LabelLayout uses as the index. Pitch
    // exceeds Label where the sheet has gaps: 101.6 - 99.1 leaves 2.5 mm between the columns of
    // the 2 x 7 sheet.
    static const std::array<TLabelLayout, 3> layouts = {{
        {"A4, 3 x 8 labels of 70 x 37 mm", QSizeF(210, 297), 3, 8, QSizeF(70, 37), QPointF(0, 0.5),
         QSizeF(70, 37)},
        {"A4, 2 x 7 labels of 99.1 x 38.1 mm", QSizeF(210, 297), 2, 7, QSizeF(99.1, 38.1),
         QPointF(4.65, 15.15), QSizeF(101.6, 38.1)},
        {"Label roll, 62 x 29 mm", QSizeF(62, 29), 1, 1, QSizeF(62, 29), QPointF(0, 0),
         QSizeF(62, 29)},
    }};
    return layouts;
}

const TLabelLayout& LabelLayout(TLabelLayoutId id)
{
    return LabelLayouts()[size_t(id)];
}

TLabelPlace PlaceOfLabel(const TLabelLayout& layout, int firstPosition, int index)
{
    const int perSheet = LabelsPerSheet(layout);
    // Counts from 0 through the whole run. With 24 labels per sheet, firstPosition 23 and index 3
    // give 22 + 3 = 25: sheet 1, place 25 % 24 = 1, so column 1, row 0.
    const int position = std::clamp(firstPosition, 1, perSheet) - 1 + index;
    const int onSheet = position % perSheet;
    const int column = onSheet % layout.Columns;
    const int row = onSheet / layout.Columns;
    const QPointF corner(layout.First.x() + column * layout.Pitch.width(),
                         layout.First.y() + row * layout.Pitch.height());
    return {position / perSheet, QRectF(corner, layout.Label)};
}

int SheetCount(const TLabelLayout& layout, int firstPosition, int count)
{
    // The last label's sheet decides, so places skipped at the start count too: 3 labels from
    // position 23 of 24 take 2 sheets.
    return count <= 0 ? 0 : PlaceOfLabel(layout, firstPosition, count - 1).Sheet + 1;
}

void PaintLabel(QPainter& painter, const QRectF& rect, const TLabel& label)
{
    const double perMm = painter.device()->logicalDpiY() / MillimetresPerInch;
    const QRectF inner = rect.adjusted(InnerMarginMm * perMm, InnerMarginMm * perMm,
                                       -InnerMarginMm * perMm, -InnerMarginMm * perMm);
    if (inner.width() <= 0 || inner.height() <= 0)
        return;
    painter.save();
    painter.setPen(Qt::black);
    // The code as large as the label's height allows: a bigger module reads
    // from further away and off a cheaper printer.
    const double side = std::min(inner.height(), inner.width() / 2);
    if (const std::optional<TQrCode> code = TQrCode::Encode(label.Code))
        code->Paint(painter,
                    QRectF(inner.left(), inner.top() + (inner.height() - side) / 2, side, side));
    // The texts start here even when Encode gave no code. On the 62 x 29 mm roll the code's side
    // is min(25, 29) = 25, so the texts start at 28.5 mm and have 31.5 mm.
    const double left = inner.left() + side + 1.5 * perMm;
    const double width = inner.right() - left;
    double top = inner.top() + 1.0 * perMm;
    // A long key in smaller type before it is shortened: the key is what the
    // label is read for.
    QFont keyFont = LabelFont(6.5 * perMm, true);
    // Each step takes off a tenth, rounded down, so the last may end just below 3.5 mm: at 300 dpi
    // 76, 68, 61, 54, 48, 43, 38 pixels, with the limit near 41. DrawLine elides a key that is
    // still too wide.
    while (keyFont.pixelSize() > 3.5 * perMm &&
           QFontMetricsF(keyFont, painter.device()).horizontalAdvance(label.Key) > width)
        keyFont.setPixelSize(keyFont.pixelSize() * 9 / 10);
    top = DrawLine(painter, keyFont, label.Key, left, top, width);
    top += 0.5 * perMm;
    top = DrawLine(painter, LabelFont(3.0 * perMm, false), label.Line, left, top, width);
    if (!label.Location.isEmpty())
        DrawLine(painter, LabelFont(3.0 * perMm, true), label.Location, left, top, width);
    painter.restore();
}

void SetUpLabelPrinter(QPrinter& printer, const TLabelLayout& layout)
{
    printer.setFullPage(true);
    // ExactMatch keeps the layout's own measures instead of a standard paper of nearly the same
    // size. Margins are zero because places count from the paper's corner.
    printer.setPageLayout(QPageLayout(
        QPageSize(layout.Paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

bool PrintLabels(QPrinter& printer, const TLabelLayout& layout, int firstPosition,
                 const std::vector<TLabel>& labels)
{
    SetUpLabelPrinter(printer, layout);
    return PaintLabels(printer, layout, firstPosition, labels);
}

bool PaintLabels(QPrinter& printer, const TLabelLayout& layout, int firstPosition,
                 const std::vector<TLabel>& labels)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double perMm = printer.resolution() / MillimetresPerInch;
    int sheet = 0;
    for (size_t i = 0; i < labels.size(); ++i) {
        const TLabelPlace place = PlaceOfLabel(layout, firstPosition, int(i));
        // begin() has already opened the first page, so a new one is asked for only when the sheet
        // number rises.
        for (; sheet < place.Sheet; ++sheet)
            if (!printer.newPage())
                return false;
        const QRectF rect(place.Rect.left() * perMm, place.Rect.top() * perMm,
                          place.Rect.width() * perMm, place.Rect.height() * perMm);
        PaintLabel(painter, rect, labels[i]);
    }
    return painter.end();
}
