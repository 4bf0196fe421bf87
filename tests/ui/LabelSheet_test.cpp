// SPDX-License-Identifier: GPL-3.0-or-later

// Label sheets: where each label of a run lies on which sheet, and labels
// printed to PDF, rendered and scanned back: every code decodes to its part.

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LabelScan.h"
#include "TempWorkDir.h"
#include "dialogs/LabelSheet.h"
#include "store/LabelCode.h"

namespace {

// The expected places of labels are checked first as plain arithmetic in millimetres, then on real
// output. A table fixes sheet and corner for chosen positions, and a second test walks a full
// sheet of each layout looking for labels off the paper or over each other. The last test prints
// the same labels on each layout, compares page count and paper size with the layout's own
// figures, and scans the codes back. This helper allows a tiny tolerance because the corners are
// sums of floating-point steps.
void ExpectRect(const QRectF& rect, double left, double top, double width, double height)
{
    EXPECT_NEAR(rect.left(), left, 1e-9);
    EXPECT_NEAR(rect.top(), top, 1e-9);
    EXPECT_NEAR(rect.width(), width, 1e-9);
    EXPECT_NEAR(rect.height(), height, 1e-9);
}

TEST(LabelSheet, LabelsFillRowsThenSheetsFromTheChosenPosition)
{
    const TLabelLayout& a4 = LabelLayout(TLabelLayoutId::A4_3x8);
    const TLabelLayout& a4Wide = LabelLayout(TLabelLayoutId::A4_2x7);
    const TLabelLayout& roll = LabelLayout(TLabelLayoutId::Roll62x29);
    struct Case
    {
        // First counts from 1, as the user does, while Index and Sheet count from 0.
        const TLabelLayout& Layout;
        int First, Index, Sheet;
        double Left, Top;
    };
    // The cell is First - 1 + Index. On the 3 by 8 sheet, First 5 and Index 0 give cell 4, which
    // is row 1, column 1: left 70, top 0.5 + 37 = 37.5. First 24 and Index 1 give cell 24, the
    // start of sheet 1. A First out of range is brought to the nearest position: 0 acts as 1, 99
    // as 24, and 7 on the roll as 1.
    const Case cases[] = {
        {a4, 1, 0, 0, 0, 0.5},
        {a4, 1, 1, 0, 70, 0.5},
        {a4, 1, 3, 0, 0, 37.5},
        {a4, 1, 23, 0, 140, 259.5},
        {a4, 1, 24, 1, 0, 0.5},
        {a4, 5, 0, 0, 70, 37.5},
        {a4, 24, 1, 1, 0, 0.5},
        {a4, 0, 0, 0, 0, 0.5},
        {a4, 99, 0, 0, 140, 259.5},
        {a4Wide, 1, 1, 0, 106.25, 15.15},
        {a4Wide, 14, 0, 0, 106.25, 243.75},
        {a4Wide, 14, 1, 1, 4.65, 15.15},
        {roll, 1, 3, 3, 0, 0},
        {roll, 7, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Layout.Name) + " first " + std::to_string(c.First) + " label " +
                     std::to_string(c.Index));
        const TLabelPlace place = PlaceOfLabel(c.Layout, c.First, c.Index);
        EXPECT_EQ(place.Sheet, c.Sheet);
        ExpectRect(place.Rect, c.Left, c.Top, c.Layout.Label.width(), c.Layout.Label.height());
    }
    EXPECT_EQ(SheetCount(a4, 1, 0), 0);
    EXPECT_EQ(SheetCount(a4, 1, 24), 1);
    // Starting at 2 leaves one position blank, so 24 labels need 25 places and spill onto a second
    // sheet.
    EXPECT_EQ(SheetCount(a4, 2, 24), 2);
    EXPECT_EQ(SheetCount(roll, 1, 5), 5);
}

