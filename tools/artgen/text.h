#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRawFont>
#include <QString>

namespace artwork {

// The font is loaded from its file, not looked up through fontconfig, and text is
// drawn as outlines: the same Qt and FreeType then give the same pixels on any
// machine, whatever its font configuration, hinting or subpixel settings.
// Liberation Sans Bold (fonts-liberation), the only face the pictures use.
QRawFont loadBoldFont(qreal pixelSize);

// Outline of text set on one line with its baseline starting at origin, kerned.
QPainterPath textPath(const QRawFont &font, const QString &text, QPointF origin = {});
qreal textWidth(const QRawFont &font, const QString &text);

} // namespace artwork
