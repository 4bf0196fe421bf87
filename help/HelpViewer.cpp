// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/HelpViewer.h"

#include "help/HelpPlacement.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace {
const QLatin1String CollectionName(CollectionFileName);
const QLatin1String DocumentationName(DocumentationFileName);
const QString ContentsId = QStringLiteral("Vexal___Contents");
// The size the window is made with; opened from a dialog it is never smaller.
constexpr QSize NormalSize(860, 580);

// A text browser that reads its pages and pictures out of the help engine.
class HelpBrowser : public QTextBrowser
{
public:
    HelpBrowser(QHelpEngine* engine, QWidget* parent) : QTextBrowser(parent), engine(engine)
    {
        setOpenLinks(true);
        setOpenExternalLinks(false);
    }

    QVariant loadResource(int type, const QUrl& name) override
    {
        if (name.scheme() == QLatin1String("qthelp"))
            return engine->fileData(name);
        return QTextBrowser::loadResource(type, name);
    }

    void doSetSource(const QUrl& url, QTextDocument::ResourceType type) override
    {
        // Links out of the help (a web address) go to the desktop's browser.
        if (url.scheme() != QLatin1String("qthelp") && !url.isRelative()) {
            QDesktopServices::openUrl(url);
            return;
        }
        QTextBrowser::doSetSource(url, type);
    }

private:
    QHelpEngine* engine;
};

// The engine keeps its full-text index beside the collection and writes
// settings into it, so it works on a copy in the user's cache: the installed
// collection may sit in a folder nobody can write to. The copy is renewed
// whenever the installed files change. Returns "" when no copy can be made.
QString WritableCopy(const QString& collectionFile)
{
    const QFileInfo source(collectionFile);
    const QString sourceDocs = source.dir().filePath(DocumentationName);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return {};
    QDir dir(cache + QStringLiteral("/Vexal/help"));
    if (!dir.mkpath(QStringLiteral(".")))
        return {};
    for (const QString& from : {collectionFile, sourceDocs}) {
        const QFileInfo in(from);
        const QString to = dir.filePath(in.fileName());
        const QFileInfo out(to);
        if (out.exists() && out.size() == in.size() && out.lastModified() == in.lastModified())
            continue;
        QFile::remove(to);
        if (!QFile::copy(from, to))
            return {};
        QFile copy(to);
        copy.setPermissions(copy.permissions() | QFileDevice::WriteOwner);
        if (copy.open(QIODevice::ReadWrite))
            copy.setFileTime(in.lastModified(), QFileDevice::FileModificationTime);
        // A renewed collection makes the old search index stale.
        QDir(dir.filePath(QStringLiteral(".vexal"))).removeRecursively();
    }
    return dir.filePath(CollectionName);
}

QToolButton* MakeButton(QWidget* parent, const QString& name, QStyle::StandardPixmap icon,
                        const QString& text, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setText(text);
    button->setStatusTip(hint);
    button->setAccessibleName(text);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}
} // namespace

THelpViewer::THelpViewer(const THelpServices& services, const QString& collectionFile)
    : services(services)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("Vexal Help"));
    setWindowIcon(services.WindowIcon);
    setAttribute(Qt::WA_QuitOnClose, false);
    OpenCollection(collectionFile);
    BuildWindow();
    resize(860, 580);
}

THelpViewer::~THelpViewer() = default;

void THelpViewer::OpenCollection(const QString& collectionFile)
{
    if (collectionFile.isEmpty() || !QFileInfo(collectionFile).isFile()) {
        problem = tr("The help collection %1 was not found. Vexal looked in:\n%2")
                      .arg(CollectionName, services.CollectionFolders.join(QLatin1Char('\n')));
        if (!collectionFile.isEmpty())
            problem = tr("The help collection %1 was not found.").arg(collectionFile);
        engine = new QHelpEngine(QString(), this);
        return;
    }
    QString working = WritableCopy(collectionFile);
    const bool copied = !working.isEmpty();
    if (!copied)
        working = collectionFile;
    engine = new QHelpEngine(working, this);
    engine->setReadOnly(!copied);
    if (!engine->setupData()) {
        problem = tr("The help collection %1 could not be read: %2")
                      .arg(QDir::toNativeSeparators(collectionFile), engine->error());
        return;
    }
    if (TopicFor(ContentsId).isEmpty()) {
        problem = tr("The help collection %1 holds no Vexal help topics.")
                      .arg(QDir::toNativeSeparators(collectionFile));
        return;
    }
    ready = true;
    qCDebug(services.Log) << "help opened from" << working << (copied ? "(a copy)" : "(read-only)");
    if (copied)
        engine->searchEngine()->scheduleIndexDocumentation();
}

