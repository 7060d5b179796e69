#include "toolkit/folderviews.h"

#include "toolkit/failure.h"
#include "toolkit/folders.h"
#include "toolkit/names.h"
#include "toolkit/textlistmodel.h"
#include "toolkit/work.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <unistd.h>
#include <vector>

namespace tk {

QByteArray currentFolder()
{
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE)
            return QByteArrayLiteral("/");
        buf.resize(buf.size() * 2);
    }
    return QByteArray(buf.data());
}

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
            return visibleText(r.text);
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
TreeRead readTree(const QByteArray &path)
{
    const QStringList subfolders = readFolder(path, EntryKind::Folders);
    const QList<QByteArray> parts = pathParts(path);
    TreeRead read;
    read.rows.reserve(size_t(parts.size() + 1 + subfolders.size()));
    read.rows.push_back({QStringLiteral("/"), 0, true});
    for (qsizetype i = 0; i < parts.size(); ++i)
        read.rows.push_back({nameToText(parts[i]), int(i + 1), true});
    for (const QString &name : subfolders)
        read.rows.push_back({name, int(parts.size() + 1), false});
    read.path = joinParts(parts, parts.size());
    return read;
}

} // namespace

DirListBox::DirListBox(QWidget *parent) : QListView(parent), m_model(new FolderTreeModel(this))
{
    setModel(m_model);
    setItemDelegate(new IndentDelegate(this));
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { openInOrder(index.row()); });

    // Start where the program was started; fall back towards the root if that
    // folder cannot be read, so the tree is always usable.
    startWork(
        this,
        [start = currentFolder()]() mutable {
            for (;;) {
                try {
                    return readTree(start);
                } catch (const Error &) {
                    if (start == "/")
                        throw;
                    const qsizetype slash = start.lastIndexOf('/');
                    start = slash <= 0 ? QByteArrayLiteral("/") : start.left(slash);
                }
            }
        },
        [this, number = ++m_reads](TreeRead &&read) {
            if (number == m_reads)
                showTree(std::move(read));
        });
}

QString DirListBox::Path() const
{
    return nameToText(m_path);
}

int DirListBox::openFolderRow() const
{
    return int(pathParts(m_path).size());
}

void DirListBox::open(const QByteArray &path)
{
    startWork(
        this, [path] { return readTree(path); },
        [this, number = ++m_reads](TreeRead &&read) {
            // A read started later is the one that counts.
            if (number == m_reads)
                showTree(std::move(read));
        });
}

void DirListBox::showTree(TreeRead &&read)
{
    m_path = std::move(read.path);
    m_model->set(std::move(read.rows));
    const QModelIndex current = m_model->index(openFolderRow());
    // The model was reset, so this always changes the current row, and the view
    // scrolls to it: now if shown, else when it is shown.
    setCurrentIndex(current);
    emit Change();
}

QByteArray DirListBox::rowPath(int row) const
{
    const QList<QByteArray> parts = pathParts(m_path);
    if (row <= parts.size())
        return joinParts(parts, row);
    return joinParts(parts, parts.size()) + (parts.isEmpty() ? "" : "/") + textToName(m_model->row(row).text);
}

void DirListBox::openRow(int row)
{
    if (row >= 0 && row < m_model->rowCount())
        open(rowPath(row));
}

void DirListBox::openInOrder(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    runInOrder(this, [this, path = rowPath(row)] { open(path); });
}

void DirListBox::keyPressEvent(QKeyEvent *e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        openInOrder(currentIndex().row());
        e->accept();
        return;
    }
    QListView::keyPressEvent(e);
}

FileListBox::FileListBox(QWidget *parent) : ListBox(parent), m_folder(currentFolder())
{
    // A folder of a million files is laid out a slice at a time between the
    // window's other events, not in one long stall.
    setLayoutMode(QListView::Batched);
    setBatchSize(20000);
    startWork(
        this,
        [start = m_folder] {
            try {
                return readFolder(start, EntryKind::Files);
            } catch (const Error &) {
                // An unreadable starting folder shows an empty list; it is not an error yet.
                return QStringList();
            }
        },
        [this, number = ++m_reads](QStringList &&files) {
            if (number == m_reads)
                m_model->reset(std::move(files));
        });
}

void FileListBox::FileName(const QString &path)
{
    // Everything is read first: a folder that cannot be listed leaves the list as it was.
    startWork(
        this, [folder = textToName(path)] { return std::pair(folder, readFolder(folder, EntryKind::Files)); },
        [this, number = ++m_reads](std::pair<QByteArray, QStringList> &&read) {
            // A read started later is the one that counts.
            if (number != m_reads)
                return;
            m_folder = std::move(read.first);
            m_model->reset(std::move(read.second));
        });
}

QString FileListBox::Path() const
{
    return nameToText(m_folder);
}

} // namespace tk
