#pragma once

#include <QImage>
#include <QString>

namespace artwork {

// The about picture: a 659 x 506 picture of the main window in use, with the red step
// marks, the red list of optional settings and the green lines to their controls drawn
// over it. Returns a null image if the window picture has another size or the fonts
// cannot be loaded. Needs a QGuiApplication (text is drawn as outlines from font files
// loaded directly, see text.h).
QImage annotateAboutPicture(const QImage &window659x506);

// Baseline JFIF 1.01 JPEG, 8 bits, YCbCr with chroma sampled 2x2, 72 dpi, quality 90,
// standard Huffman tables: the same picture always gives the same bytes.
bool writeBaselineJpeg(const QImage &image, const QString &path, QString *error = nullptr);

} // namespace artwork
