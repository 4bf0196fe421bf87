// SPDX-License-Identifier: GPL-3.0-or-later

#include "windows/FindAllWindow.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "store/LabelCode.h"
#include "store/PartCheck.h"
#include "store/PartFacts.h"
#include "store/SearchIndex.h"
#include "widgets/Accessible.h"
#include "widgets/CategoryText.h"
#include "widgets/Icons.h"
#include "windows/CategoryWindows.h"
#include "windows/Find.h"
#include "windows/PartFactsFile.h"
#include "windows/RecordWindow.h"
#include "windows/SearchResultModel.h"

namespace {
// A query's text is at most a line: longer input is no search anyone types.
constexpr int MaxQueryLength = 255;

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The parts kept at a location in which every word of `query` occurs.
std::vector<TPartKey> PartsAtMatchingLocations(const std::string& query)
{
    const TSearchQuery words(query);
    std::vector<TPartKey> parts;
    if (words.Empty())
        return parts;
    TPartFacts& facts = PartFacts();
    for (const TLocationCount& location : facts.Locations()) {
        const std::string folded = FoldForSearch(location.Location);
        bool all = true;
        for (size_t w = 0; w < words.Words().size() && all; ++w)
            all = words.Occurs(w, folded);
        if (!all)
            continue;
        for (TPartFactsRow& row : facts.PartsAt(location.Location))
            parts.push_back(std::move(row.Part));
    }
    return parts;
}

// "some records of X could not be read" as a sentence of its own.
QString AsSentence(const std::string& note)
{
    QString text = QString::fromStdString(note);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text + QLatin1Char('.');
}
} // namespace

TFindAllWindow::TFindAllWindow(std::shared_ptr<TCategorySearch> s, TOpenCategory open,
                               QWidget* parent)
    : QMdiSubWindow(parent), search(std::move(s)), openCategory(std::move(open))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FindAllWindow"));
    setWindowTitle(tr("Find in All Categories"));
    setWindowIcon(IconByName(QStringLiteral("glyph-find")));
    BuildControls();
    resize(640, 360);

    typingPause = new QTimer(this);
    typingPause->setSingleShot(true);
    typingPause->setInterval(TypingPauseMs);
    connect(typingPause, &QTimer::timeout, this, &TFindAllWindow::StartSearch);
    watcher = new QFutureWatcher<TSearchRun>(this);
    connect(watcher, &QFutureWatcher<TSearchRun>::finished, this, &TFindAllWindow::SearchFinished);
    connect(SearchEdit, &QLineEdit::textChanged, this, &TFindAllWindow::QueryChanged);
    // Coming back to this window: what was typed meanwhile in a category window
    // goes into its list, and the results follow it.
    connect(this, &QMdiSubWindow::aboutToActivate, this, [this] {
        StoreOpenWindows();
        if (!SearchEdit->text().trimmed().isEmpty())
            StartSearch();
    });

    // Every data file read while the user begins to type, so that the first
    // keystroke finds the indexes ready.
    if (search) {
        search->CaptureOpenLists();
        warmUp = QtConcurrent::run([search = search] { search->Find({}); });
    }
}

TFindAllWindow::~TFindAllWindow()
{
    if (cancel)
        cancel->store(true);
    // The runs hold the search and their cancel flag themselves, so one that
    // is still going is safe; waiting for the last keeps the end of the window
    // from racing it. (A run whose result was taken has no future to wait on.)
    watcher->disconnect(this);
    if (running)
        watcher->waitForFinished();
    warmUp.waitForFinished();
}

