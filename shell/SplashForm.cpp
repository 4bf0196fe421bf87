// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/SplashForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "shell/ProductPicture.h"
#include "shell/Settings.h"
#include "widgets/PrintFont.h"

namespace {
// How long the splash waits for the window system to show it before painting.
constexpr int SplashExposeWaitMs = 250;
} // namespace

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    ReadSettings();

    setObjectName(QStringLiteral("SplashForm"));
    setAccessibleName(QStringLiteral("Vexal is loading"));
    setFixedSize(285, 199);
    // The frame's font: the font the splash loads for its first paint is then
    // the one the frame paints with, loaded once.
    setFont(SystemFont());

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
    // Paint at once, but only once the window system shows the window: a paint
    // before it is exposed is lost. The wait is bounded, so a slow display only
    // costs the picture, never the start-up.
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < SplashExposeWaitMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
