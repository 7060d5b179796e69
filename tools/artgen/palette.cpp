/*
 * Holds the fixed colour tables the artwork is reduced to, and finds the closest entry for a
 * colour. fixedPalette256 starts from the sixteen VGA colours, so indexes 0 to 15 are the same in
 * both tables, then adds the cube and the grey ramp after them. nearestIndex works on either
 * table.
 */
#include "palette.h"

#include <climits>

namespace artwork {

QList<QRgb> vgaPalette()
{
    return {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
    };
}

QList<QRgb> fixedPalette256()
{
    QList<QRgb> palette = vgaPalette();
    // Six levels 51 apart give 6 x 6 x 6 = 216 cube colours; 16 + 216 + 24 = 256 entries.
    static constexpr int cubeLevels[6] = {0, 51, 102, 153, 204, 255};
    for (int r : cubeLevels)
        for (int g : cubeLevels)
            for (int b : cubeLevels)
                palette.append(qRgb(r, g, b));
    for (int i = 0; i < 24; ++i) {
        // Greys run 8, 18, ... up to 8 + 10 x 23 = 238.
        const int v = 8 + 10 * i;
        palette.append(qRgb(v, v, v));
    }
    return palette;
}

int nearestIndex(const QList<QRgb> &palette, QRgb c)
{
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < palette.size(); ++i) {
        const int dr = qRed(palette[i]) - qRed(c);
        const int dg = qGreen(palette[i]) - qGreen(c);
        const int db = qBlue(palette[i]) - qBlue(c);
        const int distance = dr * dr + dg * dg + db * db;
        // Strict less-than keeps the earlier index on a tie; an empty palette yields 0.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace artwork
