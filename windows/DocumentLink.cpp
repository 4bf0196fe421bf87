// SPDX-License-Identifier: GPL-3.0-or-later

#include "windows/DocumentLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include "store/Messages.h"
#include "widgets/Logging.h"

namespace {
// The longest the desktop database may take to name a program for a type.
constexpr int QueryTimeoutMs = 1000;

// A file the user may open: it exists, is a regular file (a link to one counts)
// and is not hidden.
bool IsNormalFile(const QFileInfo& file)
{
    return file.exists() && file.isFile() && !file.fileName().startsWith(QLatin1Char('.'));
}

// The web addresses a link may open in the desktop's browser; any other text is
// a file name (so that "javascript:" or a made-up scheme never reaches an opener).
bool IsWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
            scheme == QLatin1String("ftp"));
}

// One opening of a document or web address, from the question whether its type
// has a program to the end of xdg-open, run on the event loop so that the window
// never waits for either. It deletes itself when it is done.
class TDocumentOpener : public QObject
{
public:
    // `target`: what xdg-open is given (a file:// or web URL, fully encoded);
    // `type`: the MIME type the desktop is asked about.
    TDocumentOpener(const QString& target, const QString& type, const QString& folder)
        : QObject(QCoreApplication::instance()), target(target), type(type), folder(folder)
    {
    }

    void Start()
    {
        qCDebug(lcOpener) << target << "is of type" << type;
        query = NewProcess();
        connect(query, &QProcess::finished, this, [this] { QueryFinished(); });
        connect(query, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                Open(); // no xdg-mime: let the opener decide on its own
        });
        queryTimer.setSingleShot(true);
        connect(&queryTimer, &QTimer::timeout, this, [this] {
            // A desktop database that does not answer in time does not keep the
            // document closed: the opener's own failure would still be reported.
            query->disconnect(this);
            query->kill();
            Open();
        });
        queryTimer.start(QueryTimeoutMs);
        query->start(QStringLiteral("xdg-mime"),
                     {QStringLiteral("query"), QStringLiteral("default"), type},
                     QIODevice::ReadOnly);
    }

private:
    QProcess* NewProcess()
    {
        auto* process = new QProcess(this);
        process->setWorkingDirectory(folder);
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->setStandardInputFile(QProcess::nullDevice());
        return process;
    }

    void QueryFinished()
    {
        queryTimer.stop();
        const bool answered = query->exitStatus() == QProcess::NormalExit && query->exitCode() == 0;
        const QString program = QString::fromLocal8Bit(query->readAllStandardOutput())
                                    .section(QLatin1Char('\n'), 0, 0)
                                    .trimmed();
        query->disconnect(this);
        qCDebug(lcOpener) << "default program:" << (answered ? program : QStringLiteral("unknown"));
        if (answered && program.isEmpty()) {
            Fail();
            return;
        }
        Open();
    }

    void Open()
    {
        queryTimer.stop();
        if (opener)
            return;
        opener = NewProcess();
        opener->setStandardOutputFile(QProcess::nullDevice());
        opener->setStandardErrorFile(QProcess::nullDevice());
        connect(opener, &QProcess::finished, this,
                [this](int exitCode, QProcess::ExitStatus status) {
                    qCDebug(lcOpener) << "xdg-open ended with" << exitCode
                                      << (status == QProcess::NormalExit ? "" : "(crashed)");
                    if (status != QProcess::NormalExit || exitCode != 0)
                        Fail();
                    else
                        deleteLater();
                });
        connect(opener, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                Fail();
        });
        // The name travels as one argument (a URL), never through a shell, so
        // blanks and shell characters in it are only characters of the name.
        opener->start(QStringLiteral("xdg-open"), {target}, QIODevice::ReadOnly);
    }

    void Fail()
    {
        if (failed)
            return;
        failed = true;
        ShowErrorMessage(TMessage::NoAssociatedProgram);
        deleteLater();
    }

    QString target;
    QString type;
    QString folder;
    QProcess* query = nullptr;
    QPointer<QProcess> opener;
    QTimer queryTimer;
    bool failed = false;
};

} // namespace

void OpenAssociatedDocument(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    const QFileInfo file(fileName);
    if (!IsNormalFile(file)) {
        ShowErrorMessage(TMessage::FileNotFound);
        return;
    }
    // The type from the file's name and first bytes, without a process.
    const QString path = file.absoluteFilePath();
    (new TDocumentOpener(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded),
                         QMimeDatabase().mimeTypeForFile(path).name(), file.absolutePath()))
        ->Start();
}

void OpenDatasheet(const QString& link)
{
    const QString trimmed = link.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    if (IsWebAddress(url)) {
        (new TDocumentOpener(url.toString(QUrl::FullyEncoded),
                             QStringLiteral("x-scheme-handler/") + url.scheme().toLower(),
                             QDir::homePath()))
            ->Start();
        return;
    }
    if (url.isLocalFile()) {
        OpenAssociatedDocument(url.toLocalFile());
        return;
    }
    OpenAssociatedDocument(trimmed);
}

QString ChooseDocumentFile(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("Open"), QDir::homePath(),
                       QStringLiteral("All filenames (*)"));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}
