// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/QrCode.h"

#include <QPainter>
#include <memory>
#include <qrencode.h>
#include <string>

// Turns a byte string into a square grid of dark and light modules with libqrencode, and paints
// that grid. Encode copies the modules out of the library's result, so the object owns its data.
// Paint scales the grid to the square it is given.
std::optional<TQrCode> TQrCode::Encode(std::string_view bytes)
{
    // The library wants a zero-terminated text; a zero byte inside it cannot be
    // encoded this way (no code text holds one: they are percent-encoded).
    const std::string text(bytes);
    if (text.find('\0') != std::string::npos)
        return std::nullopt;
    // The deleter frees the library's result on each way out.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return std::nullopt;
    TQrCode qr;
    qr.size = code->width;
    qr.modules.resize(size_t(qr.size) * size_t(qr.size));
    // The lowest bit of each byte says whether the module is dark; the other bits are dropped.
    for (size_t i = 0; i < qr.modules.size(); ++i)
        qr.modules[i] = (code->data[i] & 1) != 0;
    return qr;
}

void TQrCode::Paint(QPainter& painter, const QRectF& square) const
{
    // A code of 21 modules takes 29 with its margins: a square 290 wide gives modules of 10 and an
    // origin 40 in from the corner.
    const double module = square.width() / (size + 2 * QuietZone);
    const QPointF origin = square.topLeft() + QPointF(QuietZone * module, QuietZone * module);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(square, Qt::white);
    for (int y = 0; y < size; ++y) {
        int x = 0;
        while (x < size) {
            if (!Dark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < size && Dark(x, y))
                ++x;
            // x is now one past the run. Drawing the run in one piece avoids light seams where
            // module edges fall between pixels.
            painter.fillRect(QRectF(origin.x() + start * module, origin.y() + y * module,
                                    (x - start) * module, module),
                             Qt::black);
        }
    }
    painter.restore();
}
