#pragma once

#include "toolkit/controls.h"

#include <QByteArray>

namespace tk {

class FolderTreeModel;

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

    // Opens the folder shown in `row` (what a double-click does). Throws tk::Error
    // if it cannot be read; the tree then stays as it was.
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
    FolderTreeModel *m_model;
    QByteArray m_path;
};

// The files of one folder, by name. Hidden files are listed too.
class FileListBox : public ListBox
{
    Q_OBJECT
public:
    // Starts at the program's current folder.
    explicit FileListBox(QWidget *parent);

    // Switches to the folder `path` (text as the folder tree writes it) and lists
    // its files. If the folder cannot be read this throws tk::Error and the list
    // keeps its previous folder and entries.
    void FileName(const QString &path);
    QString Path() const;

private:
    QByteArray m_folder;
};

// The program's current folder as raw bytes ("/" if it cannot be told).
QByteArray currentFolder();

} // namespace tk
