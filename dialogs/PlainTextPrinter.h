// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A plain-text channel over a QPainter: text written line by line from the
// top-left corner of the page, wrapped at the last character that fits, with its
// own page breaks. All positions are in device units; it adds no margin.

#include <QFont>
#include <QString>
#include <functional>

class QPainter;
class QPrinter;
class QWidget;

class TPlainTextPrinter
{
public:
    // Draws on `painter` (already begun) within a page of `pageWidth` by
    // `pageHeight` device units; `newPage` ejects the current page and returns
    // false when the device could not start another.
    TPlainTextPrinter(QPainter& painter, int pageWidth, int pageHeight,
                      std::function<bool()> newPage);
    // A channel on the printable area of `printer`, which the painter prints to.
    TPlainTextPrinter(QPainter& painter, QPrinter& printer);

    // The font of what follows. A size given in pixels is taken as screen pixels
    // (96 per inch), so a 13-pixel font prints at the size it has on screen.
    void SetFont(const QFont& font);

    // Writes `text`: CR LF (or a lone CR or LF) ends the line, a tab moves to the
    // next multiple of eight average character widths, a form feed starts a page.
    void Write(const QString& text);
    // Writes `text` and ends the line.
    void WriteLine(const QString& text = QString());

    // Pages begun so far; a page break counts once something is drawn after it.
    int PageCount() const { return pageCount; }
    // False once the device failed to start a new page; nothing more is drawn then.
    bool Ok() const { return ok; }

private:
    void WriteRun(const QString& run);
    void EndLine();
    void Tab();
    void NewPage();
    int FontHeight() const;

    QPainter& painter;
    int pageWidth;
    int pageHeight;
    std::function<bool()> ejectPage;
    int x = 0;
    int y = 0;
    int tallest = 0; // tallest text on the current line, 0 while it has none
    int pageCount = 1;
    bool pageBreakPending = false;
    bool ok = true;
};

// Runs the print dialog on `printer` (the listing's and the shopping list's
// alike); true when the user chose to print.
bool ChoosePrinter(QPrinter& printer, QWidget* parent);

// One print job titled `jobTitle` on `printer`: `write` fills a channel set to
// `font`. False when the printer failed, after telling the user that `what`
// ("The listing") could not be printed and where.
bool PrintPlainText(QPrinter& printer, const QString& jobTitle, const QFont& font,
                    const std::function<void(TPlainTextPrinter&)>& write, QWidget* parent,
                    const QString& what);
