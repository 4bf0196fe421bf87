// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where the help window goes when a dialog asks for it: the geometry alone, in
// screen coordinates, so that the rule can be read and tried without windows.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

struct THelpPlacement
{
    QRect Help;        // the help window's frame
    QPoint DialogMove; // how far the dialog moves so that its buttons stay free; 0,0 if it stays
};

// Places the help window, whose frame is `help` now, for the dialog whose frame
// is `dialog` and whose buttons are `buttons`, on a screen whose available
// geometry is `area`. The help window is never smaller than `normal` (its
// normal frame size; only a screen smaller than that makes it smaller) and lies
// wholly in `area`. One that is `shown` and leaves the dialog free stays where
// the user put it. Otherwise it stands beside the dialog, on the side with more
// room, else below or above it; where none of these has room, the dialog moves,
// as little as it can, until the screen holds both whole. Only a screen too
// small for that gets the one of those spots (moved onto the screen) that covers
// least of the dialog and none of its buttons; where each of them covers a
// button, the dialog moves, as little as it can and within the screen, until its
// buttons are clear of the help window.
THelpPlacement PlaceHelpClearOf(const QRect& area, const QRect& help, bool shown, QSize normal,
                                const QRect& dialog, const QList<QRect>& buttons);
