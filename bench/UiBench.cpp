// SPDX-License-Identifier: GPL-3.0-or-later

// The windows on the offscreen platform: opening a category window on a large
// data file, filling the listing, printing a listing to PDF, and an import of a
// full category from CSV through the import dialogs.

#include "Bench.h"
#include "BenchData.h"
#include "PythonCsv.h"

#include "dialogs/ImportDlg.h"
#include "dialogs/Listing.h"
#include "shell/FrameCategoryLists.h"
#include "store/Categories.h"
#include "store/Messages.h"
#include "store/PartCheck.h"
#include "store/PartFacts.h"
#include "store/RecordCsv.h"
#include "store/ValueCodec.h"
#include "widgets/PrintFont.h"
#include "widgets/StatusLine.h"
#include "windows/PartFactsFile.h"
#include "windows/RecordWindow.h"
#include "windows/ShoppingListModel.h"
#include "windows/ShoppingListWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPrinter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// The frame's parts that a category window needs: the MDI area and the status line.
struct UiStage
{
    UiStage()
    {
        area.resize(900, 700);
        area.show();
        SetStatusPanel(&status);
        if (!Listing)
            Listing = new TListing(&area);
        QApplication::processEvents();
    }
    ~UiStage() { SetStatusPanel(nullptr); }

    QMdiArea area;
    QLabel status;
};

UiStage& Stage()
{
    static UiStage* stage = new UiStage; // lives until the process ends
    return *stage;
}

// Closes a dialog once it has painted for the first time.
class CloseOnFirstPaint : public QObject
{
public:
    explicit CloseOnFirstPaint(QDialog* dialog) : dialog(dialog)
    {
        dialog->installEventFilter(this);
    }
    ~CloseOnFirstPaint() override { dialog->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == dialog && event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        return false;
    }

private:
    QDialog* dialog;
};

void PlaceFile(int kind, int count)
{
    WriteWholeFile(std::string(Categories.at(BenchCategory(kind)).DataFile),
                   EncodeFile(kind, MakeRecords(kind, count)));
}

TRecordWindow* OpenWindow(int kind)
{
    const uint8_t category = BenchCategory(kind);
    CurrentCategory = category;
    CategoryWindowOpen[category] = true;
    return CreateRecordWindow(static_cast<uint8_t>(kind), &Stage().area);
}

void CloseWindow(TRecordWindow* window)
{
    QPointer<TRecordWindow> guard(window);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    delete guard.data();
}

bool WindowHolds(benchmark::State& state, TRecordWindow* window, int count)
{
    if (window->LoadFailed() || window->List().Count() != count) {
        state.SkipWithError("the window did not load every record");
        return false;
    }
    return true;
}

// From the command to the window shown and painted with its first record.
void OpenCategoryWindow(benchmark::State& state, int kind, int count)
{
    Stage();
    PlaceFile(kind, count);
    for (auto _ : state) {
        TRecordWindow* window = OpenWindow(kind);
        QApplication::processEvents();
        state.PauseTiming();
        const bool ok = WindowHolds(state, window, count);
        CloseWindow(window);
        state.ResumeTiming();
        if (!ok)
            break;
    }
}

// From the listing command to the listing window painted, all records in its cells.
void ListingFill(benchmark::State& state, int kind, int count)
{
    Stage();
    PlaceFile(kind, count);
    TRecordWindow* window = OpenWindow(kind);
    QApplication::processEvents();
    if (!WindowHolds(state, window, count))
        return;
    CloseOnFirstPaint closer(Listing);
    for (auto _ : state)
        ListRecords(window->List());
    const int columns = Listing->ColCount();
    if (columns <= 0 || Listing->ListingCells.size() != qsizetype(count + 1) * columns)
        state.SkipWithError("the listing does not hold every record");
    CloseWindow(window);
}

