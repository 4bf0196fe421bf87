// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/Icons.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QResource>
#include <QtEndian>

QPixmap BarePixels(const QString& path)
{
    const QResource resource(path);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression ||
        resource.size() < 8)
        return {};
    const auto* bytes = resource.data();
    const quint32 width = qFromLittleEndian<quint32>(bytes);
    const quint32 height = qFromLittleEndian<quint32>(bytes + 4);
    if (width == 0 || height == 0 || width > 4096 || height > 4096 ||
        resource.size() != 8 + qint64(width) * height * 4)
        return {};
    const QImage image(bytes + 8, int(width), int(height), qsizetype(width) * 4,
                       QImage::Format_RGBA8888_Premultiplied);
    return QPixmap::fromImage(image);
}

QString ArtworkPath(const QString& name)
{
    // The resource files are named in lower case; a picture of the name is looked
    // up where it can be, without listing the folders first.
    const QString file = name.toLower();
    for (const QLatin1String folder : {QLatin1String(":/icons/"), QLatin1String(":/pictures/")})
        for (const QLatin1String type : {QLatin1String(".svg"), QLatin1String(".png")}) {
            QString path = folder + file + type;
            if (QFile::exists(path))
                return path;
        }
    return {};
}

namespace {
// The icons made so far, by name in lower case: every control that shows an
// icon shares its one copy, whose pictures are drawn once for all of them.
// Emptied as the application object goes, since pictures must not outlive it.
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
    QHash<QString, QIcon>& icons = MadeIcons();
    const QString key = name.toLower();
    const auto made = icons.constFind(key);
    if (made != icons.cend())
        return *made;
    const QString path = ArtworkPath(key);
    if (path.isEmpty())
        return QIcon();
    if (icons.isEmpty())
        qAddPostRoutine(ForgetIcons);
    return *icons.insert(key, QIcon(path));
}
