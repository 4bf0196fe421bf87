// Build tool: renders an SVG picture to a PNG of `scale` times its size, so that
// the program's first frame shows its product picture without loading the SVG
// renderer, or, for OUT.rgba, to its bare pixels, which the splash shows without
// decoding anything: width and height (32 bits each, little-endian), then every
// row's RGBA bytes, premultiplied. SCALE may be a fraction (0.25 renders a 64
// pixel icon at 16). Usage: vexal_render_picture IN.svg OUT SCALE

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QtEndian>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: vexal_render_picture IN.svg OUT.png SCALE\n", stderr);
        return 2;
    }
    QGuiApplication app(argc, argv); // the picture's texts need the font system
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    const double scale = QString::fromLatin1(argv[3]).toDouble();
    if (!renderer.isValid() || !(scale > 0)) {
        std::fprintf(stderr, "vexal_render_picture: cannot render %s\n", argv[1]);
        return 1;
    }
    QImage image(renderer.defaultSize() * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    if (out.endsWith(QLatin1String(".rgba"))) {
        const QImage pixels = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        QByteArray bytes(8, '\0');
        qToLittleEndian<quint32>(quint32(pixels.width()), bytes.data());
        qToLittleEndian<quint32>(quint32(pixels.height()), bytes.data() + 4);
        for (int y = 0; y < pixels.height(); ++y)
            bytes.append(reinterpret_cast<const char*>(pixels.constScanLine(y)),
                         qsizetype(pixels.width()) * 4);
        QSaveFile file(out);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.commit()) {
            std::fprintf(stderr, "vexal_render_picture: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (!image.save(out, "PNG")) {
        std::fprintf(stderr, "vexal_render_picture: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
