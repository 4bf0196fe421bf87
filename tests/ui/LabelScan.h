// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Reading printed labels back as a user's scanner would: the PDF rendered page
// by page (pdftoppm) and every QR code on it decoded (zbarimg).

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

inline constexpr const char* ScanToolsMissing =
    "zbarimg (zbar-tools) or pdftoppm (poppler-utils) is not installed";

inline bool CanScanLabels()
{
    return !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

inline QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The codes zbarimg reads off every page of `pdf`, one per line.
inline QStringList ScannedCodes(const QString& pdf, const QString& folder)
{
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"), pdf,
             QDir(folder).filePath(QStringLiteral("page"))});
    QStringList pages =
        QDir(folder).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    QStringList codes;
    for (const QString& page : pages) {
        const QString out = RunTool(QStringLiteral("zbarimg"),
                                    {QStringLiteral("--quiet"), QStringLiteral("--raw"),
                                     QStringLiteral("-Sdisable"), QStringLiteral("-Sqrcode.enable"),
                                     QDir(folder).filePath(page)});
        codes << out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return codes;
}