// Printing the listing of `count` records to a PDF file.
void PrintToPdf(benchmark::State& state, int kind, int count)
{
    Stage();
    PlaceFile(kind, count);
    TRecordWindow* window = OpenWindow(kind);
    QApplication::processEvents();
    if (!WindowHolds(state, window, count))
        return;
    {
        CloseOnFirstPaint closer(Listing);
        ListRecords(window->List());
    }
    const QString pdf = QString::fromStdString(BenchFolder()) + QStringLiteral("/listing.pdf");
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        if (!Listing->PrintListing(printer, CurrentPrintFont())) {
            state.SkipWithError("printing failed");
            break;
        }
    }
    if (QFile(pdf).size() < 1000)
        state.SkipWithError("the PDF is empty");
    CloseWindow(window);
}

// A shopping list of `count` rows across the categories keyed by type or name,
// as Shopping.csv.
void PlaceShoppingList(int count)
{
    std::vector<uint8_t> typed;
    for (uint8_t category = 0; category < CategoryCount; ++category)
        if (!CategoryHasValueKey(category))
            typed.push_back(category);
    std::vector<TShoppingRow> rows;
    for (int i = 0; i < count; ++i) {
        TShoppingRow row;
        row.Category = typed[size_t(i) % typed.size()];
        row.Part = "PART" + std::to_string(i);
        row.Quantity = int16_t(1 + i % 50);
        row.Notes = "shop " + std::to_string(i % 7);
        row.Added = "2024-05-17";
        rows.push_back(std::move(row));
    }
    WriteWholeFile(ShoppingFileName, ShoppingCsvText(rows));
}

// From File > Shoping List to the window painted: the file read, the table
// filled and sorted.
void OpenShoppingList(benchmark::State& state, int count)
{
    Stage();
    PlaceShoppingList(count);
    for (auto _ : state) {
        TShoppingListModel model(ShoppingFileName);
        QPointer<TShoppingListWindow> window = new TShoppingListWindow(model);
        Stage().area.addSubWindow(window);
        window->show();
        window->Open();
        QApplication::processEvents();
        state.PauseTiming();
        const bool ok = model.rowCount() == count;
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete window.data();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the window does not hold every row");
            break;
        }
    }
}

