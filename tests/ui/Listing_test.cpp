// SPDX-License-Identifier: GPL-3.0-or-later

// The listing window over real browser windows of every record kind: caption,
// header row, cells, column layout, and a cursor that the listing leaves alone.

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "OpenCategoryWindow.h"
#include "TempWorkDir.h"
#include "dialogs/Listing.h"
#include "store/ValueCodec.h"
#include "tests/CategoryIndexes.h"

namespace {

// What the listing window showed while it was open.
struct TShownListing
{
    // Stays false unless ReadGrid has run, which tells a listing that did not open from an empty
    // one.
    bool shown = false;
    bool modal = false;
    QString caption;
    QStringList headers;
    std::vector<QStringList> rows;
    // Widths in pixels, in the same column order as the headers.
    std::vector<int> widths;
};

// Copies all it finds, because the caller closes the window straight afterwards. Cells are read
// from the model and not from the screen, so rows scrolled out of view are included. The window
// must contain a table named StringGrid1.
TShownListing ReadGrid(QWidget* modal)
{
    TShownListing seen;
    seen.shown = true;
    seen.modal = modal->isModal();
    seen.caption = modal->windowTitle();
    auto* grid = modal->findChild<QTableView*>(QStringLiteral("StringGrid1"));
    const QAbstractItemModel* model = grid->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        seen.headers << model->headerData(column, Qt::Horizontal).toString();
        seen.widths.push_back(grid->horizontalHeader()->sectionSize(column));
    }
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        seen.rows.push_back(cells);
    }
    return seen;
}

// Presses the window's list button, reads the listing and closes it.
TShownListing ListThroughButton(TOpenCategoryWindow& w)
{
    // One listing window is created on first use and then serves the later tests too, so whatever
    // one listing leaves behind meets the next.
    if (!Listing)
        Listing = new TListing;
    TShownListing seen;
    // Must be set up before the click below: click() does not return until the modal listing has
    // been closed, and this handler is what closes it.
    ModalAnswer answer([&](QWidget* modal) {
        seen = ReadGrid(modal);
        EXPECT_TRUE(ClickButton(modal, QStringLiteral("&Close")));
    });
    w.Window().findChild<QToolButton*>(QStringLiteral("SpeedButton8"))->click();
    EXPECT_TRUE(answer.Answered());
    // Closing hides the window and the object remains, ready for the next listing.
    EXPECT_FALSE(Listing->isVisible());
    return seen;
}

// ValueError is a global that reports on the conversion just made, so it is checked before
// anything else can convert. A mistyped value in a test then fails here and not later as a
// puzzling cell.
int16_t Code(const char* text, int notation)
{
    const int16_t code = StrToValueCode(text, notation);
    EXPECT_EQ(ValueError, TMessage::None) << text;
    return code;
}

// An independent copy of the edit fields and the cursor. The defaulted comparison takes in each
// member, so a field added here is compared without further work.
struct TEditBuffer
{
    std::string type, name, notes, description, filename;
    int16_t value, amount, voltage;
    uint8_t wattage;
    int16_t cursor;
    bool operator==(const TEditBuffer&) const = default;
};

// The initialisers follow the order of the members above. Value, amount and voltage share one
// type, so swapping two of them would still compile.
TEditBuffer Snapshot(const TRecordList& l)
{
    return {l.EditType,  l.EditName,   l.EditNotes,   l.EditDescription, l.EditFilename,
            l.EditValue, l.EditAmount, l.EditVoltage, l.EditWattage,     l.CurrentIndex};
}

} // namespace

