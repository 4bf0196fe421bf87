// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/Icons.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QHash>

namespace {
// Resource names folded to lower case, mapped to their paths; built once.
const QHash<QString, QString>& ArtworkByName()
{
    static const QHash<QString, QString> byName = [] {
        QHash<QString, QString> map;
        for (const QString& folder : {QStringLiteral(":/icons"), QStringLiteral(":/pictures")}) {
            QDirIterator it(folder, {QStringLiteral("*.svg"), QStringLiteral("*.png")},
                            QDir::Files);
            while (it.hasNext()) {
                const QString path = it.next();
                map.insert(it.fileInfo().completeBaseName().toLower(), path);
            }
        }
        return map;
    }();
    return byName;
}
} // namespace

QString ArtworkPath(const QString& name)
{
    return ArtworkByName().value(name.toLower());
}

namespace {
// The icons made so far, by resource path: every control that shows an icon
// shares its one copy, whose pictures are drawn once for all of them. Emptied
// as the application object goes, since pictures must not outlive it.
QHash<QString, QIcon>& MadeIcons()
{
    static QHash<QString, QIcon> icons;
    return icons;
}

void ForgetIcons()
{
    MadeIcons().clear();
}
} // namespace

QIcon IconByName(const QString& name)
{
    const QString path = ArtworkPath(name);
    if (path.isEmpty())
        return QIcon();
    QHash<QString, QIcon>& icons = MadeIcons();
    const auto made = icons.constFind(path);
    if (made != icons.cend())
        return *made;
    if (icons.isEmpty())
        qAddPostRoutine(ForgetIcons);
    return *icons.insert(path, QIcon(path));
}
