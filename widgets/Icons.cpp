// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/Icons.h"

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

QIcon IconByName(const QString& name)
{
    const QString path = ArtworkPath(name);
    return path.isEmpty() ? QIcon() : QIcon(path);
}
