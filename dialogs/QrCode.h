// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A QR code of a text, made by libqrencode (byte mode, error correction level M,
// the smallest version that holds the text), and drawn as dark squares.

#include <QRectF>
#include <optional>
#include <string_view>
#include <vector>

class QPainter;

class TQrCode
{
public:
    // nullopt when the text is too long for any QR code.
    static std::optional<TQrCode> Encode(std::string_view bytes);

    // Modules along a side, without the quiet zone.
    int Size() const { return size; }
    bool Dark(int x, int y) const { return modules[size_t(y) * size_t(size) + size_t(x)]; }

    // The light margin a reader needs around the code, in modules.
    static constexpr int QuietZone = 4;
    // Draws the code, its quiet zone included, into the square `square` (device
    // units): one filled rectangle per run of dark modules in a row.
    void Paint(QPainter& painter, const QRectF& square) const;

private:
    int size = 0;
    std::vector<bool> modules;
};
