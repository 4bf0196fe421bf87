/*
 * Shows status text in whichever label was last registered; the guarded pointer turns null when
 * that label is destroyed, so later calls touch no widget and StatusText returns an empty string.
 */
#include "shell/StatusLine.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

namespace {
QPointer<QLabel>& Panel()
{
    static QPointer<QLabel> panel;
    return panel;
}
} // namespace

void SetStatusPanel(QLabel* panel)
{
    Panel() = panel;
}

void SetStatusText(const QString& text)
{
    if (QLabel* panel = Panel()) {
        panel->setText(text);
        panel->repaint();
    }
    // Runs even without a label, and handlers may run here, before the caller continues.
    QCoreApplication::processEvents();
}

void ClearStatusText()
{
    if (QLabel* panel = Panel())
        panel->clear();
}

QString StatusText()
{
    const QLabel* panel = Panel();
    return panel ? panel->text() : QString();
}
