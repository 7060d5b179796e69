#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

namespace artwork {

// The sixteen colours of the classic VGA palette, in their customary order.
QList<QRgb> vgaPalette();

// A fixed 256-colour palette: the VGA colours, a 6x6x6 colour cube and a 24-step grey
// ramp. Fixed rather than computed from the picture, so the files stay reproducible.
QList<QRgb> fixedPalette256();

// Index of the palette entry nearest to c (squared RGB distance; ties go to the lower index).
int nearestIndex(const QList<QRgb> &palette, QRgb c);

} // namespace artwork
