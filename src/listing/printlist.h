#pragma once

#include <QString>

namespace tk {
class CommandButton;
class DirListBox;
class FileListBox;
class ListBox;
} // namespace tk

namespace listing {

// The first line of every folder block: 70 hyphens.
QString separatorLine();
// The block's empty line: carriage return and line feed, kept as they are so the
// print job gets its two empty lines.
inline constexpr char16_t CrLfLine[] = u"\r\n";

// "Aggiungi alla lista >>>": enables printing first, then appends one folder block
// (separator, the tree's folder, CR LF, every entry of the file list in its order).
// A failure part-way leaves the lines already appended in place.
void appendFolderBlock(tk::CommandButton &printButton, tk::ListBox &printList, const tk::DirListBox &tree,
                       const tk::FileListBox &files);

// "Seleziona cartella >>>": the file list takes the folder the tree has open.
void carryFolderOver(const tk::DirListBox &tree, tk::FileListBox &files);

// "Cancella tutta la lista >": empties the print list, nothing else.
void clearPrintList(tk::ListBox &printList);

} // namespace listing
