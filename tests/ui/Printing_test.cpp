// SPDX-License-Identifier: GPL-3.0-or-later

// The plain-text channel on a page of known size, and the listing printed to PDF.

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "TempWorkDir.h"
#include "dialogs/Listing.h"
#include "dialogs/PlainTextPrinter.h"
#include "widgets/PrintFont.h"

namespace {

// One call of drawTextItem becomes one run, so a text that wraps shows up as several runs in
// drawing order. The tests compare these runs with positions computed from font metrics, which
// keeps them independent of the font installed.
struct TDrawnRun
{
    int Page;
    int X;
    // Measuring from the top of the text lets the first line of a page be compared with 0,
    // whatever the ascent of the font.
    int Top; // baseline minus ascent
    QString Text;
};

// A paint device of a fixed size at 96 dpi that records every text it is given.
class TRecordingPage : public QPaintDevice
{
public:
    TRecordingPage(int width, int height) : width_(width), height_(height) {}
    ~TRecordingPage() override = default;

    // QPainter needs a modifiable engine from this const method, hence the mutable member. Runs
    // and Page read the same object, so results are available while painting is still active.
    QPaintEngine* paintEngine() const override { return &engine; }
    std::vector<TDrawnRun> Runs() const { return engine.runs; }
    int Page() const { return engine.page; }
    // Runs drawn after this call carry the next page number. Earlier ones keep theirs, because the
    // number is copied into each run as it is recorded.
    bool NewPage()
    {
        ++engine.page;
        return true;
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return width_;
        case PdmHeight:
            return height_;
        case PdmWidthMM:
            // Pixels become millimetres by 25.4 / 96, with both numbers taken ten times to stay in
            // integers. A width of 150 gives 38100 / 960 = 39, rounded down.
            return width_ * 254 / 960;
        case PdmHeightMM:
            return height_ * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt asks for this ratio as a scaled integer, so a ratio of 1 is the scale factor
            // itself.
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    // Nothing is rendered: state changes and pixmaps are dropped and only text is kept. begin has
    // to return true, as QPainter does not become active on an engine that fails to start.
    class TEngine : public QPaintEngine
    {
    public:
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            const QFontMetrics metrics(item.font());
            // Qt passes the baseline point, so the ascent of the item's own font is taken off. A
            // baseline at y 12 with an ascent of 12 is stored as Top 0.
            runs.push_back({page, qRound(at.x()), qRound(at.y()) - metrics.ascent(), item.text()});
        }
        Type type() const override { return QPaintEngine::User; }

        std::vector<TDrawnRun> runs;
        int page = 1;
    };
    mutable TEngine engine;
    int width_;
    int height_;
};

// A channel writing on a recording page; the font is the print font's default.
struct TChannelFixture
{
    // The painter is begun on the page before the channel receives it, and the font is set before
    // a test writes or measures. The new-page callback captures this, so a fixture has to stay at
    // the address where it was built.
    TChannelFixture(int width, int height) : page(width, height)
    {
        painter.begin(&page);
        channel = std::make_unique<TPlainTextPrinter>(painter, width, height,
                                                      [this] { return page.NewPage(); });
        channel->SetFont(SystemFont());
    }
    // Painting ends while the page still exists. The members then go in reverse order, channel
    // first and page last, so neither the channel nor the painter outlives what it works on.
    ~TChannelFixture() { painter.end(); }

    QFontMetrics Metrics() const { return painter.fontMetrics(); }

    TRecordingPage page;
    QPainter painter;
    std::unique_ptr<TPlainTextPrinter> channel;
};

// Positions and pages are ignored here. Comparing the result with the input shows that wrapping
// neither loses nor repeats a character, blanks at the cut included.
QString JoinedText(const std::vector<TDrawnRun>& runs)
{
    QString text;
    for (const TDrawnRun& run : runs)
        text += run.Text;
    return text;
}

} // namespace

