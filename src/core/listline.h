#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace core {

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

// The lines of a list box at one moment, shared with it (taking one copies no
// line), to be read on any thread.
struct LineList
{
    std::vector<QStringList> parts; // the texts, in order, in parts
    std::vector<qsizetype> lineBreaks; // rows whose kind is LineBreak, ascending

    // One ListLine per line: a copy per line, so off the window's thread for long lists.
    QList<ListLine> lines() const
    {
        qsizetype total = 0;
        for (const QStringList &part : parts)
            total += part.size();
        QList<ListLine> out;
        out.reserve(total);
        auto next = lineBreaks.begin();
        qsizetype row = 0;
        for (const QStringList &part : parts)
            for (const QString &text : part) {
                const bool isBreak = next != lineBreaks.end() && *next == row;
                if (isBreak)
                    ++next;
                out.append(ListLine{text, isBreak ? ListLine::LineBreak : ListLine::Text});
                ++row;
            }
        return out;
    }
};

// The lines "Aggiungi alla lista >>>" puts before a folder's names, in this order: a
// separator of 70 hyphens, the folder's path, and the block's empty line (a line
// break). The names follow as text lines, as given: a name holding CR LF stays one
// line, and no names leave a block of these three lines.
inline QList<ListLine> folderBlockHead(const QString &path)
{
    return {ListLine{QString(70, QLatin1Char('-'))}, ListLine{path}, ListLine::lineBreak()};
}

} // namespace core
