// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/ProductPicture.h"

#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QtEndian>

namespace {
// The picture at its own size as the build left its bare pixels: width and
// height (32 bits each, little-endian), then the rows' RGBA bytes,
// premultiplied, stored uncompressed. Null when the resource is not that.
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
    const QImage image(bytes + 8, int(width), int(height), int(width) * 4,
                       QImage::Format_RGBA8888_Premultiplied);
    return QPixmap::fromImage(image);
}
} // namespace

QLabel* NewProductPicture(QWidget* parent)
{
    const QSize size(205, 113);
    auto* picture = new QLabel(parent);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setFixedSize(size);
    picture->setAlignment(Qt::AlignCenter);
    picture->setAccessibleName(QStringLiteral("Vexal"));
    // Rendered from its SVG at build time, at one and two times its size; read
    // once, for the splash, and kept for the About box. Only the size the screen
    // needs is read: at start-up the decoding was most of the splash's cost, and
    // at its own size the picture needs none.
    const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
    if (ratio > 1.0) {
        static const QPixmap twice = [] {
            QPixmap pixmap(QStringLiteral(":/pictures/product@2x.png"));
            pixmap.setDevicePixelRatio(2.0);
            return pixmap;
        }();
        picture->setPixmap(twice);
    } else {
        static const QPixmap single = [] {
            const QPixmap bare = BarePixels(QStringLiteral(":/pictures/product.rgba"));
            return bare.isNull() ? QPixmap(QStringLiteral(":/pictures/product.png")) : bare;
        }();
        picture->setPixmap(single);
    }
    return picture;
}
