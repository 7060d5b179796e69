#include "listing/printlist.h"

#include "toolkit/controls.h"
#include "toolkit/folderviews.h"

namespace listing {

QString separatorLine()
{
    return QString(70, QLatin1Char('-'));
}

void appendFolderBlock(tk::CommandButton &printButton, tk::ListBox &printList, const tk::DirListBox &tree,
                       const tk::FileListBox &files)
{
    printButton.Enabled(true);
    printList.AddItem(separatorLine());
    printList.AddItem(tree.Path());
    printList.AddItem(QString::fromUtf16(CrLfLine));
    // The count is read once: the loop reads exactly the entries there were.
    const int count = files.ListCount();
    for (int i = 0; i < count; ++i)
        printList.AddItem(files.List(i));
}

void carryFolderOver(const tk::DirListBox &tree, tk::FileListBox &files)
{
    files.FileName(tree.Path());
}

void clearPrintList(tk::ListBox &printList)
{
    printList.Clear();
}

} // namespace listing
