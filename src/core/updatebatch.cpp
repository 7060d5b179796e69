/*
 * Counts nested update batches and keeps each model enlisted while a batch is open, once per
 * model. When the outermost batch ends, every enlisted model is flushed. A Pause flushes, runs
 * with no batch open, then restores the depth.
 */
#include "core/updatebatch.h"

#include <QPointer>

#include <utility>
#include <vector>

namespace core {

namespace {

struct Enlisted
{
    // A model destroyed before the batch ends is skipped.
    QPointer<QObject> model;
    void (*flush)(QObject *);
};

int batchDepth = 0;

std::vector<Enlisted> &pending()
{
    static std::vector<Enlisted> p;
    return p;
}

} // namespace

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
    // A moved-from vector is only guaranteed valid, so it is cleared before it is used again.
    pending().clear();
    for (const Enlisted &m : models)
        if (m.model)
            m.flush(m.model);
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

void UpdateBatch::enlist(QObject *model, void (*flush)(QObject *))
{
    for (const Enlisted &m : pending())
        if (m.model == model)
            return;
    pending().push_back(Enlisted{model, flush});
}

} // namespace core
