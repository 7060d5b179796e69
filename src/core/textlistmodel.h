#pragma once

#include "core/listline.h"

#include <QAbstractListModel>
#include <QStringList>

#include <vector>

namespace tk {

// The lines of a list box or a file list. Lines appended inside an update batch
// (one handler run) reach the views as one insertion when the batch ends, so a block
// of 100,000 lines costs one view update, not 100,000.
class TextListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit TextListModel(QObject *parent = nullptr) : QAbstractListModel(parent) { }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void append(const QString &line, ListLine::Kind kind = ListLine::Text);
    void clear();
    void reset(QStringList lines);
    qsizetype count() const { return m_lines.size(); }
    const QString &at(qsizetype i) const { return m_lines.at(i); }
    ListLine::Kind kindAt(qsizetype i) const
    {
        return m_lineBreaks.at(size_t(i)) ? ListLine::LineBreak : ListLine::Text;
    }

    // Publishes lines appended since the last flush.
    void flush();

private:
    QStringList m_lines;
    std::vector<bool> m_lineBreaks; // one per line: a bit, as lists may hold 100,000 names
    qsizetype m_shown = 0; // lines the views know of
};

// While a batch is open, appends wait for its end; batches nest.
class UpdateBatch
{
public:
    UpdateBatch();
    ~UpdateBatch();
    UpdateBatch(const UpdateBatch &) = delete;
    UpdateBatch &operator=(const UpdateBatch &) = delete;

    static bool active();
    static void enlist(TextListModel *model);

    // While it lives, the batches open around it are set aside: what they appended so
    // far is shown, and handlers that run meanwhile (under a modal box's own event
    // loop) show their lines at once, not when the box closes.
    class Pause
    {
    public:
        Pause();
        ~Pause();
        Pause(const Pause &) = delete;
        Pause &operator=(const Pause &) = delete;

    private:
        int m_depth;
    };

private:
    static void flushAll();
};

} // namespace tk
