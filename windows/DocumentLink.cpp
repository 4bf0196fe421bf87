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

// One opening of a document, from the question whether its type has a program
// to the end of xdg-open, run on the event loop so that the window never waits
// for either. It deletes itself when it is done.
class TDocumentOpener : public QObject
{
public:
    TDocumentOpener(const QString& path, const QString& folder)
        : QObject(QCoreApplication::instance()), path(path), folder(folder)
    {
    }

    void Start()
    {
        // The type from the file's name and first bytes, without a process.
        const QString type = QMimeDatabase().mimeTypeForFile(path).name();
        qCDebug(lcOpener) << path << "is of type" << type;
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
        // The name travels as one argument (a file:// URL), never through a shell,
        // so blanks and shell characters in it are only characters of the name.
        opener->start(QStringLiteral("xdg-open"),
                      {QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)},
                      QIODevice::ReadOnly);
    }

    void Fail()
    {
        if (failed)
            return;
        failed = true;
        ShowErrorMessage(TMessage::NoAssociatedProgram);
        deleteLater();
    }

    QString path;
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
    (new TDocumentOpener(file.absoluteFilePath(), file.absolutePath()))->Start();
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