// Both texts must break by width alone: one offers no blank to break at, the other offers blanks
// that must not attract the break.
TEST(PlainTextChannel, WrapsAtTheLastCharacterThatFits)
{
    struct Case
    {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"no blanks", QString(60, QLatin1Char('W'))},
        {"words are cut, not moved",
         QStringLiteral("alpha beta gamma delta epsilon zeta eta theta")},
    };
    for (const Case& c : cases) {
        TChannelFixture fixture(150, 1000);
        fixture.channel->WriteLine(c.text);
        const std::vector<TDrawnRun> runs = fixture.page.Runs();
        const QFontMetrics metrics = fixture.Metrics();
        // With a single run the comparisons of neighbours below would be skipped and the test
        // would prove nothing about wrapping.
        ASSERT_GT(runs.size(), 1u) << c.name;
        EXPECT_EQ(JoinedText(runs), c.text) << c.name;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].X, 0) << c.name;
            EXPECT_LE(metrics.horizontalAdvance(runs[i].Text), 150) << c.name;
            // The last run has no follower, so it may be shorter than the line. For the others,
            // adding the next run's first character must exceed 150, which rules out a break that
            // comes too early.
            if (i + 1 < runs.size()) {
                // One character more would not have fitted.
                const QString longer = runs[i].Text + runs[i + 1].Text.left(1);
                EXPECT_GT(metrics.horizontalAdvance(longer), 150) << c.name << " run " << i;
                EXPECT_EQ(runs[i + 1].Top - runs[i].Top, metrics.height() + 2) << c.name;
            }
        }
    }
}

// Run 0 is the label, run 1 the part of the x's that fits beside it, and run 2 the continuation.
// The continuation goes back to the left edge and is not indented under run 1.
TEST(PlainTextChannel, TextAfterOthersOnTheLineWrapsInTheRestOfTheLine)
{
    TChannelFixture fixture(150, 1000);
    fixture.channel->Write(QStringLiteral("Type:  "));
    fixture.channel->WriteLine(QString(40, QLatin1Char('x')));
    const std::vector<TDrawnRun> runs = fixture.page.Runs();
    ASSERT_GE(runs.size(), 3u);
    EXPECT_EQ(runs[1].X, fixture.Metrics().horizontalAdvance(QStringLiteral("Type:  ")));
    EXPECT_EQ(runs[1].Top, 0);
    EXPECT_EQ(runs[2].X, 0);
    EXPECT_GT(runs[2].Top, 0);
}

TEST(PlainTextChannel, LineHeightIsTallestTextPlusTwoOrFontHeightWhenEmpty)
{
    TChannelFixture fixture(400, 1000);
    fixture.channel->WriteLine(QStringLiteral("one"));
    fixture.channel->WriteLine(QStringLiteral("two"));
    fixture.channel->WriteLine();
    fixture.channel->WriteLine(QStringLiteral("three"));
    const std::vector<TDrawnRun> runs = fixture.page.Runs();
    const int h = fixture.Metrics().height();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].Top, 0);
    EXPECT_EQ(runs[1].Top, h + 2);
    // An empty line draws no run but still moves down, by the font height without the extra 2.
    // With a font height of 15 the third text starts at 2 * 17 + 15 = 49.
    EXPECT_EQ(runs[2].Top, 2 * (h + 2) + h);
}

TEST(PlainTextChannel, LineEndsTabsAndFormFeeds)
{
    TChannelFixture fixture(400, 1000);
    const QFontMetrics metrics = fixture.Metrics();
    const int h = metrics.height() + 2;
    const int stop = 8 * metrics.averageCharWidth();
    // The six runs are a, b, c, d, x and e. With an average character width of 7 the stops lie at
    // 56 and 112, so d starts at 56 and x at 112. The form feed resets the column, which puts e
    // back at 56.
    fixture.channel->Write(QStringLiteral("a\r\nb\nc\td\tx\f\te"));
    const std::vector<TDrawnRun> runs = fixture.page.Runs();
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(runs[1].Top, h) << "CR LF is one line end";
    EXPECT_EQ(runs[2].Top, 2 * h) << "a lone LF ends a line too";
    EXPECT_EQ(runs[3].X, stop);
    EXPECT_EQ(runs[4].X, 2 * stop) << "a tab at a stop moves to the next one";
    EXPECT_EQ(runs[5].Page, 2);
    EXPECT_EQ(runs[5].Top, 0);
    EXPECT_EQ(runs[5].X, stop) << "a form feed starts at the top-left corner";
}

TEST(PlainTextChannel, TabBeyondTheRightEdgeMovesToANewLine)
{
    // This fixture is never written to. It only supplies the metrics needed to choose the width of
    // the second one.
    TChannelFixture probe(0, 1000);
    const int stop = 8 * probe.Metrics().averageCharWidth();
    // The width leaves room for b at the first stop but not for a second stop. With a stop of 56
    // and a b 8 wide the page is 66 wide, so the tab after b would reach 112 and c starts a new
    // line at column 0.
    TChannelFixture narrow(stop + probe.Metrics().horizontalAdvance(QStringLiteral("b")) + 2, 1000);
    narrow.channel->Write(QStringLiteral("a\tb\tc"));
    const std::vector<TDrawnRun> runs = narrow.page.Runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].X, stop);
    EXPECT_EQ(runs[2].X, 0);
    EXPECT_EQ(runs[2].Top, narrow.Metrics().height() + 2);
}

