// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/StatusLine.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

namespace {
QPointer<QLabel>& Panel()
{
    // The QPointer turns null when the label is destroyed, so the functions below need only a null
    // check.
    static QPointer<QLabel> panel;
    return panel;
}

QString& CurrentHint()
{
    static QString hint;
    return hint;
}
} // namespace

QSize TStatusLabel::sizeHint() const
{
    return minimumSizeHint();
}

QSize TStatusLabel::minimumSizeHint() const
{
    // The frame and margins only: the panel decides the size.
    const int frame = 2 * frameWidth() + 2 * margin();
    return {frame, frame};
}

void SetStatusPanel(QLabel* panel)
{
    Panel() = panel;
}

void SetStatusText(const QString& text)
{
    if (QLabel* panel = Panel()) {
        panel->setText(text);
        // Paints right now, without waiting for the event loop.
        panel->repaint();
    }
    // Runs even without a panel. Handlers called from here may change the status text again before
    // this returns.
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

void SetApplicationHint(const QString& hint)
{
    // An unchanged hint leaves the panel alone, so a text from SetStatusText() survives repeated
    // calls with the same hint.
    if (hint == CurrentHint())
        return;
    CurrentHint() = hint;
    if (QLabel* panel = Panel())
        panel->setText(hint);
}

QString LongHint(const QString& hint)
{
    // Only the first "|" divides: "Open|Load a|b" gives "Load a|b".
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}
