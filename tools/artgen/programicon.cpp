#include "drawings.h"

#include "text.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace artwork {
namespace {

// Colours that the 16-colour palette holds exactly, so the 4-bit image loses nothing.
const QColor kOutline(0, 0, 0);
const QColor kBody(192, 192, 192);
const QColor kDark(128, 128, 128);
const QColor kPaper(255, 255, 255);
const QColor kYellow(255, 255, 0);
const QColor kLed(0, 255, 0);

// "Tabulino" in a 6-pixel-high hand-set face: at 32 x 32 no outline font stays legible.
struct PixelGlyph
{
    QChar letter;
    const char *rows[6];
};

constexpr PixelGlyph kGlyphs[] = {
    {u'T', {"###", ".#.", ".#.", ".#.", ".#.", ".#."}},
    {u'a', {"...", "...", ".##", "#.#", "#.#", ".##"}},
    {u'b', {"#..", "#..", "##.", "#.#", "#.#", "##."}},
    {u'u', {"...", "...", "#.#", "#.#", "#.#", ".##"}},
    {u'l', {"#", "#", "#", "#", "#", "#"}},
    {u'i', {"#", ".", "#", "#", "#", "#"}},
    {u'n', {"...", "...", "##.", "#.#", "#.#", "#.#"}},
    {u'o', {"...", "...", ".#.", "#.#", "#.#", ".#."}},
};

const PixelGlyph *glyphFor(QChar c)
{
    for (const PixelGlyph &g : kGlyphs)
        if (g.letter == c)
            return &g;
    return nullptr;
}

int glyphWidth(const PixelGlyph &g)
{
    return int(qstrlen(g.rows[0]));
}

// Yellow letters over a black shadow one pixel down and right.
void drawPixelText(QPainter &p, const QString &text, int top, int imageWidth)
{
    int width = -1;
    for (QChar c : text)
        width += glyphWidth(*glyphFor(c)) + 1;
    const int left = (imageWidth - width - 1) / 2;
    for (int pass = 0; pass < 2; ++pass) {
        const int offset = pass == 0 ? 1 : 0;
        const QColor colour = pass == 0 ? kOutline : kYellow;
        int x = left;
        for (QChar c : text) {
            const PixelGlyph &g = *glyphFor(c);
            for (int row = 0; row < 6; ++row)
                for (int col = 0; col < glyphWidth(g); ++col)
                    if (g.rows[row][col] == '#')
                        p.fillRect(x + col + offset, top + row + offset, 1, 1, colour);
            x += glyphWidth(g) + 1;
        }
    }
}

// The drawing works in units of a 32-unit grid (16 for the smallest image), so every
// size comes from the same shapes; up to 32 pixels one unit is one whole pixel.
class IconPainter
{
public:
    IconPainter(QPainter &painter, qreal unit, bool smooth, bool rich) : p(painter), k(unit), smooth(smooth), rich(rich)
    {
        p.setRenderHint(QPainter::Antialiasing, smooth);
    }

    QRectF r(qreal x0, qreal y0, qreal x1, qreal y1) const
    {
        return QRectF(x0 * k, y0 * k, (x1 - x0) * k, (y1 - y0) * k);
    }

    // A filled box with an outline one unit wide (thinner on big images).
    void box(const QRectF &rect, const QBrush &fill, qreal radius = 0)
    {
        if (!smooth) {
            p.fillRect(rect, kOutline);
            p.fillRect(rect.adjusted(1, 1, -1, -1), fill);
            return;
        }
        const qreal w = qMax<qreal>(1.0, k * 0.8);
        p.setPen(QPen(kOutline, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(fill);
        const QRectF inner = rect.adjusted(w / 2, w / 2, -w / 2, -w / 2);
        if (radius > 0)
            p.drawRoundedRect(inner, radius * k, radius * k);
        else
            p.drawRect(inner);
    }

    void fill(const QRectF &rect, const QBrush &brush) { p.fillRect(rect, brush); }

    QBrush shaded(const QRectF &rect, const QColor &top, const QColor &bottom, const QColor &flat) const
    {
        if (!rich)
            return flat;
        QLinearGradient g(rect.topLeft(), rect.bottomLeft());
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        return g;
    }

    QPainter &p;
    qreal k;
    bool smooth;
    bool rich;
};

void drawIcon32(IconPainter &d, int size)
{
    // Paper feed housing with its slot; the sheet stands up out of the slot.
    const QRectF housing = d.r(5, 9, 27, 14);
    d.box(housing, d.shaded(housing, QColor(224, 224, 224), QColor(176, 176, 176), kBody), 1);
    d.fill(d.r(8, 11, 24, 12), kOutline);

    const QRectF sheet = d.r(9, 1, 23, 12);
    d.box(sheet, kPaper);
    const qreal lines[][2] = {{4, 21}, {6, 19}, {8, 20}};
    for (const auto &line : lines)
        d.fill(d.r(11, line[0], line[1], line[0] + 1), kDark);

    // Body: light top edge, output slot, darker front, a green lamp.
    const QRectF body = d.r(2, 13, 30, 23);
    d.box(body, d.shaded(body, QColor(226, 226, 226), QColor(150, 150, 150), kBody), 1.5);
    if (!d.smooth || d.rich)
        d.fill(d.r(3, 14, 29, 15), d.rich ? QColor(240, 240, 240) : kPaper);
    d.fill(d.r(6, 17, 26, 18), kOutline);
    d.fill(d.r(3, 20, 29, 22), d.rich ? QColor(112, 112, 112) : kDark);
    d.fill(d.r(25, 15, 27, 16), kLed);

    if (!d.smooth) {
        drawPixelText(d.p, QStringLiteral("Tabulino"), 25, size);
        return;
    }
    // Big images letter the name with the outline font, yellow with a dark edge.
    const QString name = QStringLiteral("Tabulino");
    const QRawFont unitFont = loadBoldFont(100);
    const qreal pixelSize = qMin(7.2 * d.k, 100 * 29 * d.k / textWidth(unitFont, name));
    const QRawFont font = loadBoldFont(pixelSize);
    const qreal width = textWidth(font, name);
    const QPainterPath path = textPath(font, name, QPointF((size - width) / 2, 30.2 * d.k));
    d.p.setPen(QPen(kOutline, d.k * 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    d.p.setBrush(Qt::NoBrush);
    d.p.drawPath(path);
    d.p.fillPath(path, kYellow);
}

void drawIcon16(IconPainter &d)
{
    d.box(d.r(2, 5, 14, 8), kBody);
    d.fill(d.r(4, 6, 12, 7), kOutline);
    d.box(d.r(4, 0, 12, 7), kPaper);
    d.fill(d.r(6, 2, 10, 3), kDark);
    d.fill(d.r(6, 4, 9, 5), kDark);
    const QRectF body = d.r(0, 7, 16, 13);
    d.box(body, d.shaded(body, QColor(226, 226, 226), QColor(150, 150, 150), kBody));
    d.fill(d.r(1, 10, 15, 12), d.rich ? QColor(112, 112, 112) : kDark);
    d.fill(d.r(12, 8, 14, 9), kLed);
    // The name's place, as a bar.
    d.fill(d.r(2, 14, 15, 16), kOutline);
    d.fill(d.r(2, 14, 14, 15), kYellow);
}

} // namespace

QImage drawProgramIcon(int size, bool rich)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    if (size < 32) {
        IconPainter d(p, size / 16.0, false, rich);
        drawIcon16(d);
    } else {
        IconPainter d(p, size / 32.0, size > 32, rich);
        drawIcon32(d, size);
    }
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace artwork