TEST(Listing, EachKindListsItsCaptionHeadersAndCells)
{
    TempWorkDir work;
    struct Case
    {
        uint8_t category;
        // Fills the edit buffer; the window's Add then stores it as a record.
        std::function<void(TRecordList&)> fill;
        QString caption;
        QStringList headers;
        QStringList row;
    };
    const Case cases[] = {
        {DigitalICs,
         [](TRecordList& l) {
             l.EditType = "74LS00";
             l.EditAmount = -12;
             // In this column CR and LF each become one space, so the pair shows as two: "quad
             // nand".
             l.EditNotes = "quad\r\nnand";
         },
         QStringLiteral("Listing Digital IC's"),
         {QStringLiteral(" Type"), QStringLiteral(" Amount"), QStringLiteral(" Notes")},
         {QStringLiteral("74LS00"), QStringLiteral("-12"), QStringLiteral("quad  nand")}},
        {FixedResistors,
         [](TRecordList& l) {
             l.EditValue = Code("4K7", 0);
             l.EditAmount = 10;
             // Each bit stands for one power rating, from 1/8 W in the lowest upwards. 0x02 is 1/4
             // W and 0x10 is 2 W, and each of these texts brings its own trailing space, hence
             // "1/4 W 2 W " with a space at the end.
             l.EditWattage = 0x02 | 0x10;
         },
         QStringLiteral("Listing"),
         {QStringLiteral("Value"), QStringLiteral("Amount"), QStringLiteral("Power")},
         {QStringLiteral("4K70"), QStringLiteral("10"), QStringLiteral("1/4 W 2 W ")}},
        {RectifierBridges,
         [](TRecordList& l) {
             l.EditType = "W04";
             l.EditAmount = 2;
             // The highest bit, >20 W, is the one rating whose text has no trailing space.
             l.EditWattage = 0x80;
         },
         QStringLiteral("Listing Rectifier Bridges"),
         {QStringLiteral("Type"), QStringLiteral("Amount"), QStringLiteral("Power")},
         {QStringLiteral("W04"), QStringLiteral("2"), QStringLiteral(">20 W")}},
        {FixedCapacitors,
         [](TRecordList& l) {
             // Capacitors use notation 2, and the unit letter comes back in lower case: 2N2 is
             // listed as 2n20.
             l.EditValue = Code("2N2", 2);
             l.EditAmount = 3;
             l.EditVoltage = 250;
         },
         QStringLiteral("Listing"),
         {QStringLiteral("Value"), QStringLiteral("Amount"), QStringLiteral("Voltage (V)")},
         {QStringLiteral("2n20"), QStringLiteral("3"), QStringLiteral("250")}},
        {AdjustableResistors,
         [](TRecordList& l) {
             l.EditValue = Code("4K7", 1);
             l.EditAmount = 0;
             // A tab is flattened to a single space, like the line break characters in the first
             // case.
             l.EditNotes = "trim\tpot";
         },
         QStringLiteral("Listing"),
         {QStringLiteral(" Value"), QStringLiteral(" Amount"), QStringLiteral(" Notes")},
         {QStringLiteral("4K70"), QStringLiteral("0"), QStringLiteral("trim pot")}},
        {ZenerDiodes,
         [](TRecordList& l) {
             l.EditType = "BZX55C5V1";
             l.EditAmount = 7;
             l.EditVoltage = 5;
             // With all eight bits set, the ratings appear in ascending order, from 1/8 W to >20
             // W.
             l.EditWattage = 0xFF;
         },
         QStringLiteral("Listing Zener Diodes"),
         {QStringLiteral(" Type"), QStringLiteral(" Amount"), QStringLiteral(" Voltage (V)"),
          QStringLiteral(" Wattage")},
         {QStringLiteral("BZX55C5V1"), QStringLiteral("7"), QStringLiteral("5"),
          QStringLiteral("1/8 W 1/4 W 1/2 W 1 W 2 W 5 W 10 W >20 W")}},
        {Schematics,
         [](TRecordList& l) {
             l.EditName = "AMPLIFIER";
             // Schematics keep their line breaks: both description and notes are expected with CR
             // LF intact, unlike the notes of the component kinds.
             l.EditDescription = "class A\r\n10 W";
             l.EditNotes = "see\r\nboard";
             // The file name is set but has no column, so the expected row ends with the notes.
             l.EditFilename = "/tmp/amp.pdf";
         },
         QStringLiteral("Listing Schematics"),
         {QStringLiteral("Name"), QStringLiteral("Description"), QStringLiteral("Notes")},
         {QStringLiteral("AMPLIFIER"), QStringLiteral("class A\r\n10 W"),
          QStringLiteral("see\r\nboard")}},
    };
    for (const Case& c : cases) {
        const std::string name(Categories[c.category].Name);
        TOpenCategoryWindow w(c.category);
        w.Add(c.fill);
        const TShownListing seen = ListThroughButton(w);
        EXPECT_TRUE(seen.modal) << name;
        EXPECT_EQ(seen.caption, c.caption) << name;
        EXPECT_EQ(seen.headers, c.headers) << name;
        // Stops the test here if the count is wrong, since rows[0] is read next.
        ASSERT_EQ(seen.rows.size(), 1u) << name;
        EXPECT_EQ(seen.rows[0], c.row) << name;
    }
}

