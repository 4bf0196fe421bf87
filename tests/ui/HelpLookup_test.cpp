// SPDX-License-Identifier: GPL-3.0-or-later

// Finding the help collection: the desktop's data folders are searched in their
// order ($XDG_DATA_HOME, then each of $XDG_DATA_DIRS), and a folder counts only
// when it holds both the collection and the documentation it names.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "help/HelpWindow.h"

namespace {
// Sets an environment variable for the life of the object.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const QString& value)
        : name(name), had(qEnvironmentVariableIsSet(name)), old(qgetenv(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnvironment()
    {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name;
    bool had;
    QByteArray old;
};

// Makes ROOT/vexal/help with the named files in it; returns the collection's path.
QString MakeHelpFolder(const QString& root, const QStringList& files)
{
    const QString folder = root + QStringLiteral("/vexal/help");
    EXPECT_TRUE(QDir().mkpath(folder));
    for (const QString& name : files) {
        QFile file(folder + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }
    return folder + QStringLiteral("/vexal.qhc");
}
} // namespace

TEST(HelpLookup, SearchesTheDataFoldersInTheirOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString first = dir.filePath(QStringLiteral("first"));
    const QString second = dir.filePath(QStringLiteral("second"));
    ScopedEnvironment dataHome("XDG_DATA_HOME", home);
    ScopedEnvironment dataDirs("XDG_DATA_DIRS", first + QLatin1Char(':') + second);

    EXPECT_EQ(HelpWindow::FindCollection(), QString());

    // A collection without its documentation is passed over.
    MakeHelpFolder(first, {QStringLiteral("vexal.qhc")});
    const QString inSecond = MakeHelpFolder(second, {"vexal.qhc", "vexal.qch"});
    EXPECT_EQ(HelpWindow::FindCollection(), inSecond);

    const QString inFirst = MakeHelpFolder(first, {QStringLiteral("vexal.qch")});
    EXPECT_EQ(HelpWindow::FindCollection(), inFirst);

    // The user's own data folder comes before the system's.
    const QString inHome = MakeHelpFolder(home, {"vexal.qhc", "vexal.qch"});
    EXPECT_EQ(HelpWindow::FindCollection(), inHome);
}
