// SPDX-License-Identifier: GPL-3.0-or-later

// The memory a category window adds to the program: a fresh process (the
// benchmark program run as a child) starts the frame as Vexal does, opens the
// category through its menu entry, lets the window paint, and reports how far
// its resident memory, the private part of it and its heap grew, against the
// size of the data file.
//
// The first window of a run also pays what the windows after it share: fonts,
// the style's cached pictures, icons, Parts.csv read on first use, and the
// library code its controls run paged in. Three children measure one window:
// "first" opens it as the run's first window; "warm" first opens and closes a
// window of Fixed Capacitors, a kind that none of the measured ones is, so
// that the kind's own controls, their pictures and code still count; "again"
// first opens and closes the same category, leaving what the window alone
// holds while it is open.

#include "Bench.h"
#include "BenchData.h"

#include "shell/MainForm.h"
#include "shell/MenuTable.h"
#include "shell/Startup.h"
#include "shell/VexalApplication.h"
#include "store/Categories.h"
#include "store/Messages.h"
#include "windows/RecordWindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMdiArea>
#include <QPointer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The category that warms the process up: kind 4, which no measured kind shares.
constexpr uint8_t WarmUpCategory = 15;

struct TMemory
{
    double Resident = 0; // bytes resident (/proc/self/status VmRSS)
    double Private = 0;  // of them, the process's own (RssAnon: heap, stacks)
    double Heap = 0;     // bytes in use by malloc (mallinfo2: arenas and mmapped blocks)
};

TMemory MemoryNow()
{
    TMemory memory;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        double kb = 0;
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "VmRSS: %lf kB", &kb) == 1)
                memory.Resident = kb * 1024;
            else if (std::sscanf(line, "RssAnon: %lf kB", &kb) == 1)
                memory.Private = kb * 1024;
        }
        std::fclose(status);
    }
    const struct mallinfo2 info = ::mallinfo2();
    memory.Heap = static_cast<double>(info.uordblks + info.hblkhd);
    return memory;
}

// The memory before a window opens: what malloc holds free goes back to the
// system first, so that the window's allocations show in the resident figure
// instead of reusing pages that are already resident.
TMemory MemoryBefore()
{
    QApplication::processEvents();
    ::malloc_trim(0);
    return MemoryNow();
}

// Notes the first paint of `target`, or of any category window.
class TPaintWatch : public QObject
{
public:
    explicit TPaintWatch(QObject* target = nullptr) : target(target)
    {
        qApp->installEventFilter(this);
    }
    ~TPaintWatch() override { qApp->removeEventFilter(this); }

    // Lets events run until the paint, for five seconds at most.
    bool Wait() const
    {
        QElapsedTimer waited;
        waited.start();
        while (!painted && waited.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::processEvents();
        return painted;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint &&
            (target ? watched == target : qobject_cast<TRecordWindow*>(watched) != nullptr))
            painted = true;
        return false;
    }

private:
    QObject* target;
    bool painted = false;
};

// Opens `category` as the user does, through its menu entry, and waits for
// the window to paint.
TRecordWindow* OpenThroughMenu(TMainForm& frame, uint8_t category)
{
    const char* name = nullptr;
    for (const TMenuItem& item : MenuItems)
        if (item.Command == TMenuCommand::Category && item.Category == category)
            name = item.Name;
    auto* action = name ? frame.findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
    if (!action)
        throw std::runtime_error("no menu entry for the category");
    TPaintWatch watch;
    action->trigger();
    const bool painted = watch.Wait();
    for (QMdiSubWindow* child : frame.MdiArea()->subWindowList()) {
        auto* window = qobject_cast<TRecordWindow*>(child);
        if (window && window->Category() == category && painted)
            return window;
    }
    throw std::runtime_error("the category window did not paint");
}

void CloseWindow(TRecordWindow* window)
{
    QPointer<TRecordWindow> guard(window);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    if (guard)
        throw std::runtime_error("the category window did not close");
}

std::string ChildFolder(int kind)
{
    return BenchFolder() + "/window-memory-k" + std::to_string(kind);
}

// How a child runs: the measured window as the run's first, after a window of
// another kind was opened and closed, or after a window of its own category was.
constexpr const char* const ChildModes[] = {"first", "warm", "again"};