TEST(Listing, ZenerDiodesWidenTheGridAndTheNextListingHasThreeColumnsAgain)
{
    TempWorkDir work;
    {
        TOpenCategoryWindow zener(ZenerDiodes);
        zener.Add([](TRecordList& l) { l.EditType = "BZX55C5V1"; });
        const TShownListing seen = ListThroughButton(zener);
        ASSERT_EQ(seen.widths.size(), 4u);
        EXPECT_EQ(seen.widths[0], 140);
        EXPECT_EQ(seen.widths[2], 90);
        // The last column gets the wide 600, and with four columns that is the wattage, while the
        // third shrinks to 90.
        EXPECT_EQ(seen.widths[3], 600);
    }
    TOpenCategoryWindow resistors(FixedResistors);
    resistors.Add([](TRecordList& l) { l.EditValue = Code("1K", 0); });
    const TShownListing seen = ListThroughButton(resistors);
    // The same window now lists three columns, so the third must grow from 90 back to 600 and the
    // fourth must be gone. Widths left over from the Zener listing would show up here.
    EXPECT_EQ(seen.widths, (std::vector<int>{140, 64, 600}));
}

TEST(Listing, LeavesTheCursorAndEditBufferAsTheyWere)
{
    TempWorkDir work;
    TOpenCategoryWindow w(DigitalICs);
    for (const char* type : {"74LS00", "BC547", "CD4011"})
        w.Add([&](TRecordList& l) {
            l.EditType = type;
            l.EditAmount = 3;
            l.EditNotes = std::string("note of ") + type;
        });
    // The cursor is placed on the middle record, so a listing that walks the records and stops at
    // either end would be noticed. The order matters: moving the index, then loading that record
    // into the edit buffer, then showing it.
    w.List().CurrentIndex = 1;
    w.List().LoadCurrentRecord();
    w.Window().ShowRecord();
    const TEditBuffer before = Snapshot(w.List());
    const QString position = w.Position();

    const TShownListing seen = ListThroughButton(w);
    ASSERT_EQ(seen.rows.size(), 3u);
    EXPECT_EQ(seen.rows[0][0], QStringLiteral("74LS00"));
    EXPECT_EQ(seen.rows[2][2], QStringLiteral("note of CD4011"));
    EXPECT_TRUE(Snapshot(w.List()) == before);
    EXPECT_EQ(w.Position(), position);
    // The position counts from 1, so index 1 of three records reads 2:3.
    EXPECT_EQ(position, QStringLiteral("2:3"));
}