TEST(PlainTextChannel, PageBreaksFollowTheLineHeight)
{
    const int pageHeight = 300;
    {
        TChannelFixture fixture(400, pageHeight);
        const int h = fixture.Metrics().height() + 2;
        // Each number is short enough for one run, so the index of a run equals the number it
        // prints. Forty lines are needed to pass the page end: at 17 per line they take 680 of
        // 300.
        for (int i = 0; i < 40; ++i)
            fixture.channel->WriteLine(QString::number(i));
        const std::vector<TDrawnRun> runs = fixture.page.Runs();
        int onFirst = 0;
        while (runs[size_t(onFirst)].Page == 1)
            ++onFirst;
        // The page ends with the first line whose end lies below height - 2 lines.
        EXPECT_GT(onFirst * h, pageHeight - 2 * h);
        // Together with the check above this pins the exact line. With h = 17 the limit is 300 -
        // 34 = 266: 15 lines end at 255 and stay, the 16th ends at 272 and closes the page, so the
        // number 16 opens page 2.
        EXPECT_LE((onFirst - 1) * h, pageHeight - 2 * h);
        EXPECT_EQ(runs[size_t(onFirst)].Top, 0);
        EXPECT_EQ(runs[size_t(onFirst)].Text, QString::number(onFirst));
    }
    // Empty lines move by the font height and break only below the page height.
    for (const bool overflow : {false, true}) {
        TChannelFixture fixture(400, pageHeight);
        const int fontHeight = fixture.Metrics().height();
        // With a font height of 15, 20 empty lines end exactly at 300 and the text still goes on
        // page 1. The extra line moves the position to 315, past the page height, and the text
        // starts page 2 at 0.
        const int empties = pageHeight / fontHeight + (overflow ? 1 : 0);
        for (int i = 0; i < empties; ++i)
            fixture.channel->WriteLine();
        fixture.channel->WriteLine(QStringLiteral("after"));
        const std::vector<TDrawnRun> runs = fixture.page.Runs();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].Page, overflow ? 2 : 1);
        EXPECT_EQ(runs[0].Top, overflow ? 0 : empties * fontHeight);
    }
}

TEST(PlainTextChannel, ABreakAtTheEndLeavesNoBlankPage)
{
    TChannelFixture fixture(400, 1000);
    fixture.channel->WriteLine(QStringLiteral("only"));
    fixture.channel->Write(QStringLiteral("\f"));
    // The form feed alone must not reach the new-page callback. The recording page and the channel
    // count pages separately, so both are checked.
    EXPECT_EQ(fixture.page.Page(), 1);
    EXPECT_EQ(fixture.channel->PageCount(), 1);
}