TEST(LabelSheet, EveryLabelLiesOnItsPaperWithoutOverlap)
{
    for (const TLabelLayout& layout : LabelLayouts()) {
        SCOPED_TRACE(layout.Name);
        const QRectF paper(QPointF(0, 0), layout.Paper);
        std::vector<QRectF> placed;
        for (int i = 0; i < LabelsPerSheet(layout); ++i) {
            const TLabelPlace place = PlaceOfLabel(layout, 1, i);
            EXPECT_EQ(place.Sheet, 0);
            EXPECT_TRUE(paper.contains(place.Rect)) << i;
            // Neighbours may share an edge: an intersection without area is not a valid QRectF.
            for (const QRectF& other : placed)
                EXPECT_FALSE(other.intersected(place.Rect).isValid()) << i;
            placed.push_back(place.Rect);
        }
    }
}

TEST(LabelSheet, PrintedCodesScanBackToTheirParts)
{
    if (!CanScanLabels())
        GTEST_SKIP() << ScanToolsMissing;
    TempWorkDir dir;
    struct Part
    {
        uint8_t Category;
        std::string Key;
    };
    // The keys include a slash, spaces and a two-byte UTF-8 letter, which must come through the
    // code unchanged.
    const std::vector<Part> parts = {
        {10, "4K70"}, {0, "74LS00"}, {2, "BC547/B"}, {15, "2N20"}, {17, "Amplifier \xC3\xA7 50 W"},
    };
    std::vector<TLabel> labels;
    QStringList expected;
    for (const Part& part : parts) {
        const std::string code = PartCodeText(part.Category, part.Key);
        labels.push_back({QString::fromStdString(part.Key), QStringLiteral("Some category"),
                          QStringLiteral("Drawer 3"), code});
        expected << QString::fromStdString(code);
    }
    labels.push_back({QStringLiteral("Drawer 3"), {}, {}, LocationCodeText("Drawer 3")});
    expected << QString::fromStdString(LocationCodeText("Drawer 3"));

    for (const TLabelLayout& layout : LabelLayouts()) {
        SCOPED_TRACE(layout.Name);
        // ScannedCodes reads every page*.png in its folder, so each layout needs a folder of its
        // own. Layout names must therefore differ within their first five characters.
        const QString folder = dir.FilePath(QString::fromLatin1(layout.Name).left(5).trimmed());
        QDir().mkpath(folder);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = QDir(folder).filePath(QStringLiteral("labels.pdf"));
        printer.setOutputFileName(pdf);
        // Near a sheet's end, so that the run goes on to a second sheet.
        const int first = std::max(1, LabelsPerSheet(layout) - 2);
        // With 24 places and six labels the run starts at 22: three labels end the first sheet and
        // three begin the next. The roll holds one label per sheet, so max() lifts -1 to 1 and six
        // pages result.
        ASSERT_TRUE(PrintLabels(printer, layout, first, labels));

        // pdfinfo: "Pages: 2" and "Page size: 595.276 x 841.89 pts (A4)".
        int pages = 0;
        // These stay zero when no matching line is found, and the size checks below then fail.
        double width = 0, height = 0;
        const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
        for (const QString& line : info.split(QLatin1Char('\n'))) {
            // Runs of spaces collapse to one, so the width is word 2 and the height word 4, after
            // "Page", "size:" and before and after the "x".
            const QStringList words = line.simplified().split(QLatin1Char(' '));
            if (line.startsWith(QLatin1String("Pages:")) && words.size() > 1)
                pages = words[1].toInt();
            if (line.startsWith(QLatin1String("Page size:")) && words.size() > 4) {
                width = words[2].toDouble();
                height = words[4].toDouble();
            }
        }
        EXPECT_EQ(pages, SheetCount(layout, first, int(labels.size())));
        // Millimetres become points at 72 to the inch: 210 mm gives 595.28. One point of slack
        // covers rounding in the PDF.
        EXPECT_NEAR(width, layout.Paper.width() * 72 / 25.4, 1.0) << info.toStdString();
        EXPECT_NEAR(height, layout.Paper.height() * 72 / 25.4, 1.0) << info.toStdString();

        QStringList scanned = ScannedCodes(pdf, folder);
        scanned.sort();
        QStringList wanted = expected;
        wanted.sort();
        EXPECT_EQ(scanned, wanted);
    }
}

} // namespace
