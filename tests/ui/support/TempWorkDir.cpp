// SPDX-License-Identifier: GPL-3.0-or-later

#include "TempWorkDir.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

// Points the process at a temporary folder while the object lives: the constructor saves the
// current directory and the environment before changing them, and the destructor writes the saved
// values back.
TempWorkDir::TempWorkDir()
    : oldCwd(QDir::currentPath()), oldHome(qgetenv("HOME")), oldConfig(qgetenv("XDG_CONFIG_HOME")),
      oldData(qgetenv("XDG_DATA_HOME")), oldRuntime(qgetenv("XDG_RUNTIME_DIR"))
{
    QDir(dir.path()).mkpath(QStringLiteral(".config"));
    QDir(dir.path()).mkpath(QStringLiteral(".runtime"));
    QFile::setPermissions(RuntimePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", dir.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", ConfigPath().toLocal8Bit());
    // Backups go to the default place under the home above.
    qunsetenv("XDG_DATA_HOME");
    qputenv("XDG_RUNTIME_DIR", RuntimePath().toLocal8Bit());
    QDir::setCurrent(dir.path());
}

TempWorkDir::~TempWorkDir()
{
    // Done here because the temporary folder is removed only after this body, when the members are
    // destroyed.
    QDir::setCurrent(oldCwd);
    qputenv("HOME", oldHome);
    Restore("XDG_CONFIG_HOME", oldConfig);
    Restore("XDG_DATA_HOME", oldData);
    Restore("XDG_RUNTIME_DIR", oldRuntime);
}

void TempWorkDir::Restore(const char* name, const QByteArray& value)
{
    // qgetenv gives a null array for an unset variable, and an empty one for a variable set to
    // nothing.
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}
