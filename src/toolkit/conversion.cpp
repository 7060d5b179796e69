/*
 * Reads typed text as a float and rounds a float to an int, throwing tk::Error with an Italian
 * message on anything not finite or outside int's range.
 */
#include "toolkit/conversion.h"

#include "toolkit/failure.h"

#include <QLocale>
#include <cfenv>
#include <cmath>

namespace tk {

float CSng(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    // Text the user's locale rejects gets a second try under the C locale.
    float value = QLocale().toFloat(t, &ok);
    if (!ok)
        value = QLocale::c().toFloat(t, &ok);
    if (!ok || !std::isfinite(value))
        throw Error(QStringLiteral("«%1» non è un numero: scrivere una grandezza come 8 o 12.").arg(text));
    return value;
}

int CLng(float value)
{
    if (!std::isfinite(value))
        throw Error(QStringLiteral("Valore numerico non valido."));
    // Nearest rounding, halves to even (2.5 gives 2, 3.5 gives 4), whatever mode the caller had,
    // which is restored after.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(double(value));
    std::fesetround(saved);
    // Checked on the double, before converting, because an int conversion out of range is
    // undefined.
    if (r > 2147483647.0 || r < -2147483648.0)
        throw Error(QStringLiteral("Valore numerico fuori dall'intervallo consentito."));
    return int(r);
}

} // namespace tk
