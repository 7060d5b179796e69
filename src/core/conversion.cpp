/*
 * Parses a typed number in the current locale, falling back to the C locale so a dot also works;
 * unparsed, infinite or NaN input throws core::Error.
 */
#include "core/conversion.h"

#include "core/failure.h"

#include <QLocale>
#include <cmath>

namespace core {

float numberFromText(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    float value = QLocale().toFloat(t, &ok);
    if (!ok)
        value = QLocale::c().toFloat(t, &ok);
    if (!ok || !std::isfinite(value))
        throw Error(QStringLiteral("«%1» non è un numero: scrivere una grandezza come 8 o 12.").arg(text));
    return value;
}

} // namespace core
