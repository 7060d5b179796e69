#pragma once

#include "toolkit/controls.h"

#include <QByteArray>

namespace tk {

class FolderTreeModel;
struct TreeRead;

// The folder tree: the path from the root down to the open folder, then that
// folder's subfolders. A click only highlights; a double-click or Enter opens.
class DirListBox : public QListView
{
    Q_OBJECT
public:
    // Starts at the program's current folder.
    explicit DirListBox(QWidget *parent);

    // The open folder as text: absolute, "/" for the root.
    QString Path() const;

    // Opens the folder shown in `row` (what a double-click does). The folder is read
    // off the window's thread; the tree shows it once it has been read. If it cannot
    // be read the user is told why and the tree stays as it was.
    void openRow(int row);
    // Opens a folder given as raw path bytes, with the same rule.
    void open(const QByteArray &path);
    // Row of the open folder.
    int openFolderRow() const;

signals:
    void Change();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    // The folder of `row` as it is shown now.
    QByteArray rowPath(int row) const;
    // Opens it after the work pending now: a double-click on a row waits for a read
    // started before it, but opens the folder that was under the pointer.
    void openInOrder(int row);
    // Takes in a folder that has been read.
    void showTree(TreeRead &&read);

    FolderTreeModel *m_model;
    QByteArray m_path;
    quint64 m_reads = 0; // reads started
};

// The files of one folder, by name. Hidden files are listed too.
class FileListBox : public ListBox
{
    Q_OBJECT
public:
    // Starts at the program's current folder.
    explicit FileListBox(QWidget *parent);

    // Switches to the folder `path` (text as the folder tree writes it) and lists
    // its files. The folder is read off the window's thread and the list changes
    // when it has been read; if it cannot be read the user is told why and the list
    // keeps its previous folder and entries.
    void FileName(const QString &path);
    QString Path() const;

private:
    QByteArray m_folder;
    quint64 m_reads = 0; // reads started
};

// The program's current folder as raw bytes ("/" if it cannot be told).
QByteArray currentFolder();

} // namespace tk
