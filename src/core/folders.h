#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tk {

// Reading folders for the folder tree and the file list: names only, straight from
// readdir (no stat for ordinary entries), in the order a person expects.
enum class EntryKind { Files, Folders };

// Reads the entries of one kind in `folder` (raw path bytes), sorted by name.
// Throws tk::Error with an Italian message when the folder cannot be read.
QStringList readFolder(const QByteArray &folder, EntryKind kind);

// Sorts names case-insensitively, accents after their base letter and numbers by
// value ("file2" before "file10"); names equal under that rule keep a fixed order by
// their bytes, so no two names ever compare equal.
void sortNames(QStringList &names);

// Loads the collation rules ahead of the first sort; safe from any thread.
void prepareSorting();

// An Italian sentence for a failed file-system call.
QString describeErrno(int err);

} // namespace tk
