/*
 * Draws the logo's grey text, reduces it to a palette image and writes it as a single-frame GIF89a
 * with looping and transparency extensions. drawLogo tries bold font sizes until the sheared
 * outline and shadow fit, centres the text, then paints the shadow, a dark edge and a gradient
 * fill on a transparent background. logoToIndexed maps each pixel to an index on a 32-step grey
 * ramp or to the transparent index, blending partly covered pixels towards a light grey.
 * transparentFraction counts transparent pixels for a check in main. writeLogoGif encodes with
 * giflib into memory through appendBytes and passes the bytes to writeFileBytes.
 */
#include "drawings.h"

#include "icowriter.h"
#include "text.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTransform>

#include <gif_lib.h>

#include <cmath>
#include <vector>

namespace artwork {
namespace {

constexpr int kWidth = 150;
constexpr int kHeight = 70;
constexpr int kRampSize = 32;
// shear maps x to x + kSlant * y; glyphs rise above the baseline into negative y, so their tops
// move right.
constexpr qreal kSlant = -0.22; // horizontal shear per pixel of height
const QPointF kShadowOffset(3, 3);
// Half-covered edge pixels are blended with a light grey close to the window's face.
constexpr int kEdgeBackground = 200;

QList<QRgb> logoColourTable()
{
    // 256 entries fill the 8-bit GIF map; entries after the transparent white stay black.
    QList<QRgb> table(256, qRgb(0, 0, 0));
    for (int k = 0; k < kRampSize; ++k) {
        // Spreads 0..255 over the 32 steps: k = 1 gives 8, k = 31 gives 255.
        const int v = int(std::lround(k * 255.0 / (kRampSize - 1)));
        table[k] = qRgb(v, v, v);
    }
    table[kLogoTransparentIndex] = qRgb(255, 255, 255);
    return table;
}

// giflib's output callback: UserData is the QByteArray given to EGifOpen, and returning length
// reports every byte taken.
int appendBytes(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

} // namespace

QImage drawLogo()
{
    const QString name = QStringLiteral("Tabulino");
    // As large as fits with slant, outline and shadow.
    QPainterPath text;
    // Sizes from 60 down in half-pixel steps; the first fit wins. The box must leave 3 pixels of
    // shadow and 6 of margin, so it can be at most 141 x 61. If no size fits, text stays empty and
    // the logo comes out fully transparent.
    for (qreal px = 60; px > 8; px -= 0.5) {
        const QRawFont font = loadBoldFont(px);
        QPainterPath candidate = QTransform().shear(kSlant, 0).map(textPath(font, name));
        const QRectF box = candidate.boundingRect();
        if (box.width() + kShadowOffset.x() + 6 <= kWidth && box.height() + kShadowOffset.y() + 6 <= kHeight) {
            text = candidate;
            break;
        }
    }
    const QRectF box = text.boundingRect();
    // Centres the text together with its shadow, which extends 3 pixels right and down.
    const QPointF shift((kWidth - box.width() - kShadowOffset.x()) / 2 - box.left(),
                        (kHeight - box.height() - kShadowOffset.y()) / 2 - box.top());
    text.translate(shift);
    // The gradient runs from the top to the bottom of the placed text.
    const QRectF placed = text.boundingRect();

    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen edge(QColor(24, 24, 24), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    // The shadow is painted first, so the text covers it. It is stroked at the edge's width so it
    // matches the outlined glyph size.
    const QPainterPath shadow = text.translated(kShadowOffset);
    p.strokePath(shadow, QPen(QColor(90, 90, 90), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(shadow, QColor(90, 90, 90));

    p.strokePath(text, edge);
    QLinearGradient face(placed.topLeft(), placed.bottomLeft());
    face.setColorAt(0.0, QColor(245, 245, 245));
    face.setColorAt(0.5, QColor(190, 190, 190));
    face.setColorAt(1.0, QColor(120, 120, 120));
    p.fillPath(text, face);
    p.end();
    // Non-premultiplied, so logoToIndexed reads plain colour values.
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage logoToIndexed(const QImage &logo)
{
    QImage indexed(logo.size(), QImage::Format_Indexed8);
    indexed.setColorTable(logoColourTable());
    for (int y = 0; y < logo.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(logo.constScanLine(y));
        uchar *out = indexed.scanLine(y);
        for (int x = 0; x < logo.width(); ++x) {
            const int a = qAlpha(in[x]);
            // The same below-128 alpha threshold as the icon masks.
            if (a < 128) {
                out[x] = kLogoTransparentIndex;
                continue;
            }
            // Rec. 601 luma weights.
            const double grey = 0.299 * qRed(in[x]) + 0.587 * qGreen(in[x]) + 0.114 * qBlue(in[x]);
            const double blended = (grey * a + kEdgeBackground * (255 - a)) / 255.0;
            // Opaque grey 240 maps to lround(240 * 31 / 255) = 29. Grey 24 at alpha 128 first
            // blends to (3072 + 25400) / 255 = 111.7, then maps to 14.
            out[x] = uchar(std::lround(blended * (kRampSize - 1) / 255.0));
        }
    }
    return indexed;
}

double transparentFraction(const QImage &indexedLogo)
{
    qsizetype transparent = 0;
    for (int y = 0; y < indexedLogo.height(); ++y)
        for (int x = 0; x < indexedLogo.width(); ++x)
            transparent += indexedLogo.pixelIndex(x, y) == kLogoTransparentIndex;
    // The count is divided by the whole picture's area, giving a value from 0 to 1.
    return double(transparent) / (double(indexedLogo.width()) * indexedLogo.height());
}

bool writeLogoGif(const QImage &indexedLogo, const QString &path, QString *error)
{
    // Takes a giflib error code and puts its text after what.
    auto fail = [error](const QString &what, int code) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(what, QString::fromLatin1(GifErrorString(code)));
        return false;
    };
    const QList<QRgb> table = indexedLogo.colorTable();
    // table.value returns 0, black, for any index past the image's colour table.
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[std::size_t(i)] = {GifByteType(qRed(table.value(i))), GifByteType(qGreen(table.value(i))),
                                   GifByteType(qBlue(table.value(i)))};
    ColorMapObject *map = GifMakeMapObject(256, colours.data());
    if (!map)
        return fail(path, E_GIF_ERR_NOT_ENOUGH_MEM);

    // Encoded in memory, then written in one go like every other picture.
    QByteArray bytes;
    int code = 0;
    GifFileType *gif = EGifOpen(&bytes, appendBytes, &code);
    if (!gif) {
        GifFreeMapObject(map);
        return fail(path, code);
    }
    // true selects GIF89a, which the extensions below need.
    EGifSetGifVersion(gif, true);
    bool ok
        = EGifPutScreenDesc(gif, indexedLogo.width(), indexedLogo.height(), 8, kLogoTransparentIndex, map) == GIF_OK;
    GifFreeMapObject(map);

    // Looping extension: loop count 0, endless.
    static const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block 1 followed by a little-endian 16-bit loop count.
    static const GifByteType loop[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK
        && EGifPutExtensionBlock(gif, sizeof netscape, netscape) == GIF_OK
        && EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    // The delay is in hundredths of a second.
    control.DelayTime = 10;
    control.TransparentColor = kLogoTransparentIndex;
    GifByteType controlBytes[4];
    const size_t controlSize = EGifGCBToExtension(&control, controlBytes);
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(controlSize), controlBytes) == GIF_OK;

    // A full-frame, non-interlaced image that uses the global colour map.
    ok = ok && EGifPutImageDesc(gif, 0, 0, indexedLogo.width(), indexedLogo.height(), false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(std::size_t(indexedLogo.width()));
    for (int y = 0; ok && y < indexedLogo.height(); ++y) {
        const uchar *row = indexedLogo.constScanLine(y);
        // Copied into a mutable buffer because EGifPutLine takes a non-const pointer.
        line.assign(row, row + indexedLogo.width());
        ok = EGifPutLine(gif, line.data(), indexedLogo.width()) == GIF_OK;
    }
    // Read before EGifCloseFile, which frees gif.
    const int writeError = gif->Error;
    int closeError = 0;
    // A close error takes precedence, and the bytes are written only when both encoding and
    // closing succeeded.
    if (EGifCloseFile(gif, &closeError) != GIF_OK)
        return fail(path, closeError);
    if (!ok)
        return fail(path, writeError);
    return writeFileBytes(bytes, path, error);
}

} // namespace artwork
