/*
 * Holds a list box's lines as a run of parts, so that a block handed in by appendText, reset or
 * extend stays the caller's own list and no line is copied. m_partStarts maps a row to its part,
 * and m_lineBreaks marks the rows that are line breaks. m_shown trails m_count until flush
 * announces the new rows, either at once or when the update batch ends. Old parts are freed only
 * after the views have been told; when they are long, this happens on a low-priority thread.
 */
#include "core/textlistmodel.h"

#include "core/failure.h"
#include "core/folders.h"
#include "core/names.h"
#include "core/updatebatch.h"
#include "core/work.h"

#include <algorithm>
#include <optional>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace core {

namespace {

std::optional<QString> nextLinesFailure; // window's thread only

void flushModel(QObject *model)
{
    // Matches the plain function pointer that UpdateBatch keeps; only TextListModel enlists it.
    static_cast<TextListModel *>(model)->flush();
}

// Freeing a million names takes tens of milliseconds: on the window's thread, at
// 1,000,000 names, "clear the list" stalls it 92 ms and "close the window" up to
// 298 ms (`build-tests/bench/listing_bench 1000000 3`). So lists are freed on a thread
// of their own, at the lowest priority, so the window's thread keeps its core meanwhile.
void freeAside(std::vector<QStringList> &&old)
{
    qsizetype own = 0;
    // Counts only the lines of parts that this vector alone holds, because dropping a part still
    // shared elsewhere frees no names.
    for (const QStringList &part : old)
        if (part.isDetached())
            own += part.size();
    // Up to 10,000 such lines are freed right here as `old` goes out of scope.
    if (own <= 10000)
        return;
    try {
        runAside([old = std::move(old)]() mutable {
            setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 19);
            old.clear();
            giveBackMemory();
        });
    } catch (const Error &) {
        // No thread to spare: freed here, which only takes longer.
    }
}

} // namespace

TextListModel::~TextListModel()
{
    freeAside(std::move(m_parts));
}

const QString &TextListModel::at(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < m_count);
    const size_t part = size_t(std::upper_bound(m_partStarts.begin(), m_partStarts.end(), i) - m_partStarts.begin()) - 1;
    return m_parts[part].at(i - m_partStarts[part]);
}

QStringList TextListModel::lines() const
{
    if (std::optional<QString> failure = std::exchange(nextLinesFailure, std::nullopt))
        throw Error(std::move(*failure));
    if (m_parts.size() == 1)
        return m_parts.front();
    QStringList all;
    all.reserve(m_count);
    for (const QStringList &part : m_parts)
        all.append(part);
    return all;
}

void TextListModel::addPart(QStringList lines, bool shared)
{
    m_partStarts.push_back(m_count);
    m_count += lines.size();
    m_parts.push_back(std::move(lines));
    // A shared last part takes no more lines, so append never detaches, and so never copies, the
    // caller's list.
    m_lastShared = shared;
}

ListLine::Kind TextListModel::kindAt(qsizetype i) const
{
    // Binary search works because append records each break at the current end, and resets clear
    // the list.
    return std::binary_search(m_lineBreaks.begin(), m_lineBreaks.end(), i) ? ListLine::LineBreak : ListLine::Text;
}

int TextListModel::rowCount(const QModelIndex &parent) const
{
    // Uses m_shown, not m_count, so rows the views have not yet been told of stay out of sight.
    return parent.isValid() ? 0 : int(m_shown);
}

QVariant TextListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown)
        return {};
    const QString &line = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (kindAt(index.row()) == ListLine::LineBreak)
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
    if (kind == ListLine::LineBreak)
        m_lineBreaks.push_back(m_count);
    if (m_parts.empty() || m_lastShared)
        addPart({line}, false);
    else {
        m_parts.back().push_back(line);
        ++m_count;
    }
    if (UpdateBatch::active())
        UpdateBatch::enlist(this, &flushModel);
    else
        flush();
}

void TextListModel::appendText(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    addPart(lines, true);
    if (UpdateBatch::active())
        UpdateBatch::enlist(this, &flushModel);
    else
        flush();
}

void TextListModel::flush()
{
    if (m_shown == m_count)
        return;
    // Announces every pending row in one insertion: with m_shown 5 and m_count 8, rows 5 to 7.
    beginInsertRows({}, int(m_shown), int(m_count - 1));
    m_shown = m_count;
    endInsertRows();
}

void TextListModel::clear()
{
    reset({});
}

void TextListModel::reset(QStringList lines)
{
    beginResetModel();
    // The old parts are taken out inside the reset bracket, but they are freed only after the
    // views are done with them.
    std::vector<QStringList> old = std::exchange(m_parts, {});
    m_partStarts.clear();
    m_lineBreaks.clear();
    m_count = 0;
    if (!lines.isEmpty())
        addPart(std::move(lines), true);
    m_shown = m_count;
    endResetModel();
    freeAside(std::move(old));
}

void TextListModel::extend(QStringList lines)
{
    Q_ASSERT(m_lineBreaks.empty() && m_parts.size() <= 1 && m_shown == m_count && lines.size() >= m_count);
    const qsizetype before = m_count;
    // Rows are announced only when the new list is longer; a list of equal length just replaces
    // the part.
    if (lines.size() > before)
        beginInsertRows({}, int(before), int(lines.size() - 1));
    std::vector<QStringList> old = std::exchange(m_parts, {});
    m_partStarts.clear();
    m_count = 0;
    addPart(std::move(lines), true);
    m_shown = m_count;
    if (m_count > before)
        endInsertRows();
    freeAside(std::move(old));
}

namespace testing {
void failNextLines(const QString &message)
{
    nextLinesFailure = message;
}
} // namespace testing

} // namespace core
