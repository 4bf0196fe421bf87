#include "windows/DocumentLink.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "store/Messages.h"

namespace {
constexpr uint8_t FileNotFound = 14;
constexpr uint8_t NotAssociated = 15;
constexpr int QueryTimeoutMs = 10000;

// A file the user may open: it exists, is a regular file (a link to one counts)
// and is not hidden.
bool IsNormalFile(const QFileInfo& file)
{
    return file.exists() && file.isFile() && !file.fileName().startsWith(QLatin1Char('.'));
}

// One line of xdg-mime's answer, "" when it failed or had none.
QString QueryXdgMime(const QStringList& arguments, const QString& workingDirectory)
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral("xdg-mime"), arguments, QIODevice::ReadOnly);
    if (!process.waitForFinished(QueryTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput())
        .section(QLatin1Char('\n'), 0, 0)
        .trimmed();
}

// True when the desktop names a program for the type of `path`.
bool HasAssociatedProgram(const QString& path, const QString& folder)
{
    const QString type =
        QueryXdgMime({QStringLiteral("query"), QStringLiteral("filetype"), path}, folder);
    if (type.isEmpty())
        return false;
    return !QueryXdgMime({QStringLiteral("query"), QStringLiteral("default"), type}, folder)
                .isEmpty();
}
} // namespace

void OpenAssociatedDocument(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    const QFileInfo file(fileName);
    if (!IsNormalFile(file)) {
        ShowErrorMessage(FileNotFound);
        return;
    }
    const QString path = file.absoluteFilePath();
    const QString folder = file.absolutePath();
    // The name travels as one argument (a file:// URL), never through a shell,
    // so blanks and shell characters in it are only characters of the name.
    if (!HasAssociatedProgram(path, folder) ||
        !QProcess::startDetached(QStringLiteral("xdg-open"),
                                 {QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)}, folder))
        ShowErrorMessage(NotAssociated);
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
