/*
 * Prints the list on the toolkit's default printer after a yes/no confirmation: it sets the font
 * name and size from the boxes, then sends the title followed by CR LF, the rule and each list
 * line in order, and ends the job with EndDoc.
 */
#include "printing/printjob.h"

#include "toolkit/controls.h"
#include "toolkit/conversion.h"
#include "toolkit/msgbox.h"
#include "toolkit/printer.h"

namespace printing {

QString ruleLine()
{
    return QString(42, QLatin1Char('#'));
}

void printList(const tk::ComboBox &fontName, const tk::TextBox &fontSize, const tk::TextBox &title,
               const tk::ListBox &printList)
{
    // Answering no returns before the printer is touched.
    if (tk::MsgBox(QString::fromUtf16(ConfirmPrompt), tk::vbYesNo, QStringLiteral("Tabulino")) == tk::vbNo)
        return;

    tk::Printer &printer = tk::Printer::instance();
    printer.FontName(fontName.Text());
    const float size = tk::CSng(fontSize.Text());
    printer.FontSize(size);
    printer.Print(title.Text() + QStringLiteral("\r\n"));
    printer.Print(ruleLine());
    const int count = printList.ListCount();
    for (int i = 0; i < count; ++i)
        printer.Print(printList.List(i));
    printer.EndDoc();
}

} // namespace printing
