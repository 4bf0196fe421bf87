// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/PlainTextPrinter.h"

#include <QFontMetrics>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

namespace {
// Draws plain text on a painter page by page and wraps a print job around that. Write splits text
// at control characters and passes the pieces to WriteRun, which breaks them to the page width.
// The drawing methods share the pen position, the height of the current line and a pending page
// break, which is carried out when text is next drawn. Once a page cannot be ejected, ok stays
// false and drawing stops. PrintPlainText opens the painter before it makes the channel and closes
// it before it judges the result.
constexpr double ScreenDpi = 96.0;
constexpr int TabStopChars = 8;

// Positions where `text` may be cut without splitting a character.
std::vector<int> CutPositions(const QString& text)
{
    std::vector<int> cuts;
    // Grapheme boundaries keep a surrogate pair or a letter with its combining accent in one
    // piece. The finder returns -1 after the end, which stops the loop; the last cut is the full
    // length.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        cuts.push_back(static_cast<int>(at));
    return cuts;
}
} // namespace

TPlainTextPrinter::TPlainTextPrinter(QPainter& painter, int pageWidth, int pageHeight,
                                     std::function<bool()> newPage)
    : painter(painter), pageWidth(pageWidth), pageHeight(pageHeight), ejectPage(std::move(newPage))
{
}

// The page size is copied here, so the printer's layout must be set beforehand. The printer is
// held by reference and must outlive the channel.
TPlainTextPrinter::TPlainTextPrinter(QPainter& painter, QPrinter& printer)
    : TPlainTextPrinter(painter, printer.width(), printer.height(),
                        [&printer] { return printer.newPage(); })
{
}

void TPlainTextPrinter::SetFont(const QFont& font)
{
    QFont scaled = font;
    // A 13-pixel font becomes 13 * 72 / 96 = 9.75 points. A font sized in points reports a pixel
    // size of -1 and passes through unchanged.
    if (font.pixelSize() > 0)
        scaled.setPointSizeF(font.pixelSize() * 72.0 / ScreenDpi);
    painter.setFont(scaled);
}

int TPlainTextPrinter::FontHeight() const
{
    return painter.fontMetrics().height();
}

void TPlainTextPrinter::Write(const QString& text)
{
    qsizetype runStart = 0;
    // Draws what has gathered since runStart, then moves runStart past the control character at
    // `end`.
    auto flush = [&](qsizetype end) {
        if (end > runStart)
            WriteRun(text.mid(runStart, end - runStart));
        runStart = end + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text[i].unicode()) {
        case '\r':
            flush(i);
            // CR LF must end one line, not two. In "a\r\nb" the CR is at 1; i moves on to 2 and
            // runStart to 3, so the loop never sees the LF.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                runStart = ++i + 1;
            EndLine();
            break;
        case '\n':
            flush(i);
            EndLine();
            break;
        case '\t':
            flush(i);
            Tab();
            break;
        case '\f':
            flush(i);
            NewPage();
            break;
        default:
            break;
        }
    }
    // The last piece does not end the line, so the next Write carries on beside it.
    flush(text.size());
}

void TPlainTextPrinter::WriteLine(const QString& text)
{
    Write(text);
    EndLine();
}

void TPlainTextPrinter::WriteRun(const QString& run)
{
    const QFontMetrics metrics = painter.fontMetrics();
    QString rest = run;
    // Each pass draws one line's worth of `rest`.
    while (!rest.isEmpty() && ok) {
        const int room = pageWidth - x;
        int cut = int(rest.size());
        if (metrics.horizontalAdvance(rest) > room) {
            // The longest start of `rest` that fits; widths grow with length.
            const std::vector<int> cuts = CutPositions(rest);
            const auto fits = std::partition_point(cuts.begin(), cuts.end(), [&](int at) {
                return metrics.horizontalAdvance(rest.left(at)) <= room;
            });
            if (fits == cuts.begin()) {
                // Nothing fits beside the text already on the line, so try again on a fresh one.
                // At x = 0 a new line would give no more room and the loop would not end, hence
                // the forced cut below.
                if (x > 0) {
                    EndLine();
                    continue;
                }
                cut = cuts.front(); // not even one character fits a whole line: print it anyway
            } else {
                cut = *std::prev(fits);
            }
        }
        // A page break noted earlier is carried out now that there is something to draw. Failure
        // returns before drawing, so no text lands on the old page.
        if (pageBreakPending) {
            pageBreakPending = false;
            if (!ejectPage()) {
                ok = false;
                return;
            }
            ++pageCount;
        }
        const QString part = rest.left(cut);
        // y is the top of the line while drawText expects the baseline, so the ascent is added.
        painter.drawText(x, y + metrics.ascent(), part);
        x += metrics.horizontalAdvance(part);
        tallest = std::max(tallest, metrics.height());
        rest.remove(0, cut);
        if (!rest.isEmpty())
            EndLine();
    }
}

void TPlainTextPrinter::EndLine()
{
    const bool hasText = tallest > 0;
    const int height = hasText ? tallest + 2 : FontHeight();
    y += height;
    x = 0;
    tallest = 0;
    // After text the page must still have room for two lines of that height: with a height of 20
    // on a page of 1000, a new page starts once y passes 960. A blank line may run down to the
    // page's edge.
    if (y > (hasText ? pageHeight - 2 * height : pageHeight))
        NewPage();
}

void TPlainTextPrinter::Tab()
{
    // The minimum of 1 keeps the division below from dividing by zero.
    const int stop = TabStopChars * std::max(1, painter.fontMetrics().averageCharWidth());
    // A tab always moves forward: with stops every 80 units, x = 79 goes to 80 and x = 80 goes to
    // 160.
    const int next = (x / stop + 1) * stop;
    if (next > pageWidth)
        EndLine();
    else
        x = next;
}

void TPlainTextPrinter::NewPage()
{
    // A page break takes effect when something is drawn after it, so a listing
    // that ends right at the bottom of a page leaves no blank sheet behind.
    if (pageBreakPending && ok) {
        // A second break with nothing drawn since the first ejects the page now, so two form feeds
        // in a row do leave a blank page.
        if (!ejectPage())
            ok = false;
        else
            ++pageCount;
    }
    pageBreakPending = true;
    x = 0;
    y = 0;
    tallest = 0;
}

bool ChoosePrinter(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    return dialog.exec() == QDialog::Accepted;
}

bool PrintPlainText(QPrinter& printer, const QString& jobTitle, const QFont& font,
                    const std::function<void(TPlainTextPrinter&)>& write, QWidget* parent,
                    const QString& what)
{
    // The title has to be set before the painter begins, since that starts the job.
    printer.setDocName(jobTitle);
    QPainter painter;
    bool printed = painter.begin(&printer);
    if (printed) {
        TPlainTextPrinter channel(painter, printer);
        channel.SetFont(font);
        write(channel);
        printed = channel.Ok();
        // end() stands first so that it runs even when the channel has failed; the other way round
        // it would be skipped.
        printed = painter.end() && printed;
    }
    if (!printed || printer.printerState() == QPrinter::Error) {
        // When printing to a file, the message names the file instead of the printer.
        QMessageBox::warning(parent, QStringLiteral("Print"),
                             QStringLiteral("%1 could not be printed on %2.")
                                 .arg(what, printer.outputFileName().isEmpty()
                                                ? printer.printerName()
                                                : printer.outputFileName()));
        return false;
    }
    return true;
}