void THelpViewer::BuildWindow()
{
    QWidget* right = BuildTopicPane();

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("HelpTabs"));
    tabs->setAccessibleName(tr("Help navigation"));
    tabs->tabBar()->setAccessibleName(tr("Contents, index and search"));
    tabs->addTab(BuildContentsTab(), tr("&Contents"));
    tabs->addTab(BuildIndexTab(), tr("&Index"));
    tabs->addTab(BuildSearchTab(), tr("&Search"));

    auto* splitter = new QSplitter(this);
    splitter->addWidget(tabs);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 600});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);

    NameControls();

    if (!ready) {
        tabs->setEnabled(false);
        homeButton->setEnabled(false);
        browser->setPlainText(problem);
    }
}

// The topic shown, under its bar of Back, Forward and Contents and the notice.
QWidget* THelpViewer::BuildTopicPane()
{
    browser = new HelpBrowser(engine, this);
    browser->setObjectName(QStringLiteral("HelpBrowser"));
    browser->setAccessibleName(tr("Help topic"));
    browser->setFocusPolicy(Qt::StrongFocus);

    backButton = MakeButton(this, QStringLiteral("HelpBack"), QStyle::SP_ArrowBack, tr("Back"),
                            tr("Back to the topic read before (Alt+Left)"));
    forwardButton = MakeButton(this, QStringLiteral("HelpForward"), QStyle::SP_ArrowForward,
                               tr("Forward"), tr("Forward again (Alt+Right)"));
    homeButton = MakeButton(this, QStringLiteral("HelpHome"), QStyle::SP_FileDialogContentsView,
                            tr("Contents"), tr("Show the contents topic"));
    backButton->setShortcut(QKeySequence::Back);
    forwardButton->setShortcut(QKeySequence::Forward);
    backButton->setEnabled(false);
    forwardButton->setEnabled(false);
    connect(backButton, &QToolButton::clicked, browser, &QTextBrowser::backward);
    connect(forwardButton, &QToolButton::clicked, browser, &QTextBrowser::forward);
    connect(homeButton, &QToolButton::clicked, this, [this] { ShowTopic(ContentsId); });
    connect(browser, &QTextBrowser::backwardAvailable, backButton, &QToolButton::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, forwardButton, &QToolButton::setEnabled);
    // The browser names its new page in the signal; source() still gives the
    // page before it while the signal is delivered.
    connect(browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& shown) {
        SyncContents(shown);
        UpdateTitle();
    });

    notice = new QLabel(this);
    notice->setObjectName(QStringLiteral("HelpNotice"));
    notice->setWordWrap(true);
    notice->setVisible(false);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(backButton);
    bar->addWidget(forwardButton);
    bar->addWidget(homeButton);
    bar->addWidget(notice, 1);
    bar->addStretch();

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(bar);
    rightLayout->addWidget(browser, 1);
    return right;
}

QWidget* THelpViewer::BuildContentsTab()
{
    QHelpContentWidget* contents = engine->contentWidget();
    contents->setObjectName(QStringLiteral("HelpContents"));
    contents->setAccessibleName(tr("Contents"));
    contents->setParent(tabs);
    connect(contents, &QHelpContentWidget::linkActivated, this, &THelpViewer::ShowUrl);
    // One click on an entry shows its page, as Enter and a double click do.
    connect(contents, &QHelpContentWidget::clicked, this, [this](const QModelIndex& index) {
        if (const QHelpContentItem* item = engine->contentModel()->contentItemAt(index))
            ShowUrl(item->url());
    });
    connect(engine->contentModel(), &QHelpContentModel::contentsCreated, this,
            [this] { SyncContents(browser->source()); });
    return contents;
}

