// SPDX-License-Identifier: GPL-3.0-or-later

#include "TempWorkDir.h"

#include <QDir>
#include <QStandardPaths>

TempWorkDir::TempWorkDir()
    : oldCwd(QDir::currentPath()), oldHome(qgetenv("HOME")), oldConfig(qgetenv("XDG_CONFIG_HOME"))
{
    QDir(dir.path()).mkpath(QStringLiteral(".config"));
    qputenv("HOME", dir.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", ConfigPath().toLocal8Bit());
    QDir::setCurrent(dir.path());
}

TempWorkDir::~TempWorkDir()
{
    QDir::setCurrent(oldCwd);
    qputenv("HOME", oldHome);
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}
