#include "shell/SplashForm.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "shell/ProductPicture.h"
#include "shell/Settings.h"

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    ReadSettings();

    setObjectName(QStringLiteral("SplashForm"));
    setAccessibleName(QStringLiteral("Vexal is loading"));
    setFixedSize(285, 199);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(rect());

    QLabel* picture = NewProductPicture(panel);
    auto* loading = new QLabel(QStringLiteral("Loading..."), panel);
    loading->setObjectName(QStringLiteral("Label1"));
    loading->setAlignment(Qt::AlignHCenter);
    loading->setAccessibleName(loading->text());
    auto* line = new QFrame(panel);
    line->setObjectName(QStringLiteral("Bevel1"));
    line->setFrameStyle(QFrame::HLine | QFrame::Raised);
    line->setFixedSize(147, 2);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 16, 8, 16);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addStretch();
    layout->addWidget(loading);
    layout->addSpacing(4);
    layout->addWidget(line, 0, Qt::AlignHCenter);
    layout->addStretch();

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TSplashForm::ShowNow()
{
    show();
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
