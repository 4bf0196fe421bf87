// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/Help.h"

#include "help/HelpWindow.h"

#include <QApplication>
#include <QMessageBox>

namespace {
const QString HowToUseHelpId = QStringLiteral("idHowToUseHelp");

// The help window when it has its collection; otherwise tells the user why
// there is no help and returns null. Nothing else of the program depends on it.
HelpWindow* ReadyWindow()
{
    HelpWindow& window = HelpWindow::Instance();
    if (window.IsReady())
        return &window;
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Warning, QObject::tr("Vexal Help"),
                    QObject::tr("The help of Vexal cannot be shown."), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("HelpMissingMessage"));
    box.setInformativeText(
        window.Problem() +
        QObject::tr(
            "\n\nVexal keeps working without it. Installing Vexal again puts the help back."));
    box.exec();
    return nullptr;
}
} // namespace

void ShowHelpContext(int context)
{
    if (HelpWindow* window = ReadyWindow())
        window->ShowTopic(HelpWindow::ContextIdentifier(context));
}

void ShowHelpTopic(const QString& topicId)
{
    if (HelpWindow* window = ReadyWindow())
        window->ShowTopic(topicId);
}

void ShowHelpContents()
{
    if (HelpWindow* window = ReadyWindow())
        window->ShowContents();
}

void SearchHelp()
{
    if (HelpWindow* window = ReadyWindow())
        window->ShowSearch();
}

void ShowHelpOnHelp()
{
    if (HelpWindow* window = ReadyWindow())
        window->ShowTopic(HowToUseHelpId);
}
