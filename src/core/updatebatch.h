#pragma once

#include <QObject>

namespace core {

// While a batch is open, appends to a list model wait for its end; batches nest.
// A model enlists itself with the slot that shows what it appended, and the batch's
// end calls that slot once, so a block of 100,000 lines costs one view update.
class UpdateBatch
{
public:
    UpdateBatch();
    ~UpdateBatch();
    UpdateBatch(const UpdateBatch &) = delete;
    UpdateBatch &operator=(const UpdateBatch &) = delete;

    static bool active();
    // `flush` runs on `model` when the outermost batch ends; a model gone by then is
    // skipped. Enlisting a model twice runs it once.
    static void enlist(QObject *model, void (*flush)(QObject *model));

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

} // namespace core