void TFindAllWindow::BuildControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    client->setProperty("helpContext", FindAllHelpContext);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(8, 8, 8, 6);
    column->setSpacing(6);

    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("Fin&d:"), client);
    label->setObjectName(QStringLiteral("SearchLabel"));
    SearchEdit = new QLineEdit(client);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->setMaxLength(MaxQueryLength);
    SearchEdit->setClearButtonEnabled(true);
    SearchEdit->setAccessibleName(AccessibleCaption(label->text()));
    SearchEdit->setAccessibleDescription(
        tr("A part, a value or words of its notes; every word must match"));
    SearchEdit->setStatusTip(tr("Type a part, a value or words of its notes: every word must "
                                "match. Down goes to the records found"));
    SearchEdit->installEventFilter(this);
    label->setBuddy(SearchEdit);
    row->addWidget(label);
    row->addWidget(SearchEdit, 1);
    column->addLayout(row);

    model = new TSearchResultModel(this);
    model->LocationOf = [](const TSearchHit& hit) {
        const TPartKey part = CategoryHasValueKey(hit.Category)
                                  ? PartKeyOfCode(hit.Category, hit.Value)
                                  : PartKeyOfText(hit.Category, hit.KeyBytes);
        return QString::fromStdString(PartFacts().Facts(part).Location);
    };
    ResultTable = new QTableView(client);
    ResultTable->setObjectName(QStringLiteral("ResultTable"));
    ResultTable->setModel(model);
    ResultTable->setAccessibleName(tr("Records found"));
    ResultTable->setStatusTip(tr("The records found: Enter or a double click opens one in its "
                                 "category window"));
    ResultTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    ResultTable->setSelectionMode(QAbstractItemView::SingleSelection);
    ResultTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultTable->setTabKeyNavigation(false);
    ResultTable->setWordWrap(false);
    ResultTable->setAlternatingRowColors(true);
    ResultTable->setTextElideMode(Qt::ElideRight);
    // Fixed row heights and column widths: a hundred thousand rows cost nothing
    // to show, where sizing to contents would measure every one of them.
    ResultTable->verticalHeader()->hide();
    ResultTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ResultTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* header = ResultTable->horizontalHeader();
    header->setStretchLastSection(true);
    header->setSectionsClickable(false);
    header->resizeSection(TSearchResultModel::CategoryColumn, 150);
    header->resizeSection(TSearchResultModel::KeyColumn, 120);
    header->resizeSection(TSearchResultModel::AmountColumn, 64);
    header->resizeSection(TSearchResultModel::LocationColumn, 100);
    ResultTable->installEventFilter(this);
    connect(ResultTable, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { OpenHit(index.row()); });
    column->addWidget(ResultTable, 1);

    NotesLabel = new QLabel(client);
    NotesLabel->setObjectName(QStringLiteral("NotesLabel"));
    NotesLabel->setAccessibleName(tr("Notes"));
    NotesLabel->setTextFormat(Qt::PlainText);
    NotesLabel->setWordWrap(true);
    NotesLabel->hide();
    column->addWidget(NotesLabel);

    CountLabel = new QLabel(client);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    CountLabel->setAccessibleName(tr("Records found"));
    CountLabel->setTextFormat(Qt::PlainText);
    column->addWidget(CountLabel);

    QWidget::setTabOrder(SearchEdit, ResultTable);
    setWidget(client);
    setFocusProxy(SearchEdit);
}

void TFindAllWindow::FocusSearchField()
{
    SearchEdit->setFocus(Qt::OtherFocusReason);
    SearchEdit->selectAll();
}

bool TFindAllWindow::SearchPending() const
{
    return typingPause->isActive() || running;
}

void TFindAllWindow::QueryChanged()
{
    // What a run still going finds is for a text that is no longer there.
    if (running) {
        cancel->store(true);
        ++generation;
        running = false;
    }
    // An Enter pressed for the text before is not one for this text.
    openWhenShown = false;
    if (SearchEdit->text().trimmed().isEmpty()) {
        typingPause->stop();
        ShowResult({});
        return;
    }
    typingPause->start();
}

void TFindAllWindow::StartSearch()
{
    typingPause->stop();
    if (!search)
        return;
    if (cancel)
        cancel->store(true);
    cancel = std::make_shared<std::atomic<bool>>(false);
    const uint64_t run = ++generation;
    // The open lists are read here, on their own thread; the worker only
    // searches what this took.
    search->CaptureOpenLists();
    const QByteArray query = SearchEdit->text().toUtf8();
    std::string text(query.constData(), size_t(query.size()));
    // The facts belong to this thread: the parts at a matching location are
    // taken here, and the worker finds their records.
    std::vector<TPartKey> kept = PartsAtMatchingLocations(text);
    running = true;
    watcher->setFuture(QtConcurrent::run(
        [search = search, cancel = cancel, run, text = std::move(text), kept = std::move(kept)] {
            TSearchResult found = search->Find(text, cancel.get());
            if (!kept.empty() && !found.Cancelled)
                found.Hits.Merge(search->FindParts(kept, text, cancel.get()).Hits);
            return TSearchRun{run, std::move(found)};
        }));
}

void TFindAllWindow::SearchFinished()
{
    TSearchRun finished = watcher->future().takeResult();
    // A run that a newer one replaced: its results are stale.
    if (finished.Generation != generation || finished.Result.Cancelled)
        return;
    running = false;
    ShowResult(std::move(finished.Result));
    if (std::exchange(openWhenShown, false) && model->rowCount() > 0)
        OpenHit(0);
}