TEST(Listing, AScreenEditIsListedButASchematicBeingTypedIsNot)
{
    TempWorkDir work;
    {
        TOpenCategoryWindow w(DigitalICs);
        w.Add([](TRecordList& l) {
            l.EditType = "BC547";
            l.EditAmount = 1;
        });
        auto* amount = w.Window().findChild<QAbstractSpinBox*>(QStringLiteral("SpinEdit1"));
        amount->clear();
        // Typed with real key presses and not saved by the test: the stored amount is still 1 when
        // the list button is pressed, yet the listing must show 42.
        QTest::keyClicks(amount, QStringLiteral("42"));
        EXPECT_EQ(ListThroughButton(w).rows.at(0).at(1), QStringLiteral("42"));
    }
    TOpenCategoryWindow w(Schematics);
    w.Add([](TRecordList& l) { l.EditName = "RADIO"; });
    // This button puts the window into the mode for a new schematic, as NewSchematicMode()
    // confirms below. The name typed next belongs to a record that does not exist yet.
    w.Window().findChild<QToolButton*>(QStringLiteral("SpeedButton3"))->click();
    w.Window().findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("TUNER"));
    const TShownListing seen = ListThroughButton(w);
    ASSERT_EQ(seen.rows.size(), 1u);
    EXPECT_EQ(seen.rows[0][0], QStringLiteral("RADIO"));
    // Listing must neither end the entry nor add the half-typed record: the mode is still on and
    // the count is still 1.
    EXPECT_TRUE(w.Window().NewSchematicMode());
    EXPECT_EQ(w.List().Count(), 1);
}

TEST(Listing, TenThousandRecordsOpenWithoutAWait)
{
    TempWorkDir work;
    TOpenCategoryWindow w(DigitalICs);
    TRecordList& list = w.List();
    for (int i = 0; i < RecordLimit; ++i) {
        // Padded with zeros to five digits, T00000, T00001 and so on, so that the types are
        // distinct and sort in the order of their numbers.
        list.EditType = QStringLiteral("T%1").arg(i, 5, 10, QLatin1Char('0')).toStdString();
        list.EditAmount = int16_t(i % 1000);
        list.EditNotes = "a note that fills a cell";
        // Records are added straight to the list, and the window is refreshed once after the loop,
        // not for each record.
        list.RunCursorCommand(cmAdd);
    }
    w.Window().ShowRecord();

    // Created before the clock starts, so that building the window is not counted as opening time.
    if (!Listing)
        Listing = new TListing;
    QElapsedTimer clock;
    // If no listing opens this stays -1, which would pass the time limit; the row count, still 0,
    // is what fails then.
    qint64 openedAfterMs = -1;
    int rows = 0;
    ModalAnswer answer(
        [&](QWidget* modal) {
            // Read before the rows are counted. After click() returns it would be too late, as
            // that time includes the closing as well.
            openedAfterMs = clock.elapsed();
            rows =
                modal->findChild<QTableView*>(QStringLiteral("StringGrid1"))->model()->rowCount();
            ClickButton(modal, QStringLiteral("&Close"));
        },
        20000);
    clock.start();
    w.Window().findChild<QToolButton*>(QStringLiteral("SpeedButton8"))->click();
    EXPECT_EQ(rows, RecordLimit);
    EXPECT_LT(openedAfterMs, 1000) << "the listing took " << openedAfterMs << " ms to open";
    std::cout << "listing of " << rows << " records opened after " << openedAfterMs << " ms\n";
}

