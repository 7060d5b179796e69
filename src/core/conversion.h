#pragma once

#include <QString>

namespace core {

// A number typed by the user, read in the program's locale (Italian: "8,5" is 8.5).
// A dot is taken as the decimal point as well, blanks around the number are
// ignored and an exponent is allowed ("1e1" is 10). Anything else fails with
// core::Error before the caller touches anything.
float numberFromText(const QString &text);

} // namespace core
