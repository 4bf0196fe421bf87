// Build tool: renders an SVG picture to a PNG of `scale` times its size, so that
// the program's first frame shows its product picture without loading the SVG
// renderer. Usage: vexal_render_picture IN.svg OUT.png SCALE

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: vexal_render_picture IN.svg OUT.png SCALE\n", stderr);
        return 2;
    }
    QGuiApplication app(argc, argv); // the picture's texts need the font system
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    const int scale = QString::fromLatin1(argv[3]).toInt();
    if (!renderer.isValid() || scale < 1) {
        std::fprintf(stderr, "vexal_render_picture: cannot render %s\n", argv[1]);
        return 1;
    }
    QImage image(renderer.defaultSize() * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "vexal_render_picture: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
