/*
 * Loads the one bold face from a fixed file and turns a string into a kerned outline or a width.
 * textPath and textWidth take their steps from the same kerned advances, so a measured width
 * matches the path drawn from it.
 */
#include "text.h"

#include <QList>

namespace artwork {

QRawFont loadBoldFont(qreal pixelSize)
{
    return QRawFont(QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"), pixelSize,
                    QFont::PreferNoHinting);
}

namespace {

QList<QPointF> advances(const QRawFont &font, const QList<quint32> &glyphs)
{
    return font.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
}

} // namespace

QPainterPath textPath(const QRawFont &font, const QString &text, QPointF origin)
{
    QPainterPath path;
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    const QList<QPointF> steps = advances(font, glyphs);
    QPointF pen = origin;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        path.addPath(font.pathForGlyph(glyphs[i]).translated(pen));
        // value gives a zero step when there are fewer advances than glyphs.
        pen += steps.value(i);
    }
    return path;
}

qreal textWidth(const QRawFont &font, const QString &text)
{
    qreal width = 0;
    for (const QPointF &step : advances(font, font.glyphIndexesForString(text)))
        width += step.x();
    return width;
}

} // namespace artwork
