#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace core {

// Reading folders for the folder tree and the file list: names only, straight from
// readdir (no stat for ordinary entries), in the order a person expects.
enum class EntryKind { Files, Folders };

class StopSignal;

// Reads the entries of one kind in `folder` (raw path bytes), sorted by name.
// Throws core::Error with an Italian message when the folder cannot be read, and
// core::Stopped, having freed what it read, when `stop` asks it to stop: it looks
// between batches of entries and before sorting.
QStringList readFolder(const QByteArray &folder, EntryKind kind, StopSignal *stop = nullptr);

// Hands the heap's free pages back to the system (glibc keeps them otherwise):
// after a large read ends or stops, off the window's thread.
void giveBackMemory();

// Both kinds in one pass over the folder, each sorted by name, with the same rule.
// A folder of a hundred thousand entries is listed once rather than twice.
struct FolderEntries
{
    QStringList folders;
    QStringList files;
};
// With `first`, as sortNames: it is given every folder and the first `firstCount`
// files, when there are more files than that, before the rest are sorted.
FolderEntries readFolderEntries(const QByteArray &folder, qsizetype firstCount = 0,
                                const std::function<void(const FolderEntries &)> &first = {});

// Sorts names case-insensitively, accents after their base letter and numbers by
// value ("file2" before "file10"); names equal under that rule keep a fixed order by
// their bytes, so no two names ever compare equal.
// With `first`, when there are more than `firstCount` names, `first` is given the
// first `firstCount` of the result as soon as they are known, before the rest is
// in order: a screenful can be shown while a large folder is still being sorted.
void sortNames(QStringList &names, qsizetype firstCount = 0, const std::function<void(QStringList)> &first = {});

// The program's current folder as raw bytes ("/" if it cannot be told).
QByteArray currentFolder();

// An Italian sentence for a failed file-system call.
QString describeErrno(int err);

} // namespace core
