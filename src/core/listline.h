#pragma once

#include <QString>

namespace tk {

// One line of a list box. The empty line that parts a folder block's head from its
// names is a line break: its text is the two characters CR LF, and on screen and on
// paper it is empty space. Every other line is text, drawn as one row whatever
// characters it holds. The kind, not the text, tells them apart: a file may be
// named "\r\n" too, and it prints as its name.
struct ListLine
{
    enum Kind : quint8 { Text, LineBreak };

    QString text;
    Kind kind = Text;

    static ListLine lineBreak() { return ListLine{QStringLiteral("\r\n"), LineBreak}; }
    friend bool operator==(const ListLine &a, const ListLine &b) { return a.kind == b.kind && a.text == b.text; }
};

} // namespace tk