// The index with its filter field above it.
QWidget* THelpViewer::BuildIndexTab()
{
    auto* indexPage = new QWidget(tabs);
    auto* indexLayout = new QVBoxLayout(indexPage);
    auto* indexLabel = new QLabel(tr("&Look for:"), indexPage);
    indexFilter = new QLineEdit(indexPage);
    indexFilter->setObjectName(QStringLiteral("HelpIndexFilter"));
    indexFilter->setAccessibleName(tr("Look for"));
    indexFilter->setClearButtonEnabled(true);
    indexLabel->setBuddy(indexFilter);
    QHelpIndexWidget* index = engine->indexWidget();
    index->setObjectName(QStringLiteral("HelpIndex"));
    index->setAccessibleName(tr("Index"));
    connect(indexFilter, &QLineEdit::textChanged, index,
            [index](const QString& text) { index->filterIndices(text); });
    connect(indexFilter, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
    // The index is built in the background; a filter typed before it is ready
    // applies once it is.
    connect(engine->indexModel(), &QHelpIndexModel::indexCreated, index,
            [this, index] { index->filterIndices(indexFilter->text()); });
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& link) { ShowUrl(link.url); });
    connect(index, &QHelpIndexWidget::documentsActivated, this,
            [this](const QList<QHelpLink>& links) {
                if (!links.isEmpty())
                    ShowUrl(links.first().url);
            });
    indexLayout->addWidget(indexLabel);
    indexLayout->addWidget(indexFilter);
    indexLayout->addWidget(index, 1);
    return indexPage;
}

QWidget* THelpViewer::BuildSearchTab()
{
    QHelpSearchEngine* search = engine->searchEngine();
    auto* searchPage = new QWidget(tabs);
    auto* searchLayout = new QVBoxLayout(searchPage);
    QHelpSearchQueryWidget* query = search->queryWidget();
    query->setObjectName(QStringLiteral("HelpSearchQuery"));
    QHelpSearchResultWidget* results = search->resultWidget();
    results->setObjectName(QStringLiteral("HelpSearchResults"));
    query->setParent(searchPage);
    results->setParent(searchPage);
    connect(query, &QHelpSearchQueryWidget::search, search,
            [search, query] { search->search(query->searchInput()); });
    connect(results, &QHelpSearchResultWidget::requestShowLink, this, &THelpViewer::ShowUrl);
    searchLayout->addWidget(query);
    searchLayout->addWidget(results, 1);
    return searchPage;
}

QUrl THelpViewer::TopicFor(const QString& identifier) const
{
    const QList<QHelpLink> links = engine->documentsForIdentifier(identifier);
    return links.isEmpty() ? QUrl() : links.first().url;
}

bool THelpViewer::ShowTopic(const QString& identifier)
{
    const QUrl url = ready ? TopicFor(identifier) : QUrl();
    notice->setVisible(ready && url.isEmpty());
    if (url.isEmpty()) {
        notice->setText(tr("There is no help topic for this item yet; here are the contents."));
        if (ready)
            ShowUrl(TopicFor(ContentsId));
        Present();
        return false;
    }
    ShowUrl(url);
    Present();
    return true;
}

void THelpViewer::ShowContents()
{
    tabs->setCurrentIndex(0);
    ShowTopic(ContentsId);
}

void THelpViewer::ShowSearch()
{
    ShowContents();
    tabs->setCurrentIndex(2);
    if (auto* field = engine->searchEngine()->queryWidget()->findChild<QLineEdit*>())
        field->setFocus();
}

QUrl THelpViewer::CurrentTopic() const
{
    return browser->source();
}

void THelpViewer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        ShowTopic(QStringLiteral("idHowToUseHelp"));
        return;
    }
    QWidget::keyPressEvent(event);
}

void THelpViewer::ShowUrl(const QUrl& url)
{
    if (url.isEmpty())
        return;
    if (browser->source().adjusted(QUrl::RemoveFragment) == url.adjusted(QUrl::RemoveFragment) &&
        url.hasFragment())
        browser->scrollToAnchor(url.fragment());
    else if (browser->source() != url)
        browser->setSource(url);
}

// A modal dialog blocks every other window of the program, this one included,
// unless the window is its transient child. So a topic asked for from inside a
// modal dialog makes the help window a transient of that dialog before it is
// shown; once the dialog is gone the window stands on its own again.
void THelpViewer::Present()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == this)
        modal = nullptr;
    if (!windowHandle())
        create();
    QWindow* owner = modal ? modal->window()->windowHandle() : nullptr;
    if (windowHandle()->transientParent() != owner) {
        const bool wasVisible = isVisible();
        if (wasVisible)
            hide();
        windowHandle()->setTransientParent(owner);
        if (wasVisible)
            show();
    }
    if (isMinimized())
        showNormal();
    if (modal)
        PlaceClearOf(modal->window());
    show();
    raise();
    activateWindow();
    browser->setFocus();
}

