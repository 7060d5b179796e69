#include "toolkit/folderviews.h"

#include "core/dispatch.h"
#include "core/failure.h"
#include "core/folders.h"
#include "core/names.h"
#include "core/startfolder.h"
#include "core/textlistmodel.h"
#include "core/work.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>

#include <memory>
#include <vector>

namespace tk {

namespace {

// Splits "/a/b" into {"a", "b"}; the root has no parts.
QList<QByteArray> pathParts(const QByteArray &path)
{
    QList<QByteArray> parts = path.split('/');
    parts.removeAll(QByteArray());
    return parts;
}

QByteArray joinParts(const QList<QByteArray> &parts, qsizetype count)
{
    QByteArray p;
    for (qsizetype i = 0; i < count; ++i)
        p += '/' + parts[i];
    return p.isEmpty() ? QByteArrayLiteral("/") : p;
}

constexpr int IndentPx = 12;
constexpr int DepthRole = Qt::UserRole + 1;

class IndentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        o.rect.setLeft(o.rect.left() + index.data(DepthRole).toInt() * IndentPx);
        QStyledItemDelegate::paint(painter, o, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.rwidth() += index.data(DepthRole).toInt() * IndentPx;
        return s;
    }
};

// A small yellow folder; an open one shows its paper and a lighter front flap.
QIcon folderIcon(bool open)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor outline(120, 90, 0);
    p.setPen(outline);
    p.setBrush(QColor(230, 180, 40));
    p.drawPolygon(QPolygon({QPoint(1, 3), QPoint(6, 3), QPoint(7, 5), QPoint(14, 5), QPoint(14, 13), QPoint(1, 13)}));
    if (open) {
        p.setBrush(Qt::white);
        p.drawRect(3, 6, 9, 5);
        p.setBrush(QColor(250, 215, 90));
        p.drawPolygon(QPolygon({QPoint(1, 13), QPoint(3, 8), QPoint(15, 8), QPoint(14, 13)}));
    } else {
        p.setBrush(QColor(250, 215, 90));
        p.drawRect(1, 7, 13, 6);
    }
    p.end();
    return QIcon(pm);
}

} // namespace

struct FolderRow
{
    QString text;
    int depth;
    bool open; // the open folder or one of its ancestors
};

struct TreeRead
{
    QByteArray path;
    std::vector<FolderRow> rows;
};

class FolderTreeModel : public QAbstractListModel
{
public:
    // Drawn here rather than looked up in the icon theme, which costs more than the
    // rest of the window's start.
    explicit FolderTreeModel(QObject *parent)
        : QAbstractListModel(parent), m_openIcon(folderIcon(true)), m_closedIcon(folderIcon(false))
    { }

    using Row = FolderRow;

    void set(std::vector<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const Row &row(int i) const { return m_rows[size_t(i)]; }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const Row &r = m_rows[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            return core::visibleText(r.text);
        case Qt::DecorationRole:
            return r.open ? m_openIcon : m_closedIcon;
        case DepthRole:
            return r.depth;
        default:
            return {};
        }
    }

private:
    std::vector<Row> m_rows;
    QIcon m_openIcon;
    QIcon m_closedIcon;
};

namespace {

// The tree's rows for an open folder: the root, each folder on the way down, the
// folder's subfolders. Built off the window's thread.
TreeRead treeOf(const QByteArray &path, const QStringList &subfolders)
{
    const QList<QByteArray> parts = pathParts(path);
    TreeRead read;
    read.rows.reserve(size_t(parts.size() + 1 + subfolders.size()));
    read.rows.push_back({QStringLiteral("/"), 0, true});
    for (qsizetype i = 0; i < parts.size(); ++i)
        read.rows.push_back({core::nameToText(parts[i]), int(i + 1), true});
    for (const QString &name : subfolders)
        read.rows.push_back({name, int(parts.size() + 1), false});
    read.path = joinParts(parts, parts.size());
    return read;
}

TreeRead readTree(const QByteArray &path)
{
    return treeOf(path, core::readFolder(path, core::EntryKind::Folders, core::workStop()));
}

} // namespace

FolderTree::FolderTree(QWidget *parent, FirstFolder first) : QListView(parent), m_model(new FolderTreeModel(this))
{
    setModel(m_model);
    setItemDelegate(new IndentDelegate(this));
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        core::dispatch([&] { openRow(index.row()); });
    });
    if (first == FirstFolder::Current)
        core::dispatch([&] { open(core::currentFolder()); });
}

QString FolderTree::path() const
{
    return core::nameToText(m_path);
}

int FolderTree::openFolderRow() const
{
    return int(pathParts(m_path).size());
}

