// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Gives a test its own working directory, home, configuration and runtime
// folder, so it never touches the user's data files, backups, locks or
// Vexal.ini. Restores everything on exit.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TempWorkDir
{
public:
    TempWorkDir();
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    QString Path() const { return dir.path(); }
    QString FilePath(const QString& name) const { return dir.filePath(name); }
    QString ConfigPath() const { return dir.filePath(QStringLiteral(".config")); }
    QString RuntimePath() const { return dir.filePath(QStringLiteral(".runtime")); }
    // Where backups go that cannot go beside their file.
    QString BackupsPath() const
    {
        return dir.filePath(QStringLiteral(".local/share/vexal/backups"));
    }

private:
    static void Restore(const char* name, const QByteArray& value);

    QTemporaryDir dir;
    QString oldCwd;
    QByteArray oldHome;
    QByteArray oldConfig;
    QByteArray oldData;
    QByteArray oldRuntime;
};
