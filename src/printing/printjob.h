#pragma once

#include <QString>

namespace tk {
class ComboBox;
class ListBox;
class TextBox;
} // namespace tk

namespace printing {

inline constexpr char16_t ConfirmPrompt[] = u"Avvio la stampa su stampante predefinita";

// The line under the title: 42 hash signs.
QString ruleLine();

// "Stampa": asks for confirmation, then prints the title, an empty line, the rule
// and every line of the print list on the default printer, in the font and size
// the settings hold at this moment. Changes nothing in the window.
void printList(const tk::ComboBox &fontName, const tk::TextBox &fontSize, const tk::TextBox &title,
               const tk::ListBox &printList);

} // namespace printing
