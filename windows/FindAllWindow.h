// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The window that finds a part in every category at once: a search field and a
// table of the records found, brought up to date as the user types. The search
// runs on a worker thread (see store/CategorySearch.h for what it reads); Enter
// or a double click on a record opens it in its category's window. A label's
// code typed into the field (a scanner types it, then Enter) opens its part or
// its storage location at once.

#include <QFuture>
#include <QMdiSubWindow>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "store/CategorySearch.h"

class QLabel;
class QLineEdit;
class QTableView;
class QTimer;
class TRecordWindow;
class TSearchResultModel;
template <typename T> class QFutureWatcher;

// The help context of the window and of its menu command.
inline constexpr int FindAllHelpContext = 70;

class TFindAllWindow : public QMdiSubWindow
{
    Q_OBJECT
public:
    // Opens the window of a category (the frame's category command); the
    // window then looks for it among the MDI area's children.
    using TOpenCategory = std::function<void(uint8_t category)>;
    // Shows a storage location (the frame's Storage Locations window).
    using TOpenLocation = std::function<void(const std::string& location)>;

    TFindAllWindow(std::shared_ptr<TCategorySearch> search, TOpenCategory openCategory,
                   QWidget* parent = nullptr);
    ~TFindAllWindow() override;

    // How long typing must pause before a search starts.
    static constexpr int TypingPauseMs = 150;

    // The keyboard to the search field, its text selected.
    void FocusSearchField();
    // Opens the record of result row `row` in its category's window, the
    // cursor on it. False when it could not (no such row, no such record any more).
    bool OpenHit(int row);
    void SetOpenLocation(TOpenLocation open) { openLocation = std::move(open); }
    // When `text` is a label's code: opens its part's record or its location
    // and returns true (the count line says when the part is not there).
    bool OpenCode(const QString& text);
    // True while typing has changed the query and its results are not shown yet.
    bool SearchPending() const;

    const TSearchResultModel& Results() const { return *model; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TSearchRun
    {
        uint64_t Generation = 0;
        TSearchResult Result;
    };

    void BuildControls();
    void QueryChanged();
    void StartSearch();
    void SearchFinished();
    void ShowResult(TSearchResult result);
    static QString NothingFoundText(const QString& query);
    void StoreOpenWindows();
    void OpenCurrentHit();

    std::shared_ptr<TCategorySearch> search;
    TOpenCategory openCategory;
    TOpenLocation openLocation;

    QLineEdit* SearchEdit = nullptr;
    QTableView* ResultTable = nullptr;
    QLabel* NotesLabel = nullptr;
    QLabel* CountLabel = nullptr;
    TSearchResultModel* model = nullptr;
    QTimer* typingPause = nullptr;
    QFutureWatcher<TSearchRun>* watcher = nullptr;
    QFuture<void> warmUp;

    // The run whose results may be shown; every older run is stale.
    uint64_t generation = 0;
    bool running = false;
    std::shared_ptr<std::atomic<bool>> cancel;
    // Enter was pressed in the field before its results came: open the first.
    bool openWhenShown = false;
};