// The designed 439 x 278 at 200, 99 is the outer geometry, frame included. A
// window manager frames the window only after it is mapped, so the geometry is
// read once it has settled; without a frame (offscreen) client and outer agree.
TEST(Listing, OuterGeometryIsTheDesignedOneAndTheUsersSizeIsKept)
{
    // A fresh window and not the shared one, whose size may have been changed by an earlier
    // listing.
    TListing listing;
    const QRect designed(200, 99, 439, 278);
    struct Seen
    {
        QRect outer;
        QRect client;
    };
    // Runs the same listing once and returns its geometry as it was on opening; `whileOpen` may
    // change the window afterwards.
    auto showAndRead = [&](const std::function<void(QWidget*)>& whileOpen) {
        Seen seen;
        ModalAnswer answer([&](QWidget* modal) {
            // Settled: the same outer geometry over a few rounds of events.
            QRect last;
            int steady = 0;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    // The first round compares with an empty rectangle and resets the count, so
                    // settling takes that round and five equal ones after it. Any movement starts
                    // the count again.
                    steady = modal->frameGeometry() == last ? steady + 1 : 0;
                    last = modal->frameGeometry();
                    return steady >= 5;
                },
                3000));
            // Taken before `whileOpen`, which may resize the window.
            seen = {modal->frameGeometry(), modal->geometry()};
            whileOpen(modal);
            static_cast<QDialog*>(modal)->accept();
        });
        listing.exec();
        EXPECT_TRUE(answer.Answered());
        return seen;
    };

    QSize frame;
    const Seen first = showAndRead([&](QWidget* modal) {
        // What the frame adds to the client area: zero in both directions without a frame.
        frame = modal->frameGeometry().size() - modal->size();
        // resize() sets the client area, so the frame is taken off to reach 520 x 300 outside. A
        // frame adding 2 x 30 would mean a client area of 518 x 270.
        modal->resize(QSize(520, 300) - frame); // the user makes it larger
    });
    std::cout << "window-system frame adds " << frame.width() << " x " << frame.height() << "\n";
    EXPECT_EQ(first.outer, designed);
    EXPECT_EQ(first.client.size(), designed.size() - frame);

    const Seen again = showAndRead([](QWidget*) {});
    // The size alone is compared, as the position on reopening is not part of this check.
    EXPECT_EQ(again.outer.size(), QSize(520, 300));
}

// Scrolled to the end of a long listing and far right, the next listing (of the
// same category or another) opens at its first row and column.
TEST(Listing, EachListingOpensAtItsFirstRowAndColumn)
{
    TempWorkDir work;
    TOpenCategoryWindow w(DigitalICs);
    for (int i = 0; i < 60; ++i)
        w.Add([&](TRecordList& l) {
            l.EditType = "T" + std::to_string(100 + i);
            l.EditAmount = 1;
            // Sixty rows with notes of 200 characters make the grid larger than its window in both
            // directions.
            l.EditNotes = std::string(200, 'n');
        });
    if (!Listing)
        Listing = new TListing;
    // The first pass leaves the grid scrolled to the far corner, and the second pass checks that
    // nothing of that remains.
    for (int listing = 0; listing < 2; ++listing) {
        SCOPED_TRACE(listing);
        ModalAnswer answer([&](QWidget* modal) {
            auto* grid = modal->findChild<QTableView*>(QStringLiteral("StringGrid1"));
            // Gives pending layout and scrolling events time to run before the scroll bars are
            // read.
            QTest::qWait(20);
            EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
            EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
            // A maximum above zero shows that there is something to scroll; without it, the two
            // zero positions above would prove nothing.
            EXPECT_GT(grid->verticalScrollBar()->maximum(), 0);
            EXPECT_GT(grid->horizontalScrollBar()->maximum(), 0);
            // The user walks to the last cell.
            grid->setFocus();
            // Row 59 is the last of the sixty and column 2 the last of three. Making it the
            // current cell tests the selection's pull on the view as well as the scroll bars.
            grid->setCurrentIndex(grid->model()->index(59, 2));
            grid->scrollTo(grid->currentIndex());
            // scrollTo() may stop as soon as part of a wide cell shows, so the bar is pushed to
            // its end explicitly.
            grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
            EXPECT_TRUE(ClickButton(modal, QStringLiteral("&Close")));
        });
        w.Window().findChild<QToolButton*>(QStringLiteral("SpeedButton8"))->click();
        EXPECT_TRUE(answer.Answered());
    }
}