void FolderTree::open(const QByteArray &path)
{
    core::startWork(
        this, {m_track.ask(core::nameToText(path))}, [path] { return readTree(path); },
        [this](TreeRead &&read) {
            m_track.arriving()->keep(read.path);
            if (m_track.takingIn())
                showTree(std::move(read));
        });
}

void FolderTree::showTree(TreeRead &&read)
{
    m_path = std::move(read.path);
    m_model->set(std::move(read.rows));
    const QModelIndex current = m_model->index(openFolderRow());
    // The model was reset, so this always changes the current row, and the view
    // scrolls to it: now if shown, else when it is shown.
    setCurrentIndex(current);
}

QByteArray FolderTree::rowPath(int row) const
{
    const QList<QByteArray> parts = pathParts(m_path);
    if (row <= parts.size())
        return joinParts(parts, row);
    return joinParts(parts, parts.size()) + (parts.isEmpty() ? "" : "/") + core::textToName(m_model->row(row).text);
}

void FolderTree::openRow(int row)
{
    if (row >= 0 && row < m_model->rowCount())
        open(rowPath(row));
}

void FolderTree::keyPressEvent(QKeyEvent *e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        core::dispatch([&] { openRow(currentIndex().row()); });
        e->accept();
        return;
    }
    QListView::keyPressEvent(e);
}

FileList::FileList(QWidget *parent, FirstFolder first) : ListBox(parent)
{
    // Laid out in slices as every ListBox: a folder of a million files does not stall.
    if (first == FirstFolder::Current) {
        m_folder = core::currentFolder();
        core::dispatch([&] { showFolder(core::nameToText(m_folder)); });
    }
}

void FileList::showFolder(const QString &path)
{
    showFolder(path, m_track.ask(path));
}

void FileList::showFolder(const QString &path, const core::ReadRef &read)
{
    if (read->givenUp())
        return;
    read->setFolder(path);
    // Everything is read first: a folder that cannot be listed leaves the list as it was.
    core::startWork(
        this, {read},
        [folder = core::textToName(path)] { return Listing{folder, core::readFolder(folder, core::EntryKind::Files, core::workStop())}; },
        [this](Listing &&read) {
            m_track.arriving()->keep(read);
            if (!m_track.takingIn())
                return;
            m_folder = std::move(read.folder);
            m_model->reset(std::move(read.names));
            m_screenfulOf = nullptr;
        });
}

QString FileList::path() const
{
    return core::nameToText(m_folder);
}

void openStartFolder(FolderTree &tree, FileList &files, const QByteArray &requested)
{
    // A large folder's first screenful of files is shown as soon as it is known, and
    // the rest joins it once sorted: the rows shown never move. Window's thread only.
    struct Shown
    {
        bool tree = false;
        bool files = false;
    };
    auto shown = std::make_shared<Shown>();
    using Read = std::pair<TreeRead, core::StartFolder>;
    const QString folder = core::nameToText(requested);
    core::startWorkShowing<Read>(
        &tree, {tree.m_track.ask(folder), files.m_track.ask(folder)},
        [requested, shown, list = QPointer<FileList>(&files)](const std::function<void(Read &&)> &progress) {
            // Usually read already, since the program started.
            bool screenful = false;
            core::StartFolder read = core::takeStartFolder(requested, [&](const core::StartFolder &first) {
                screenful = true;
                progress(Read(treeOf(first.path, first.folders), first));
            });
            // To the list holding the first screenful, even if a newer read of the list
            // is pending: should that read fail, the list keeps this folder whole.
            if (screenful)
                core::handBack([shown, list, files = read.files] {
                    if (list && shown->files && list->m_screenfulOf == shown.get()) {
                        list->m_model->extend(files);
                        list->m_screenfulOf = nullptr;
                    }
                });
            return Read(treeOf(read.path, read.folders), std::move(read));
        },
        [&tree, &files, shown](Read &&first) {
            if (files.m_track.takingIn()) {
                files.m_folder = first.second.path;
                files.m_model->reset(std::move(first.second.files));
                files.m_screenfulOf = shown.get();
                shown->files = true;
            }
            if (tree.m_track.takingIn()) {
                tree.showTree(std::move(first.first));
                shown->tree = true;
            }
        },
        [&tree, &files, shown](Read &&read) {
            tree.m_track.arriving()->keep(read.first.path);
            files.m_track.arriving()->keep(Listing{read.second.path, read.second.files});
            if (files.m_track.takingIn() && !shown->files) {
                files.m_folder = read.second.path;
                files.m_model->reset(std::move(read.second.files));
            }
            if (tree.m_track.takingIn() && !shown->tree)
                tree.showTree(std::move(read.first));
            for (const QString &failure : read.second.failures)
                core::reportFailure(failure);
        });
}

} // namespace tk
