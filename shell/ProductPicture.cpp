// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/ProductPicture.h"

#include <QPixmap>

#include "widgets/Icons.h"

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
