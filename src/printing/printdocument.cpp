#include "printing/printdocument.h"

#include "core/conversion.h"
#include "core/failure.h"

#include <QLocale>
#include <cmath>

namespace printing {

void checkFontSize(float points)
{
    if (std::isfinite(points) && points > 0.0f && points <= MaxFontPoints)
        return;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    throw core::Error(QStringLiteral("La grandezza del font %1 non è utilizzabile: scrivere un numero di punti "
                                   "maggiore di zero e non oltre %2.")
                        .arg(locale.toString(double(points), 'g', 6), locale.toString(double(MaxFontPoints))));
}

float fontSizeFromText(const QString &text)
{
    const float points = core::numberFromText(text);
    checkFontSize(points);
    return points;
}

PrintDocument makeDocument(const PrintSettings &settings, const QList<core::ListLine> &printList)
{
    PrintDocument doc;
    doc.fontName = settings.fontName;
    doc.fontSize = fontSizeFromText(settings.fontSize);
    doc.lines.reserve(3 + printList.size() * 2);
    // The title and the CR LF after it: the title's line, then an empty one.
    doc.lines << settings.title << QString() << QString(42, QLatin1Char('#'));
    doc.asTyped.reserve(size_t(doc.lines.capacity()));
    doc.asTyped.assign(3, true);
    // The list's lines come typed, so the block's empty line is told apart from a
    // name by its kind: the line break gives the two empty lines its CR LF makes,
    // and a name is one line whatever it holds ("cr\r\nlf.txt" is one name, drawn
    // with its control characters visible as on screen, never two names).
    for (const core::ListLine &line : printList) {
        if (line.kind == core::ListLine::LineBreak) {
            doc.lines << QString() << QString();
            doc.asTyped.insert(doc.asTyped.end(), 2, true);
        } else {
            doc.lines << line.text;
            doc.asTyped.push_back(false);
        }
    }
    return doc;
}

} // namespace printing
