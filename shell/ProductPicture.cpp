#include "shell/ProductPicture.h"

#include "widgets/Icons.h"

QLabel* NewProductPicture(QWidget* parent)
{
    const QSize size(205, 113);
    auto* picture = new QLabel(parent);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setFixedSize(size);
    picture->setAlignment(Qt::AlignCenter);
    picture->setAccessibleName(QStringLiteral("Vexal"));
    const QIcon art = IconByName(QStringLiteral("product"));
    if (!art.isNull())
        picture->setPixmap(art.pixmap(size, parent ? parent->devicePixelRatioF() : 1.0));
    return picture;
}
