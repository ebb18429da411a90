// Draws the images of the zebGui resource bundle once; the PNGs it writes are
// committed under src/gui. Run: zebGuiImages <src/gui folder>.
#include "zebExampleCommandLine.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

// A QImage of a given size starts with undefined pixels, so the fill is needed for the areas that
// are never painted.
static QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Both directions share one shape mirrored by y to 10 - y: the tip (8, 2) of the upward arrow
// becomes (8, 8) in the downward one.
static QImage arrow(bool up)
{
    QImage image = canvas(16, 10);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 90));
    QPolygonF triangle;
    if (up)
        triangle << QPointF(3, 8) << QPointF(13, 8) << QPointF(8, 2);
    else
        triangle << QPointF(3, 2) << QPointF(13, 2) << QPointF(8, 8);
    p.drawPolygon(triangle);
    return image;
}

static QImage cross()
{
    QImage image = canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 120, 120));
    // Inset by half a pixel, so the smoothed edge of the disc stays inside the 16 pixel image.
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    // Set only after the disc is filled, which would otherwise get a white outline. The round caps
    // add one pixel, half the pen width, to each end of the strokes.
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 5), QPointF(11, 11));
    p.drawLine(QPointF(11, 5), QPointF(5, 11));
    return image;
}

static QImage grip()
{
    QImage image = canvas(22, 23);
    QPainter p(&image);
    // Draws three grooves at x = 7, 11 and 15, each a dark column with a light one to its right.
    // They cover rows 6 to 16, which leaves six free rows above and below.
    for (int x = 7; x <= 15; x += 4) {
        p.fillRect(x, 6, 1, 11, QColor(130, 130, 130));
        p.fillRect(x + 1, 6, 1, 11, QColor(250, 250, 250));
    }
    return image;
}

// The toolkit's logo: a rounded tile with zebra stripes and the name.
static QImage logo()
{
    QImage image = canvas(256, 256);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(8, 8, 240, 240), 40, 40);
    p.fillPath(tile, QColor(250, 250, 250));
    // The stripes run past the tile on all sides; the clip cuts them to its rounded outline.
    p.setClipPath(tile);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(25, 25, 25));
    // Stripes are 18 wide and 36 apart, so dark and light bands are equal. Each drifts 50 to the
    // right on its way down, hence the negative start: for i = -1, x is -36, and the stripe is off
    // the canvas at the top but covers 14 to 32 at the bottom.
    for (int i = -4; i < 10; ++i) {
        QPainterPath stripe;
        const qreal x = i * 36.0;
        stripe.moveTo(x, 0);
        stripe.cubicTo(x + 40, 80, x - 10, 160, x + 50, 256);
        stripe.lineTo(x + 68, 256);
        // The right edge is the left one shifted by 18 and traced upwards, so its control points
        // appear in reverse order.
        stripe.cubicTo(x + 8, 160, x + 58, 80, x + 18, 0);
        stripe.closeSubpath();
        p.drawPath(stripe);
    }
    // Clipping must be off for the outline below: its pen is centred on the tile's edge, and the
    // outer half would be cut away.
    p.setClipping(false);
    p.setBrush(QColor(230, 120, 20));
    p.drawRoundedRect(QRectF(48, 150, 160, 70), 14, 14);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the text the same whatever the screen resolution; points would scale
    // with it.
    font.setPixelSize(56);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(48, 150, 160, 70), Qt::AlignCenter, QStringLiteral("zeb"));
    p.setPen(QPen(QColor(60, 60, 60), 3));
    // Without this the outline would be filled with the label's colour and cover the stripes.
    p.setBrush(Qt::NoBrush);
    p.drawPath(tile);
    return image;
}

int main(int argc, char **argv)
{
    zebExampleCommandLine::answerHelpWithoutDisplay(argc, argv);
    // Drawing text in logo() needs a QGuiApplication, so this must exist before the image table is
    // built.
    QGuiApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("zebGuiImages"));
    zebExampleCommandLine commandLine(QStringLiteral("Draws the images of the zebGui resource bundle."));
    commandLine.addFolderArgument(QStringLiteral("folder"), QStringLiteral("the src/gui folder of the sources"),
                                  zebExampleCommandLine::Required);
    commandLine.process();
    const QDir gui(commandLine.folder(QString()));
    // All five images are drawn here, before the first file is written.
    const struct { const char *path; QImage image; } images[] = {
        {"notification/images/next.png", arrow(true)},
        {"notification/images/previous.png", arrow(false)},
        {"notification/images/close.png", cross()},
        {"controls/images/zebAnchoredBar-grip.png", grip()},
        {"about/pixmaps/zeb.png", logo()},
    };
    for (const auto &entry : images) {
        const QString path = gui.filePath(QString::fromLatin1(entry.path));
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The first failure ends the run with status 1; files written before it stay.
        if (!entry.image.save(path, "PNG")) {
            QTextStream(stderr) << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