// The help window must not hide the dialog that asked for it, nor be too small
// to read: PlaceHelpClearOf says where it goes, and where the dialog goes when
// the screen has no room for both side by side.
void THelpViewer::PlaceClearOf(QWidget* dialog)
{
    const QScreen* where = dialog->screen();
    if (!where)
        return;
    QList<QRect> buttons;
    const auto addButton = [&](const QWidget* button) {
        if (button->isVisibleTo(dialog))
            buttons << QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    };
    // The buttons themselves: a button box may be much larger than its buttons.
    for (const QPushButton* button : dialog->findChildren<QPushButton*>())
        addButton(button);
    for (const QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
        for (const QAbstractButton* button : box->buttons())
            addButton(button);
    // A window not shown yet has no frame so far; it will get one like the dialog's.
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull() && dialog->windowHandle())
        frame = dialog->windowHandle()->frameMargins();
    const QSize margins(frame.left() + frame.right(), frame.top() + frame.bottom());
    const THelpPlacement placed =
        PlaceHelpClearOf(where->availableGeometry(), geometry().marginsAdded(frame), isVisible(),
                         NormalSize + margins, dialog->frameGeometry(), buttons);
    setGeometry(placed.Help.marginsRemoved(frame));
    if (!placed.DialogMove.isNull())
        dialog->move(dialog->pos() + placed.DialogMove);
}

void THelpViewer::SyncContents(const QUrl& shown)
{
    // The entry of the page shown, or none when the page has no entry of its own.
    QHelpContentWidget* contents = engine->contentWidget();
    const QModelIndex at = contents->indexOf(shown);
    contents->setCurrentIndex(at);
    if (at.isValid())
        contents->scrollTo(at);
    else
        contents->clearSelection();
}

void THelpViewer::UpdateTitle()
{
    // The contents page is called "Vexal Help" itself: its caption says it once.
    const QString base = tr("Vexal Help");
    const QString topic = browser->documentTitle().trimmed();
    setWindowTitle(topic.isEmpty() || topic == base ? base : tr("%1 - %2").arg(base, topic));
}

// The controls the help engine makes itself come without names; they get what
// they show or what their icon stands for. Their hints go to the status line,
// as every hint of the program does, never into a tool-tip.
void THelpViewer::NameControls()
{
    for (QLineEdit* field : findChildren<QLineEdit*>()) {
        if (field->accessibleName().isEmpty() &&
            qobject_cast<QHelpSearchQueryWidget*>(field->parentWidget()))
            field->setAccessibleName(tr("Search for"));
        // The clear button that a field shows while it holds text.
        for (QToolButton* clear : field->findChildren<QToolButton*>())
            if (clear->accessibleName().isEmpty())
                clear->setAccessibleName(tr("Clear %1").arg(field->accessibleName()).trimmed());
    }
    auto* results = findChild<QHelpSearchResultWidget*>();
    if (results) {
        // The pages of search results: first, previous, next and last, left to right.
        const QStringList names{tr("First page of results"), tr("Previous page of results"),
                                tr("Next page of results"), tr("Last page of results")};
        for (const QLayout* row : results->findChildren<QLayout*>()) {
            QList<QToolButton*> buttons;
            for (int i = 0; i < row->count(); ++i)
                if (auto* button = qobject_cast<QToolButton*>(row->itemAt(i)->widget()))
                    buttons << button;
            if (buttons.size() != names.size())
                continue;
            for (qsizetype i = 0; i < buttons.size(); ++i) {
                buttons[i]->setAccessibleName(names[i]);
                buttons[i]->setStatusTip(names[i]);
            }
        }
        for (QWidget* list : results->findChildren<QTextBrowser*>())
            if (list->accessibleName().isEmpty())
                list->setAccessibleName(tr("Search results"));
    }
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        const QString hint = button->toolTip();
        if (!hint.isEmpty() && button->statusTip().isEmpty())
            button->setStatusTip(hint);
        if (button->accessibleName().isEmpty())
            button->setAccessibleName(hint.isEmpty() ? services.AccessibleCaption(button->text())
                                                     : hint);
    }
}

extern "C" Q_DECL_EXPORT HelpWindow* VexalNewHelpWindow(const THelpServices& services,
                                                        const QString& collectionFile)
{
    return new THelpViewer(services, collectionFile);
}
