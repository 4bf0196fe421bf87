// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/HelpPlacement.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {
// `frame` moved as little as puts it wholly in `area`; its size must fit.
QRect OntoArea(QRect frame, const QRect& area)
{
    frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() + 1 - frame.height()));
    return frame;
}

qint64 Overlap(const QRect& a, const QRect& b)
{
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

bool CoversAny(const QRect& frame, const QList<QRect>& buttons)
{
    return std::any_of(buttons.begin(), buttons.end(),
                       [&](const QRect& button) { return frame.intersects(button); });
}

// The four spots around the dialog, moved onto the screen: beside it, the side
// with more room first, then below or above it, likewise.
std::array<QRect, 4> SpotsAround(const QRect& area, QSize size, const QRect& dialog)
{
    const QRect right(QPoint(dialog.right() + 1, dialog.top()), size);
    const QRect left(QPoint(dialog.left() - size.width(), dialog.top()), size);
    const QRect below(QPoint(dialog.left(), dialog.bottom() + 1), size);
    const QRect above(QPoint(dialog.left(), dialog.top() - size.height()), size);
    const bool rightFirst = area.right() - dialog.right() >= dialog.left() - area.left();
    const bool belowFirst = area.bottom() - dialog.bottom() >= dialog.top() - area.top();
    return {OntoArea(rightFirst ? right : left, area), OntoArea(rightFirst ? left : right, area),
            OntoArea(belowFirst ? below : above, area), OntoArea(belowFirst ? above : below, area)};
}

// The least move of the dialog that takes `row` (its buttons' bounding
// rectangle, or the whole dialog) off `spot`, with the dialog (`strict`) or at least its buttons
// staying on the screen; none when no such move exists.
std::optional<QPoint> LeastMoveOff(const QRect& spot, const QRect& row, const QRect& dialog,
                                   const QRect& area, bool strict)
{
    const QPoint moves[] = {
        {0, spot.bottom() + 1 - row.top()}, // down, below the help window
        {0, spot.top() - 1 - row.bottom()}, // up, above it
        {spot.right() + 1 - row.left(), 0}, // right, beside it
        {spot.left() - 1 - row.right(), 0}, // left
    };
    std::optional<QPoint> best;
    for (const QPoint& move : moves) {
        const bool fits =
            strict ? area.contains(dialog.translated(move)) : area.contains(row.translated(move));
        if (fits && (!best || move.manhattanLength() < best->manhattanLength()))
            best = move;
    }
    return best;
}
// The spot of `spots` that the least such move clears, with that move.
std::optional<THelpPlacement> LeastMoveOffAny(const std::array<QRect, 4>& spots, const QRect& row,
                                              const QRect& dialog, const QRect& area, bool strict)
{
    std::optional<THelpPlacement> best;
    for (const QRect& spot : spots) {
        const std::optional<QPoint> move = LeastMoveOff(spot, row, dialog, area, strict);
        if (move && (!best || move->manhattanLength() < best->DialogMove.manhattanLength()))
            best = THelpPlacement{spot, *move};
    }
    return best;
}
} // namespace

THelpPlacement PlaceHelpClearOf(const QRect& area, const QRect& help, bool shown, QSize normal,
                                const QRect& dialog, const QList<QRect>& buttons)
{
    const QSize size = help.size().expandedTo(normal).boundedTo(area.size());
    if (shown) {
        const QRect kept = OntoArea(QRect(help.topLeft(), size), area);
        if (!kept.intersects(dialog))
            return {kept, {}};
    }

    const std::array<QRect, 4> spots = SpotsAround(area, size, dialog);
    for (const QRect& spot : spots)
        if (!spot.intersects(dialog))
            return {spot, {}};
    // The dialog moves, as little as it can, where the screen holds both whole.
    if (const auto clear = LeastMoveOffAny(spots, dialog, dialog, area, true))
        return *clear;

    std::optional<QRect> best;
    for (const QRect& spot : spots) {
        if (!CoversAny(spot, buttons) && (!best || Overlap(spot, dialog) < Overlap(*best, dialog)))
            best = spot;
    }
    if (best)
        return {*best, {}};

    // Every spot covers a button: the dialog makes room, as little as it can.
    QRect row;
    for (const QRect& button : buttons)
        row |= button;
    for (const bool strict : {true, false})
        if (const auto moved = LeastMoveOffAny(spots, row, dialog, area, strict))
            return *moved;
    // A screen too small for both: the help window keeps its size on the screen.
    return {spots.front(), {}};
}
