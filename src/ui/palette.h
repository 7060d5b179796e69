#pragma once

#include <QColor>

// The system colours the main window uses, taken from the platform's colour scheme
// where it has the role, otherwise the classic values.
namespace colours {
QColor tooltipBackground();
QColor desktop();
QColor inactiveCaption();
} // namespace colours
