#pragma once

#include <QByteArray>
#include <QStringList>

#include <functional>

namespace core {

// The folder the program starts in, for both folder views at once: `requested`
// (raw path bytes, relative to the current folder; empty for none), else the
// current folder, else its nearest readable ancestor, so that the window is always
// usable. Listed in one pass.
struct StartFolder
{
    QByteArray path; // absolute, as the folder tree names folders ("/" for the root)
    QStringList folders; // its subfolders, sorted
    QStringList files; // its files, sorted
    QStringList failures; // one message for each folder that could not be read
};

// More rows than the file list ever shows at once.
constexpr qsizetype FirstScreenful = 256;

// Given, for a folder of more files than FirstScreenful, the folder as it will be
// read (path and subfolders) with only the first FirstScreenful files, the same as
// the whole read will begin with, and no failures, before the rest is sorted.
using FirstScreenfulRead = std::function<void(const StartFolder &)>;

// Reads it now. The look-up of `requested` may hang on a share whose server is gone:
// not for the window's thread. Throws core::Error only if not even the root can be read.
StartFolder readStartFolder(const QByteArray &requested, const FirstScreenfulRead &first = {});

// Starts readStartFolder(requested) at once on a thread of its own, so that the
// reading and sorting overlap the window's making. Before the application object;
// nothing is started if no thread can be had.
void readStartFolderAhead(const QByteArray &requested);

// The read started ahead, waited for, when it was for this `requested` from the same
// current folder; else a read made now. A read ahead serves once. Not for the
// window's thread.
StartFolder takeStartFolder(const QByteArray &requested, const FirstScreenfulRead &first = {});

} // namespace core
