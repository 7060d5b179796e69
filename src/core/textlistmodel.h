#pragma once

#include "core/listline.h"

#include <QAbstractListModel>
#include <QStringList>

#include <vector>

namespace core {

// The lines of a list box or a file list. Lines appended inside an update batch
// (one handler run) reach the views as one insertion when the batch ends, so a block
// of 100,000 lines costs one view update, not 100,000.
class TextListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit TextListModel(QObject *parent = nullptr) : QAbstractListModel(parent) { }
    ~TextListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void append(const QString &line, ListLine::Kind kind = ListLine::Text);
    // Text lines at the end, kept as one part shared with `lines`: no line is copied.
    void appendText(const QStringList &lines);
    void clear();
    void reset(QStringList lines);
    // For a list made by reset: `lines` begin with the lines it holds and replace them,
    // so that the views only gain rows at the end (a list shown before it was whole).
    void extend(QStringList lines);
    qsizetype count() const { return m_count; }
    const QString &at(qsizetype i) const;
    ListLine::Kind kindAt(qsizetype i) const;
    // Every line's text. A list made by reset, or by one appendText into an empty
    // list (a file list), is the model's own list, shared; otherwise its parts joined.
    QStringList lines() const;
    // Every line and its kind, the parts shared with the model.
    LineList snapshot() const { return LineList{m_parts, m_lineBreaks}; }

    // Publishes lines appended since the last flush.
    void flush();

private:
    // The lines in parts: a long block of names is one part shared with the file
    // list, so appending it copies no name. Copied into one list, 1,000,000 names
    // appended to a print list already holding 1,000,000 stall the window 72 ms
    // (`build-tests/bench/listing_bench 1000000 3`).
    std::vector<QStringList> m_parts;
    std::vector<qsizetype> m_partStarts; // row of each part's first line
    bool m_lastShared = false; // the last part is a shared block: lines go into a new one
    qsizetype m_count = 0;
    // Rows of the line breaks only (one per folder block), not a flag per line: a
    // million-name append then costs nothing per name here.
    std::vector<qsizetype> m_lineBreaks;
    qsizetype m_shown = 0; // lines the views know of

    void addPart(QStringList lines, bool shared);
};

namespace testing {
// Makes the next call of TextListModel::lines() throw core::Error with `message`, as a
// read of a list that breaks would (tests only). Window's thread.
void failNextLines(const QString &message);
} // namespace testing

} // namespace core
