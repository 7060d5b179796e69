#include "drawings.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace artwork {
namespace {

QRgb colourFor(char c)
{
    switch (c) {
    case 'K':
        return qRgb(0, 0, 0);
    case 'W':
        return qRgb(255, 255, 255);
    case 'S':
        return qRgb(192, 192, 192);
    case 'G':
        return qRgb(128, 128, 128);
    case 'B':
        return qRgb(0, 0, 255);
    case 'N':
        return qRgb(0, 0, 128);
    default:
        return qRgba(0, 0, 0, 0);
    }
}

QImage fromRows(const char *const *rows, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, colourFor(rows[y][x]));
    return image;
}

// Pointing hand, 32 x 32. The tip of the index finger is the hotspot (12, 1).
constexpr const char *kHand[32] = {
    "................................", "...........KKK..................", "..........KWWWK.................",
    "..........KWWWK.................", "..........KWWWK.................", "..........KWWWK.................",
    "..........KWWWK.................", "..........KWWWK.................", "..........KWWWKKK...............",
    "..........KWWWKWWKKK............", "..........KWWWKWWKWWKKK.........", "..........KWWWKWWKWWKWWK........",
    "......KK..KWWWKWWKWWKWWK........", ".....KWWK.KWWWKWWKWWKWWK........", ".....KWWWKKWWWWWWWWWWWWK........",
    ".....KWWWWKWWWWWWWWWWWSK........", "......KWWWWWWWWWWWWWWWSK........", "......KWWWWWWWWWWWWWWWSK........",
    ".......KWWWWWWWWWWWWWWSK........", ".......KWWWWWWWWWWWWWWSK........", "........KWWWWWWWWWWWWSK.........",
    "........KWWWWWWWWWWWWSK.........", ".........KWWWWWWWWWWSK..........", ".........KKKKKKKKKKKKK..........",
    ".........KBBBBBBBBBBBK..........", ".........KBBBBBBBBBBBK..........", ".........KBBBBBBBBBBBK..........",
    ".........KNNNNNNNNNNNK..........", ".........KKKKKKKKKKKKK..........", "................................",
    "................................", "................................",
};

QPainterPath capsule(QPointF a, QPointF b, qreal radius)
{
    QPainterPathStroker stroker;
    stroker.setWidth(2 * radius);
    stroker.setCapStyle(Qt::RoundCap);
    QPainterPath line(a);
    line.lineTo(b);
    return stroker.createStroke(line).united(QPainterPath());
}

// Lays a shape over the picture with a one-pixel black edge around it; the edge also
// covers what lies beneath, which keeps overlapping parts apart.
void layer(QImage &image, qreal unit, const QPainterPath &shape, const QColor &fill)
{
    QImage mask(image.size(), QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.scale(unit, unit);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(shape);
    p.end();

    const QRect bounds = image.rect();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(mask.pixel(x, y)) != 0) {
                image.setPixel(x, y, mask.pixel(x, y));
                continue;
            }
            for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                const QPoint n(x + d.x(), y + d.y());
                if (bounds.contains(n) && qAlpha(mask.pixel(n)) != 0) {
                    image.setPixel(x, y, qRgb(0, 0, 0));
                    break;
                }
            }
        }
}

} // namespace

QImage drawHandPointer()
{
    return fromRows(kHand, 32);
}

QImage drawPenHand(int size)
{
    // Shapes on a 32-unit grid, back to front: the pen runs from its nib at the lower
    // left up to the right; the hand holds it from the right, where the cuff is.
    const qreal k = size / 32.0;
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QColor skin(255, 255, 255);
    const QColor blue(0, 0, 255);

    // At 16 pixels the curled fingers and the thumb would be only black edges.
    const bool detailed = size >= 32;
    if (detailed)
        layer(image, k, capsule(QPointF(17, 24), QPointF(12.5, 25.5), 1.8), skin); // curled fingers
    layer(image, k, capsule(QPointF(8, 23), QPointF(26, 5), 1.8), blue); // pen barrel
    QPainterPath nib;
    nib.addPolygon(QPolygonF({QPointF(2, 30), QPointF(5.5, 22.8), QPointF(9.2, 26.5)}));
    nib.closeSubpath();
    layer(image, k, nib, QColor(192, 192, 192));
    QPainterPath hand;
    hand.addEllipse(QPointF(20.5, 17.5), 6.5, 6);
    hand = hand.united(capsule(QPointF(22, 19), QPointF(33, 19), 5));
    layer(image, k, hand, skin);
    layer(image, k, capsule(QPointF(18, 12), QPointF(10.5, 20), 2), skin); // index finger
    if (detailed)
        layer(image, k, capsule(QPointF(21, 21), QPointF(13.5, 22.5), 2), skin); // thumb
    QPainterPath cuff;
    cuff.addRect(QRectF(28, 12.5, 5, 13));
    layer(image, k, cuff, blue);

    // A grey seam inside the lower and right edges gives the white parts some depth.
    if (detailed) {
        const QImage flat = image;
        for (int y = 0; y + 1 < size; ++y)
            for (int x = 0; x + 1 < size; ++x)
                if (flat.pixel(x, y) == skin.rgb()
                    && (flat.pixel(x, y + 1) == qRgb(0, 0, 0) || flat.pixel(x + 1, y) == qRgb(0, 0, 0))
                    && flat.pixel(x - (x > 0), y) == skin.rgb() && flat.pixel(x, y - (y > 0)) == skin.rgb())
                    image.setPixel(x, y, qRgb(192, 192, 192));
    }
    return image;
}

} // namespace artwork
