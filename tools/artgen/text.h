#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRawFont>
#include <QString>

namespace artwork {

// Fonts are loaded from their files, not looked up through fontconfig, and text is
// drawn as outlines: the same Qt and FreeType then give the same pixels on any
// machine, whatever its font configuration, hinting or subpixel settings.
enum class Face {
    SansRegular, // Liberation Sans (fonts-liberation)
    SansBold,    // Liberation Sans Bold
    DisplayBold, // DejaVu Sans Bold (fonts-dejavu-core)
};

QString fontFile(Face face);
QRawFont loadFont(Face face, qreal pixelSize);

// Outline of text set on one line with its baseline starting at origin, kerned.
QPainterPath textPath(const QRawFont &font, const QString &text, QPointF origin = {});
qreal textWidth(const QRawFont &font, const QString &text);

} // namespace artwork
