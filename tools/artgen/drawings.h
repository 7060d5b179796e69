#pragma once

#include <QImage>
#include <QString>

namespace artwork {

// The program icon at any size: crisp pixel shapes up to 32 pixels, smooth shapes above.
// rich adds shading that only the 256-colour and true-colour images can show.
QImage drawProgramIcon(int size, bool rich);

// The logo: a 150 x 70 true-colour picture with alpha, and its palettised form for the
// GIF (entries 0..31 a grey ramp, 32 the transparent white).
QImage drawLogo();
QImage logoToIndexed(const QImage &logo);
inline constexpr int kLogoTransparentIndex = 32;
double transparentFraction(const QImage &indexedLogo);
bool writeLogoGif(const QImage &indexedLogo, const QString &path, QString *error);

// The pointers.
QImage drawHandPointer(); // 32 x 32, fingertip at (12, 1)
QImage drawPenHand(int size); // 32 or 16

} // namespace artwork