namespace {

struct TPdfLine
{
    QString Text; // the words joined by single blanks
    double Left;  // where the first word starts, in points
};

// The printed lines of `pdf` in reading order, read back word by word with their
// positions (pdftotext's plain output does not keep blanks).
std::vector<TPdfLine> PdfLines(const QString& pdf)
{
    QProcess process;
    // The -bbox option writes a word element with its coordinates for each word, and the final
    // dash sends the result to standard output instead of a file.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // A failure is recorded but does not stop here, since the ASSERT macros of GoogleTest cannot
    // be used in a function that returns a value.
    EXPECT_TRUE(process.waitForFinished(30000));
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // The raw string needs its own delimiter because the pattern contains a closing parenthesis
    // followed by a quote, which would otherwise end it. The groups are the left edge, the top and
    // the text.
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re"));
    std::vector<TPdfLine> lines;
    double lastTop = -1;
    for (auto match = word.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        const double top = m.captured(2).toDouble();
        // The tool writes its text escaped for HTML. The apostrophe is turned back because the
        // caption printed in these tests contains one; other entities stay as they are.
        const QString text = m.captured(3).replace(QStringLiteral("&apos;"), QStringLiteral("'"));
        // Words belong to one line when their tops differ by at most 1 point from the word before,
        // so tops of 72.0 and 72.4 are joined while 72.0 and 86.0 start a new line.
        if (lines.empty() || std::abs(top - lastTop) > 1.0)
            lines.push_back({text, m.captured(1).toDouble()});
        else
            lines.back().Text += QLatin1Char(' ') + text;
        lastTop = top;
    }
    return lines;
}

QString PdfInfo(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(process.waitForFinished(30000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A kind-1 style listing of two records, one with a note longer than a line.
void FillTwoRecords(TListing& listing)
{
    listing.setWindowTitle(QStringLiteral("Listing Digital IC's"));
    listing.SetColCount(3);
    // The cells run row by row with SetColCount columns: the headings first, then one row per
    // record. Index 4, the 12, is therefore row 1, column 1. The blank before each heading matters
    // to the position check in the PDF.
    listing.ListingCells = {
        QStringLiteral(" Type"),  QStringLiteral(" Amount"), QStringLiteral(" Notes"),
        QStringLiteral("74LS00"), QStringLiteral("12"),      QStringLiteral("quad nand"),
        QStringLiteral("BC547"),  QStringLiteral("-3"),      QString(300, QLatin1Char('n'))};
    listing.FillGrid();
}

} // namespace

TEST(ListingPrint, PrintsCaptionAndOneLinePerColumnToPdf)
{
    TempWorkDir work;
    TListing listing;
    FillTwoRecords(listing);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(work.FilePath(QStringLiteral("list.pdf")));
    ASSERT_TRUE(listing.PrintListing(printer, SystemFont()));

    const std::vector<TPdfLine> lines = PdfLines(printer.outputFileName());
    // Six short lines plus at least two for the long note. Without this check the fixed indexes
    // below could run past the end.
    ASSERT_GE(lines.size(), 8u);
    const QStringList expected = {
        QStringLiteral("Listing Digital IC's"), QStringLiteral("Type: 74LS00"),
        QStringLiteral("Amount: 12"),           QStringLiteral("Notes: quad nand"),
        QStringLiteral("Type: BC547"),          QStringLiteral("Amount: -3")};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[size_t(i)].Text, expected[i]);
    // The long note is cut at a character and goes on at the left edge.
    QString note;
    // The pieces are joined without a separator because the note is cut inside its run of n's. The
    // blank after the colon comes from PdfLines, which joins the words of one line.
    for (size_t i = 6; i < lines.size(); ++i)
        note += lines[i].Text;
    EXPECT_EQ(note, QStringLiteral("Notes: ") + QString(300, QLatin1Char('n')));
    EXPECT_GT(lines.size(), 7u);
    EXPECT_NEAR(lines[7].Left, lines[0].Left, 0.5);
    // " Type" keeps its leading blank: the line starts a blank's width further in.
    EXPECT_GT(lines[1].Left, lines[0].Left + 1.0);
    EXPECT_TRUE(
        PdfInfo(printer.outputFileName()).contains(QStringLiteral("Vexal Components List")));
}

// The click runs a modal dialog and returns only after it has closed. The helper that presses a
// dialog button therefore has to exist before the click, and its own block ends it before the next
// one is created.
TEST(ListingPrint, PrintButtonRunsThePrintDialog)
{
    TempWorkDir work;
    TListing listing;
    FillTwoRecords(listing);
    listing.show();
    auto* print = listing.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    ASSERT_NE(print, nullptr);
    // The button prints to the listing's own printer, so format and file name are set on that
    // object and not on a local one.
    listing.Printer().setOutputFormat(QPrinter::PdfFormat);

    const QString cancelled = work.FilePath(QStringLiteral("cancelled.pdf"));
    listing.Printer().setOutputFileName(cancelled);
    {
        ClickOnModal cancel(QStringLiteral("Cancel"));
        print->click();
        EXPECT_TRUE(cancel.Seen().shown);
    }
    // Each round has its own file name, so a file left by the cancelled round cannot be taken for
    // the printed one.
    EXPECT_FALSE(QFile::exists(cancelled));

    const QString printed = work.FilePath(QStringLiteral("printed.pdf"));
    listing.Printer().setOutputFileName(printed);
    {
        ClickOnModal confirm(QStringLiteral("Print"));
        print->click();
        EXPECT_TRUE(confirm.Seen().shown);
    }
    const std::vector<TPdfLine> lines = PdfLines(printed);
    ASSERT_FALSE(lines.empty()) << listing.Printer().outputFileName().toStdString();
    EXPECT_EQ(lines[0].Text, QStringLiteral("Listing Digital IC's"));
    EXPECT_TRUE(listing.isVisible());
}

TEST(ListingPrint, APrinterFailureIsShownAndTheListingStaysOpen)
{
    TempWorkDir work;
    TListing listing;
    FillTwoRecords(listing);
    listing.show();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The folders in this path do not exist, so the output file cannot be created. PrintListing
    // must then report through a message with an OK button and return false.
    printer.setOutputFileName(work.FilePath(QStringLiteral("no/such/folder/list.pdf")));
    ClickOnModal ok(QStringLiteral("OK"));
    EXPECT_FALSE(listing.PrintListing(printer, SystemFont()));
    EXPECT_TRUE(ok.Seen().shown);
    EXPECT_TRUE(listing.isVisible());
}
