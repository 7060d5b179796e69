/*
 * Maps the Windows font names listed in StandIns to a family list: the local metric-compatible
 * font, then a look-alike, then the Windows name. Any other name is passed through alone. fontName
 * reads the last family back, so a font made by fontByName reports the name it was asked for.
 */
#include "toolkit/fonts.h"

namespace tk {

namespace {

// Metric-compatible fonts first, then a look-alike that most systems have.
struct StandIn
{
    QLatin1StringView windows;
    QLatin1StringView local;
    QLatin1StringView fallback;
};

constexpr StandIn StandIns[] = {
    {QLatin1StringView("MS Sans Serif"), QLatin1StringView("Liberation Sans"), QLatin1StringView("DejaVu Sans")},
    {QLatin1StringView("Arial"), QLatin1StringView("Liberation Sans"), QLatin1StringView("DejaVu Sans")},
    {QLatin1StringView("Times New Roman"), QLatin1StringView("Liberation Serif"), QLatin1StringView("DejaVu Serif")},
};

} // namespace

QStringList fontFamilies(const QString &name)
{
    for (const StandIn &s : StandIns)
        if (name.compare(s.windows, Qt::CaseInsensitive) == 0)
            return {QString(s.local), QString(s.fallback), name};
    return {name};
}

QFont fontByName(const QString &name, double points, bool bold)
{
    QFont f;
    f.setFamilies(fontFamilies(name));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QString fontName(const QFont &font)
{
    const QStringList families = font.families();
    // fontByName("Arial", 10) holds three families and gives back "Arial". A single-family font,
    // as made for an unlisted name, falls back to family().
    return families.size() > 1 ? families.last() : font.family();
}

} // namespace tk