// Presses the default button of the import dialog and of its preview as soon as
// each is shown, as a user who has chosen the file presses Check and Import;
// the clock starts with the press of Check.
class PressOnShow : public QObject
{
public:
    PressOnShow() { qApp->installEventFilter(this); }
    ~PressOnShow() override { qApp->removeEventFilter(this); }
    QElapsedTimer clock;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QString name = watched->objectName();
        if (event->type() == QEvent::Show &&
            (name == QLatin1String("ImportDlg") || name == QLatin1String("ImportPreviewDlg"))) {
            auto* button = static_cast<QWidget*>(watched)->findChild<QAbstractButton*>(
                QStringLiteral("OKBtn"));
            const bool check = name == QLatin1String("ImportDlg");
            QMetaObject::invokeMethod(
                button,
                [this, button, check] {
                    if (check)
                        clock.start();
                    button->click();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

// A CSV file of TSortedList::MaxListSize rows of `kind`, imported through the
// import dialog into the category's data file (no window open) or into its open
// window's list: from Check to the import done (the preview shown, the records
// added, the data file saved or the window showing its record). Into a window,
// each import is followed by Python's csv module reading the same file into a
// list of rows (a process started beforehand, its first read untimed), so that
// both see the same machine state: its mean is the counter python_ms.
void ImportDialog(benchmark::State& state, int kind, bool intoWindow)
{
    Stage();
    const uint8_t category = BenchCategory(kind);
    const int rows = TRecordList::MaxListSize;
    const std::string dataFile(Categories.at(category).DataFile);
    {
        PlaceFile(kind, rows);
        auto list = CreateRecordList(static_cast<uint8_t>(kind));
        list->CategoryIndex = category;
        list->LoadDataFile();
        ExportRecords(*list, "import.csv");
    }
    std::optional<TPythonCsvReader> python;
    double pythonSeconds = 0;
    long pythonRows = 0;
    try {
        if (intoWindow) {
            python.emplace("import.csv");
            python->Read(pythonRows); // Python's first read warms its caches
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    TFrameCategoryLists lists(Stage().area);
    TImportDlg dialog(lists, &Stage().area);
    dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("import.csv"));
    auto* box = dialog.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    box->setCurrentIndex(box->findData(int(category)));
    PressOnShow presser;
    for (auto _ : state) {
        std::remove(dataFile.c_str());
        TRecordWindow* window = intoWindow ? OpenWindow(kind) : nullptr;
        QApplication::processEvents();
        const bool imported = dialog.Execute();
        state.SetIterationTime(static_cast<double>(presser.clock.nsecsElapsed()) / 1e9);
        const int count = window ? window->List().Count() : [&] {
            auto list = CreateRecordList(static_cast<uint8_t>(kind));
            list->CategoryIndex = category;
            list->LoadDataFile();
            return list->Count();
        }();
        if (window)
            CloseWindow(window);
        if (!imported || count != rows) {
            state.SkipWithError("the import did not add every row");
            return;
        }
        if (python) {
            try {
                pythonSeconds += python->Read(pythonRows);
            } catch (const std::exception& error) {
                state.SkipWithError(error.what());
                return;
            }
            if (pythonRows != rows + 1) {
                state.SkipWithError("python3 did not read every row");
                return;
            }
        }
    }
    if (python)
        state.counters["python_ms"] =
            benchmark::Counter(pythonSeconds * 1e3, benchmark::Counter::kAvgIterations);
}

// `count` records of `kind` that a Parts.csv can name one by one. Of the value
// codes only those the program itself writes: one code per value (no trailing
// zero in the mantissa: the program writes 10R as 1001, never as 10) with a
// display form. A record of code 10 would show as 10R, and its row would name
// the record of 1001.
std::vector<BenchRecord> NameableRecords(int kind, int count)
{
    if (kind != 2)
        return MakeRecords(kind, count);
    const int notation = CategoryNotation(BenchCategory(kind));
    std::vector<BenchRecord> records = MakeRecords(kind, 17 * 999); // every code generated
    std::erase_if(records, [notation](const BenchRecord& r) {
        const std::string shown = ValueCodeToStr(r.Value, notation);
        return shown.front() == '?' || StrToValueCode(shown, notation) != r.Value;
    });
    if (records.size() < static_cast<size_t>(count))
        throw std::invalid_argument("too few values with a display form");
    // Every n-th one, so that the records spread over the exponents.
    std::vector<BenchRecord> picked;
    picked.reserve(static_cast<size_t>(count));
    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
        picked.push_back(std::move(records[i * records.size() / static_cast<size_t>(count)]));
    return picked;
}

// A Parts.csv of `rows` rows: a location, a minimum and a datasheet for every
// record of the kind's category, the rest for parts of other categories.
void PlacePartFacts(int kind, int records, int rows)
{
    const uint8_t category = BenchCategory(kind);
    auto list = CreateRecordList(static_cast<uint8_t>(kind));
    list->CategoryIndex = category;
    list->LoadDataFile();
    std::string text = "Category,Part,Location,Minimum,Datasheet\r\n";
    const std::string caption(Categories.at(category).Name);
    for (int i = 0; i < list->Count() && i < records; ++i) {
        const std::string part = ShownPart(PartKeyOfRecord(*list, i));
        text += caption + ",\"" + part + "\",Drawer " + std::to_string(i % 40) + "," +
                std::to_string(i % 20) + ",https://example.com/sheets/" + std::to_string(i) +
                ".pdf\r\n";
    }
    const uint8_t other = category == 0 ? 1 : 0;
    for (int i = records; i < rows; ++i)
        text += std::string(Categories.at(other).Name) + ",OTHER" + std::to_string(i) + ",Box " +
                std::to_string(i % 90) + ",,\r\n";
    WriteWholeFile(PartFactsFileName, text);
}

// The timed loop on its own, so that callgrind can count it alone
// (--toggle-collect='*ShowRecords*').
[[gnu::noinline]] void ShowRecords(benchmark::State& state, QAbstractButton* next,
                                   QAbstractButton* first, bool painted)
{
    for (auto _ : state) {
        if (!next->isEnabled())
            first->click();
        next->click();
        if (painted)
            QApplication::processEvents();
    }
}

// Showing the next record (the bar's Next: the screen stored, the next record
// shown), with a Parts.csv of 50 000 rows that has facts for every record, or
// with none: what the facts row costs a record shown. Painted: the window is
// also painted after each record, as when records are shown one by one rather
// than as fast as keys repeat.
void ShowNextRecord(benchmark::State& state, int kind, bool withFacts, bool painted)
{
    Stage();
    // Of the generated value codes some 9 100 pass NameableRecords (the value
    // field's parser takes no T, and many codes are a second code of a value).
    const int count = kind == 2 ? 9000 : 10000;
    WriteWholeFile(std::string(Categories.at(BenchCategory(kind)).DataFile),
                   EncodeFile(kind, NameableRecords(kind, count)));
    std::remove(PartFactsFileName);
    if (withFacts)
        PlacePartFacts(kind, count, 50000);
    // The program's facts were read by an earlier run: read them again.
    PartFacts().Load();
    TRecordWindow* window = OpenWindow(kind);
    QApplication::processEvents();
    if (!WindowHolds(state, window, count))
        return;
    auto* next = window->findChild<QAbstractButton*>(QStringLiteral("SpeedButton5"));
    auto* first = window->findChild<QAbstractButton*>(QStringLiteral("SpeedButton1"));
    ShowRecords(state, next, first, painted);
    // Every line read, one row for each record and each part of the other category.
    const bool shown =
        !withFacts || (PartFacts().LoadReport().Complete() && PartFacts().Rows().size() == 50000);
    CloseWindow(window);
    std::remove(PartFactsFileName);
    if (!shown)
        state.SkipWithError("the record's facts were not shown");
}

} // namespace

void RegisterUiBenchmarks()
{
    // Kind 1 has a text key and an amount, kind 2 a value key and the least to
    // show besides, kind 7 no amount to warn of.
    for (int kind : {1, 2, 7})
        for (bool painted : {false, true}) {
            if (painted && kind != 2)
                continue;
            for (bool withFacts : {false, true})
                benchmark::RegisterBenchmark(("show_record/k" + std::to_string(kind) + "/" +
                                              (withFacts ? "facts" : "no_facts") +
                                              (painted ? "/painted" : ""))
                                                 .c_str(),
                                             ShowNextRecord, kind, withFacts, painted)
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime()
                    ->MinTime(0.5);
        }
    for (int kind : {1, 2, 7})
        for (bool intoWindow : {false, true})
            benchmark::RegisterBenchmark(("import_dialog/k" + std::to_string(kind) + "/n" +
                                          std::to_string(TRecordList::MaxListSize) + "/" +
                                          (intoWindow ? "window" : "file"))
                                             .c_str(),
                                         ImportDialog, kind, intoWindow)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->MinTime(0.3);
    for (int kind : {1, 2, 7}) {
        const std::string tail = "/k" + std::to_string(kind);
        benchmark::RegisterBenchmark(("window" + tail + "/n10000").c_str(), OpenCategoryWindow,
                                     kind, 10000)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.3);
        benchmark::RegisterBenchmark(("listing" + tail + "/n10000").c_str(), ListingFill, kind,
                                     10000)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.3);
    }
    benchmark::RegisterBenchmark("shopping/n2000", OpenShoppingList, 2000)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.3);
    for (int kind : {1, 7})
        benchmark::RegisterBenchmark(("print/k" + std::to_string(kind) + "/n1000").c_str(),
                                     PrintToPdf, kind, 1000)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.3);
}
