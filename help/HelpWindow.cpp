// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/HelpWindow.h"

#include "widgets/Accessible.h"
#include "widgets/Icons.h"
#include "widgets/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
const QLatin1String ViewerFileName("libvexal-help.so");

QString& CollectionOverride()
{
    static QString file;
    return file;
}

QString& ViewerFolderOverride()
{
    static QString folder;
    return folder;
}

// The window of the run. It goes when the event loop ends; one still open when
// a process ends without an event loop (a test) is left to the end of the
// process rather than destroyed after the application object.
QPointer<HelpWindow>& TheWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

void DropWindow()
{
    delete TheWindow().data();
}

// The help window when the viewer module is missing or does not load: never
// ready, and its problem says what was tried and why it failed.
class TUnavailableHelpWindow final : public HelpWindow
{
public:
    explicit TUnavailableHelpWindow(const QString& why) : problem(why)
    {
        setObjectName(QStringLiteral("HelpWindow"));
        setWindowTitle(QStringLiteral("Vexal Help"));
        browser = new QTextBrowser(this);
        browser->setObjectName(QStringLiteral("HelpBrowser"));
        browser->setAccessibleName(QStringLiteral("Help topic"));
        browser->setPlainText(problem);
        (new QVBoxLayout(this))->addWidget(browser);
    }

    bool IsReady() const override { return false; }
    QString Problem() const override { return problem; }
    QUrl TopicFor(const QString&) const override { return {}; }
    bool ShowTopic(const QString&) override { return false; }
    void ShowContents() override {}
    void ShowSearch() override {}
    QUrl CurrentTopic() const override { return {}; }
    QTextBrowser* Browser() const override { return browser; }

private:
    QString problem;
    QTextBrowser* browser = nullptr;
};

// The viewer module's entry point; on failure null, and `why` says what went wrong.
TNewHelpWindow LoadViewer(QString& why)
{
    QStringList failures;
    for (const QString& file : HelpWindow::ViewerFiles()) {
        if (!QFileInfo(file).isFile())
            continue;
        // The module stays loaded for the rest of the run (QLibrary only unloads
        // when asked to): the window it makes lives on.
        QLibrary library(file);
        const auto entry = reinterpret_cast<TNewHelpWindow>(library.resolve(NewHelpWindowName));
        if (entry) {
            qCDebug(lcHelp) << "help viewer" << file;
            return entry;
        }
        failures << library.errorString();
    }
    why = failures.isEmpty()
              ? QObject::tr("The help viewer %1 was not found. Vexal looked in:\n%2")
                    .arg(ViewerFileName, HelpWindow::ViewerFiles().join(QLatin1Char('\n')))
              : QObject::tr("The help viewer could not be loaded: %1")
                    .arg(failures.join(QLatin1Char('\n')));
    return nullptr;
}

HelpWindow* NewWindow(const QString& collectionFile)
{
    QString why;
    const TNewHelpWindow newWindow = LoadViewer(why);
    if (!newWindow)
        return new TUnavailableHelpWindow(why);
    THelpServices services;
    services.WindowIcon = IconByName(QStringLiteral("mainicon"));
    services.CollectionFolders = HelpWindow::CollectionFolders();
    services.AccessibleCaption = &AccessibleCaption;
    services.Log = &lcHelp;
    return newWindow(services, collectionFile);
}
} // namespace

HelpWindow& HelpWindow::Instance()
{
    QPointer<HelpWindow>& window = TheWindow();
    if (!window) {
        const QString file =
            CollectionOverride().isEmpty() ? FindCollection() : CollectionOverride();
        window = NewWindow(file);
        window->setAttribute(Qt::WA_QuitOnClose, false);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &DropWindow);
    }
    return *window;
}

void HelpWindow::UseCollection(const QString& collectionFile)
{
    CollectionOverride() = collectionFile;
    DropWindow();
}

void HelpWindow::UseViewerFolder(const QString& folder)
{
    ViewerFolderOverride() = folder;
    DropWindow();
}

QStringList HelpWindow::CollectionFolders()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    QStringList folders{QDir(appDir).filePath(QStringLiteral("help"))};
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << QDir::cleanPath(data + QStringLiteral("/vexal/help"));
    const QString besideProgram = QDir::cleanPath(appDir + QStringLiteral("/../share/vexal/help"));
    if (!folders.contains(besideProgram))
        folders << besideProgram;
    return folders;
}

QString HelpWindow::FindCollection()
{
    for (const QString& folder : CollectionFolders()) {
        QString file = QDir(folder).filePath(QLatin1String(CollectionFileName));
        if (QFileInfo(file).isFile() &&
            QFileInfo(QDir(folder).filePath(QLatin1String(DocumentationFileName))).isFile()) {
            qCDebug(lcHelp) << "help collection" << file;
            return file;
        }
        qCDebug(lcHelp) << "no help collection in" << folder;
    }
    return {};
}

QStringList HelpWindow::ViewerFiles()
{
    if (!ViewerFolderOverride().isEmpty())
        return {QDir(ViewerFolderOverride()).filePath(ViewerFileName)};
    // Only the program's own folders: never one that the environment names.
    const QString appDir = QCoreApplication::applicationDirPath();
    return {QDir(appDir).filePath(ViewerFileName),
            QDir::cleanPath(appDir + QStringLiteral("/../" VEXAL_MODULE_DIR "/") + ViewerFileName)};
}

QString HelpWindow::FindViewer()
{
    for (const QString& file : ViewerFiles())
        if (QFileInfo(file).isFile())
            return file;
    return {};
}

QString HelpWindow::ContextIdentifier(int context)
{
    return QStringLiteral("context-%1").arg(context);
}
