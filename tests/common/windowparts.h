#pragma once

// The main window's controls as a test or a benchmark sees them: found by their
// object names (those of the layout table), since the window keeps its own pointers
// to itself. A read-only view: it reaches the controls, never the window's handlers.
#include "toolkit/controls.h"
#include "toolkit/folderviews.h"

#include <QHash>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

struct WindowParts
{
    // What a user works with.
    tk::Button *clearListButton, *printButton, *selectFolderButton, *appendButton;
    tk::LineEdit *titleBox, *fontSizeBox;
    tk::ComboBox *fontBox;
    tk::FileList *fileList;
    tk::ListBox *printList;
    tk::FolderTree *folderTree;
    // The window's surface.
    tk::Frame *printSettingsFrame, *ruleFrame;
    tk::Label *fontLabel, *fontSizeLabel, *aboutLabel, *decorationLabel, *titleLabel, *minimiseLabel, *closeLabel;
    tk::Image *logo;
};

namespace windowparts_detail {
template<class T>
void take(const QHash<QString, QWidget *> &named, T *&to, const char *name)
{
    to = dynamic_cast<T *>(named.value(QLatin1String(name)));
    if (!to) {
        // A window without one of its controls: nothing a test could go on from.
        std::fprintf(stderr, "the main window has no control %s of its kind\n", name);
        std::abort();
    }
}
} // namespace windowparts_detail

// The controls of `window` (a MainWindow), each by its object name.
inline WindowParts parts(const QWidget *window)
{
    QHash<QString, QWidget *> named;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (!w->objectName().isEmpty())
            named.insert(w->objectName(), w);
    WindowParts p;
    using windowparts_detail::take;
    take(named, p.clearListButton, "clearListButton");
    take(named, p.printButton, "printButton");
    take(named, p.selectFolderButton, "selectFolderButton");
    take(named, p.appendButton, "appendButton");
    take(named, p.titleBox, "titleBox");
    take(named, p.fontSizeBox, "fontSizeBox");
    take(named, p.fontBox, "fontBox");
    take(named, p.fileList, "fileList");
    take(named, p.printList, "printList");
    take(named, p.folderTree, "folderTree");
    take(named, p.printSettingsFrame, "printSettingsFrame");
    take(named, p.ruleFrame, "ruleFrame");
    take(named, p.fontLabel, "fontLabel");
    take(named, p.fontSizeLabel, "fontSizeLabel");
    take(named, p.aboutLabel, "aboutLabel");
    take(named, p.decorationLabel, "decorationLabel");
    take(named, p.titleLabel, "titleLabel");
    take(named, p.minimiseLabel, "minimiseLabel");
    take(named, p.closeLabel, "closeLabel");
    take(named, p.logo, "logo");
    return p;
}