TMemory RunChild(const std::string& mode, int kind, int count)
{
    const std::vector<double> added =
        RunBenchChild("--window-child=" + mode + "," + std::to_string(kind) + "," +
                          std::to_string(count) + "," + ChildFolder(kind),
                      ChildFolder(kind) + "/figures.out", 3, "a window's memory");
    return {added[0], added[1], added[2]};
}

// The window of `kind` on `count` records: the memory it adds in each of the
// child modes (counters in bytes: resident_bytes, private_bytes, heap_bytes of
// the warm mode, the others prefixed with the mode).
void WindowMemory(benchmark::State& state, int kind, int count)
{
    const std::string folder = ChildFolder(kind);
    const std::string file = EncodeFile(kind, MakeRecords(kind, count));
    const std::string dataFile(Categories.at(BenchCategory(kind)).DataFile);
    std::map<std::string, TMemory> sums;
    for (auto _ : state) {
        for (const std::string mode : ChildModes) {
            // Each child starts from the same folder: only the measured data file.
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            WriteWholeFile(folder + "/" + dataFile, file);
            try {
                const TMemory added = RunChild(mode, kind, count);
                TMemory& sum = sums[mode];
                sum.Resident += added.Resident;
                sum.Private += added.Private;
                sum.Heap += added.Heap;
            } catch (const std::exception& error) {
                state.SkipWithError(error.what());
                return;
            }
        }
    }
    const double n = static_cast<double>(state.iterations());
    for (const auto& [mode, sum] : sums) {
        const std::string prefix = mode == "warm" ? "" : mode + "_";
        state.counters[prefix + "resident_bytes"] = sum.Resident / n;
        state.counters[prefix + "private_bytes"] = sum.Private / n;
        state.counters[prefix + "heap_bytes"] = sum.Heap / n;
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
    std::filesystem::remove_all(folder);
}

} // namespace

int WindowChildMain(const std::string& request, int& argc, char** argv)
{
    char mode[16] = {};
    int kind = 0;
    int count = 0;
    char folder[512] = {};
    if (std::sscanf(request.c_str(), "%15[a-z],%d,%d,%511s", mode, &kind, &count, folder) != 4)
        return 2;
    if (::chdir(folder) != 0)
        return 2;
    const std::string how = mode;
    const uint8_t category = BenchCategory(kind);

    TVexalApplication app(argc, argv);
    int messages = 0;
    InstallMessagePresenter([&](TMessage) { ++messages; });
    bool failed = false;
    InstallErrorPassOn([&](const std::exception_ptr&) { failed = true; });

    TMemory added;
    {
        TMainForm frame;
        TStartupDialogs dialogs(&frame);
        TPaintWatch framePainted(&frame);
        frame.show();
        if (!framePainted.Wait())
            return 3;
        try {
            if (how == "warm")
                CloseWindow(OpenThroughMenu(frame, WarmUpCategory));
            else if (how == "again")
                CloseWindow(OpenThroughMenu(frame, category));
            const TMemory before = MemoryBefore();
            // For a heap profile of the window: the process ends here, with or
            // without the window, everything still allocated (heaptrack -d).
            const QByteArray exitHere = qgetenv("VEXAL_BENCH_WINDOW_EXIT");
            if (exitHere == "before")
                ::_exit(0);
            TRecordWindow* window = OpenThroughMenu(frame, category);
            const TMemory after = MemoryNow();
            if (exitHere == "after")
                ::_exit(0);
            if (failed || window->LoadFailed() || window->List().Count() != count)
                return 3;
            added = {after.Resident - before.Resident, after.Private - before.Private,
                     after.Heap - before.Heap};
            CloseWindow(window);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 3;
        }
    }
    if (messages)
        return 3;
    FILE* out = std::fopen("figures.out", "w");
    if (!out)
        return 4;
    std::fprintf(out, "%.0f %.0f %.0f\n", added.Resident, added.Private, added.Heap);
    std::fclose(out);
    return 0;
}

void RegisterWindowMemoryBenchmarks()
{
    for (int kind : FileKinds)
        benchmark::RegisterBenchmark(("window_memory/k" + std::to_string(kind) + "/n10000").c_str(),
                                     WindowMemory, kind, 10000)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
}
