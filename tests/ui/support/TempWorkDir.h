// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Gives a test its own working directory, home and configuration folder, so it
// never touches the user's data files or Vexal.ini. Restores everything on exit.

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

private:
    QTemporaryDir dir;
    QString oldCwd;
    QByteArray oldHome;
    QByteArray oldConfig;
};
