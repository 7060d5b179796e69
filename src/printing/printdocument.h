#pragma once

#include "core/listline.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace printing {

// The one limit for a font size, on screen and on paper: a size in points whose
// height in twips (20 to a point) still fits a 16-bit count, 1638 x 20 = 32760.
// The size box takes two characters, so a typed size never comes near it.
inline constexpr float MaxFontPoints = 1638.0f;

inline constexpr char16_t ConfirmPrompt[] = u"Avvio la stampa su stampante predefinita";

// What one print hands to the print service: the whole document in one font name
// and size, its lines already final. A line too wide for the page goes on over
// indented rows when it is laid out (printing/pdflayout.h). Lines are file names
// and paths, printed in their visible form (core::visibleText), except those that
// `asTyped` marks: the user's own text (the title) and the document's own lines
// (the empty lines, the rule), printed as they are.
struct PrintDocument
{
    QString fontName;
    float fontSize = 8.0f;
    QStringList lines;
    std::vector<bool> asTyped; // by line; lines past its end are names

    bool printsAsTyped(qsizetype line) const { return size_t(line) < asTyped.size() && asTyped[size_t(line)]; }
};

// The settings as their boxes hold them when "Stampa" is pressed.
struct PrintSettings
{
    QString fontName;
    QString fontSize;
    QString title;
};

// Throws core::Error unless points is more than zero and at most MaxFontPoints.
void checkFontSize(float points);

// The size box's text as points: read as a number in the user's locale (Italian
// "8,5" is 8.5, core::numberFromText), then held to the limit. Throws core::Error otherwise.
float fontSizeFromText(const QString &text);

// The document a print makes: the title, an empty line, a rule of 42 "#", then the
// print list in its order, in the settings' font name (unchanged) and size. The
// title, the rule and the empty lines print as they are, the names visibly.
// Throws core::Error, before anything is printed, when the size is unusable.
PrintDocument makeDocument(const PrintSettings &settings, const QList<core::ListLine> &printList);

} // namespace printing