// "No record found", and how the words were read as values, so that a user who
// typed 4.7k sees what was looked for.
QString TFindAllWindow::NothingFoundText(const QString& query)
{
    const QByteArray bytes = query.toUtf8();
    const std::string readings =
        TSearchQuery(std::string_view(bytes.constData(), size_t(bytes.size()))).ValueReadings();
    if (readings.empty())
        return tr("No record found");
    return tr("No record found (read %1)").arg(QString::fromStdString(readings));
}

void TFindAllWindow::ShowResult(TSearchResult result)
{
    QStringList notes;
    for (const std::string& note : result.Notes)
        notes << AsSentence(note);
    model->SetResult(std::move(result));
    NotesLabel->setText(notes.join(QLatin1Char('\n')));
    NotesLabel->setVisible(!notes.isEmpty());
    const int count = model->rowCount();
    if (SearchEdit->text().trimmed().isEmpty())
        CountLabel->clear();
    else if (count == 0)
        CountLabel->setText(NothingFoundText(SearchEdit->text()));
    else if (count == 1)
        CountLabel->setText(tr("1 record found"));
    else
        CountLabel->setText(tr("%1 records found").arg(count));
    // The first record is the one Enter opens until the user picks another.
    if (count > 0)
        ResultTable->setCurrentIndex(model->index(0, 0));
}

void TFindAllWindow::StoreOpenWindows()
{
    if (!mdiArea())
        return;
    for (QMdiSubWindow* child : mdiArea()->subWindowList()) {
        auto* window = qobject_cast<TRecordWindow*>(child);
        // A schematic being typed in is added by its store: it waits for the
        // user to finish it in its own window.
        if (window && !window->isHidden() && !window->NewSchematicMode())
            window->StoreRecord();
    }
}

bool TFindAllWindow::OpenHit(int row)
{
    const TSearchHit* hit = model->Hit(row);
    if (!hit)
        return false;
    // Opening a category lets queued events run, a finished search among them:
    // what the hit points to may be gone by then.
    const uint8_t category = hit->Category;
    const std::string keyText(hit->KeyBytes);
    const int16_t valueCode = hit->Value;
    const QString shownKey = FromUtf8(hit->Key);
    QPointer<TFindAllWindow> self = this;
    TRecordWindow* window = ActivateCategoryWindow(mdiArea(), category, openCategory);
    if (!window || !self)
        return false;
    if (GoToRecord(*window, keyText, valueCode))
        return true;
    // Deleted in its window since the search ran.
    CountLabel->setText(tr("%1 is no longer in %2").arg(shownKey, CategoryName(category)));
    return false;
}

bool TFindAllWindow::OpenCode(const QString& text)
{
    const QByteArray typed = text.toUtf8();
    const std::optional<TLabelCode> code =
        ParseLabelCode(std::string_view(typed.constData(), size_t(typed.size())));
    if (!code)
        return false;
    if (code->What == TLabelCode::Kind::Location) {
        if (openLocation)
            openLocation(code->Text);
        return true;
    }
    const TPartCheck part = CheckPart(code->Category, code->Text, TPartLimit::Stored);
    const QString shown = FromUtf8(part.Ok ? part.Shown : code->Text);
    QPointer<TFindAllWindow> self = this;
    TRecordWindow* window =
        part.Ok ? ActivateCategoryWindow(mdiArea(), code->Category, openCategory) : nullptr;
    if (!self)
        return true;
    if (!window || !GoToRecord(*window, part.Key, part.Code))
        CountLabel->setText(tr("%1 is not in %2").arg(shown, CategoryName(code->Category)));
    return true;
}

void TFindAllWindow::OpenCurrentHit()
{
    const QModelIndex current = ResultTable->currentIndex();
    OpenHit(current.isValid() ? current.row() : 0);
}

bool TFindAllWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QMdiSubWindow::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!plain)
        return QMdiSubWindow::eventFilter(watched, event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == SearchEdit) {
        if (key->key() == Qt::Key_Down && model->rowCount() > 0) {
            ResultTable->setFocus(Qt::TabFocusReason);
            if (!ResultTable->currentIndex().isValid())
                ResultTable->setCurrentIndex(model->index(0, 0));
            return true;
        }
        if (enter && OpenCode(SearchEdit->text()))
            return true;
        if (enter) {
            // Enter before the results of what was typed came: open the first of them.
            if (SearchPending()) {
                openWhenShown = true;
                if (typingPause->isActive())
                    StartSearch();
            } else {
                OpenCurrentHit();
            }
            return true;
        }
    } else if (watched == ResultTable) {
        if (enter) {
            OpenCurrentHit();
            return true;
        }
        if (key->key() == Qt::Key_Up && ResultTable->currentIndex().row() <= 0) {
            FocusSearchField();
            return true;
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}
