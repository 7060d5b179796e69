#include "core/textlistmodel.h"

#include "core/names.h"
#include "core/failure.h"
#include "core/work.h"

#include <QPointer>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tk {

namespace {
int batchDepth = 0;
std::vector<QPointer<TextListModel>> &pending()
{
    static std::vector<QPointer<TextListModel>> p;
    return p;
}
} // namespace

int TextListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown);
}

QVariant TextListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown)
        return {};
    const QString &line = m_lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (m_lineBreaks[size_t(index.row())])
            return QString();
        return visibleText(line);
    case Qt::EditRole:
        return line;
    default:
        return {};
    }
}

void TextListModel::append(const QString &line, ListLine::Kind kind)
{
    m_lines.push_back(line);
    m_lineBreaks.push_back(kind == ListLine::LineBreak);
    if (UpdateBatch::active())
        UpdateBatch::enlist(this);
    else
        flush();
}

void TextListModel::flush()
{
    if (m_shown == m_lines.size())
        return;
    beginInsertRows({}, int(m_shown), int(m_lines.size() - 1));
    m_shown = m_lines.size();
    endInsertRows();
}

void TextListModel::clear()
{
    beginResetModel();
    m_lines.clear();
    m_lineBreaks.clear();
    m_shown = 0;
    endResetModel();
}

void TextListModel::reset(QStringList lines)
{
    beginResetModel();
    QStringList old = std::exchange(m_lines, std::move(lines));
    m_lineBreaks.assign(size_t(m_lines.size()), false);
    m_shown = m_lines.size();
    endResetModel();
    // Freeing a million names takes tens of milliseconds: not on the window's thread.
    // At the lowest priority, so the window's thread keeps its core meanwhile.
    if (old.size() > 10000) {
        try {
            runAside([old = std::move(old)]() mutable {
                setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 19);
                old = QStringList();
            });
        } catch (const Error &) {
            // No thread to spare: freed here, which only takes longer.
        }
    }
}

UpdateBatch::UpdateBatch()
{
    ++batchDepth;
}

UpdateBatch::~UpdateBatch()
{
    if (--batchDepth > 0)
        return;
    flushAll();
}

void UpdateBatch::flushAll()
{
    auto models = std::move(pending());
    pending().clear();
    for (const auto &m : models)
        if (m)
            m->flush();
}

UpdateBatch::Pause::Pause() : m_depth(std::exchange(batchDepth, 0))
{
    flushAll();
}

UpdateBatch::Pause::~Pause()
{
    flushAll();
    batchDepth = m_depth;
}

bool UpdateBatch::active()
{
    return batchDepth > 0;
}

void UpdateBatch::enlist(TextListModel *model)
{
    for (const auto &m : pending())
        if (m == model)
            return;
    pending().emplace_back(model);
}

} // namespace tk
