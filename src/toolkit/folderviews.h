#pragma once

#include "toolkit/controls.h"
#include "core/work.h"

#include <QByteArray>

namespace tk {

class FileList;
class FolderTreeModel;
struct TreeRead;

// What a read of the file list gives the actions that recorded it.
struct Listing
{
    QByteArray folder;
    QStringList names;
};

// Whether a view lists the program's current folder as soon as it is made, or
// waits to be given its first folder (openStartFolder).
enum class FirstFolder { Current, Given };

// The folder tree: the path from the root down to the open folder, then that
// folder's subfolders. A click only highlights; a double-click or Enter opens.
class FolderTree : public QListView
{
    Q_OBJECT
public:
    explicit FolderTree(QWidget *parent, FirstFolder first = FirstFolder::Current);

    // The open folder as text: absolute, "/" for the root.
    QString path() const;

    // Opens the folder shown in `row` (what a double-click does). The folder is read
    // off the window's thread; the tree shows it once it has been read. If it cannot
    // be read the user is told why and the tree stays as it was. It never waits for
    // an earlier read of the tree: the older one is abandoned (core/work.h).
    void openRow(int row);
    // Opens a folder given as raw path bytes, with the same rule.
    void open(const QByteArray &path);
    // Row of the open folder.
    int openFolderRow() const;
    // Its reads (each keeps its folder's path as raw bytes): the handlers that read
    // the open folder wait for them.
    core::ReadTrack &reads() { return m_track; }

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    // The folder of `row` as it is shown now.
    QByteArray rowPath(int row) const;
    // Takes in a folder that has been read.
    void showTree(TreeRead &&read);
    friend void openStartFolder(FolderTree &, FileList &, const QByteArray &);

    FolderTreeModel *m_model;
    QByteArray m_path;
    core::ReadTrack m_track;
};

// The files of one folder, by name. Hidden files are listed too.
class FileList : public ListBox
{
    Q_OBJECT
public:
    explicit FileList(QWidget *parent, FirstFolder first = FirstFolder::Current);

    // Switches to the folder `path` (text as the folder tree writes it) and lists
    // its files. The folder is read off the window's thread and the list changes
    // when it has been read; if it cannot be read the user is told why and the list
    // keeps its previous folder and entries. A newer read abandons this one.
    void showFolder(const QString &path);
    // As showFolder, for `read`, asked for on reads() beforehand; nothing if it has
    // been given up. Its result is kept as a Listing.
    void showFolder(const QString &path, const core::ReadRef &read);
    // The folder whose files the list holds.
    QString path() const;
    // Its reads: the handlers that use the listed files wait for them.
    core::ReadTrack &reads() { return m_track; }

private:
    friend void openStartFolder(FolderTree &, FileList &, const QByteArray &);

    QByteArray m_folder;
    core::ReadTrack m_track;
    // The start read whose first screenful the list holds, until the rest joins it.
    const void *m_screenfulOf = nullptr;
};

// Opens both views on the folder the program starts in: `requested` (raw path
// bytes, relative to the current folder; empty for none), else the current folder,
// else its nearest readable ancestor. Everything, the look-up of `requested`
// included, is done off the window's thread, in one read, so both views always show
// the same folder; each folder that could not be read is reported in a box.
void openStartFolder(FolderTree &tree, FileList &files, const QByteArray &requested);

} // namespace tk
