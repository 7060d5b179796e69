/*
 * Works out the folder the window opens in and lists it: the requested path if it resolves and can
 * be entered, else the current folder, else its nearest ancestor that lists, with a message for
 * each fallback taken. readStartFolderAhead runs this on a thread of its own and parks its futures
 * in the one `ahead` slot, guarded by aheadLock. takeStartFolder empties that slot and uses what
 * it held only when the requested path and the current folder both still match; otherwise it reads
 * anew.
 */
#include "core/startfolder.h"

#include "core/failure.h"
#include "core/folders.h"
#include "core/names.h"
#include "core/work.h"

#include <cerrno>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace core {

namespace {

// A failure to read the starting folder, and where the window opens instead.
QString opensInstead(const QString &failure, const QString &instead)
{
    return failure + QStringLiteral(" Tabulino si apre sulla cartella %1.").arg(instead);
}

QString cannotRead(const QByteArray &folder, int err)
{
    return QStringLiteral("Impossibile leggere la cartella «%1»: %2.").arg(nameToText(folder), describeErrno(err));
}

// Lists `path` into `read` and leaves its failures alone. The screenful callback, if any, gets a
// StartFolder with no failures, and the wrapper holds `path` and `first` by reference.
void listInto(StartFolder &read, const QByteArray &path, const FirstScreenfulRead &first)
{
    std::function<void(const FolderEntries &)> firstEntries;
    if (first)
        firstEntries = [&](const FolderEntries &e) { first(StartFolder{path, e.folders, e.files, {}}); };
    FolderEntries entries = readFolderEntries(path, FirstScreenful, firstEntries);
    read.path = path;
    read.folders = std::move(entries.folders);
    read.files = std::move(entries.files);
}

// The path of `folder` without empty parts or a trailing slash: "/" for the root.
QByteArray tidy(const QByteArray &folder)
{
    QByteArray p;
    // Empty parts are dropped, so "//a//b/" becomes "/a/b", and a path with no parts left becomes
    // the root.
    for (const QByteArray &part : folder.split('/'))
        if (!part.isEmpty())
            p += '/' + part;
    return p.isEmpty() ? QByteArrayLiteral("/") : p;
}

struct Ahead
{
    QByteArray requested;
    QByteArray current;
    std::shared_future<std::optional<StartFolder>> first; // none for a small folder
    std::shared_future<StartFolder> result;
};

std::mutex aheadLock;
std::optional<Ahead> ahead;

} // namespace

StartFolder readStartFolder(const QByteArray &requested, const FirstScreenfulRead &first)
{
    StartFolder read;
    if (!requested.isEmpty()) {
        // Its real path, as the tree names folders.
        if (char *real = ::realpath(requested.constData(), nullptr)) {
            const QByteArray path(real);
            std::free(real);
            try {
                // A folder that can be listed but not entered leaves nothing to do in
                // it: its subfolders could not be opened.
                struct stat entered;
                if (::stat((path + "/.").constData(), &entered) != 0)
                    throw Error(cannotRead(path, errno));
                listInto(read, tidy(path), first);
                return read;
            } catch (const Error &e) {
                // An Error from the check or from the listing falls through to the current folder.
                read.failures << opensInstead(e.message(), QStringLiteral("corrente"));
            }
        } else {
            read.failures << opensInstead(cannotRead(requested, errno), QStringLiteral("corrente"));
        }
    }
    QByteArray folder = tidy(currentFolder());
    QString currentFailure;
    for (;;) {
        try {
            listInto(read, folder, first);
            break;
        } catch (const Error &e) {
            // If even the root fails there is nothing left to open, so the error goes to the
            // caller.
            if (folder == "/")
                throw;
            // Only the current folder's own failure is reported, not the failures of ancestors
            // tried after it.
            if (currentFailure.isEmpty())
                currentFailure = e.message();
            const qsizetype slash = folder.lastIndexOf('/');
            // Climbs one level: "/home/a/b" becomes "/home/a", and "/home", whose slash is at 0,
            // becomes "/".
            folder = slash <= 0 ? QByteArrayLiteral("/") : folder.left(slash);
        }
    }
    if (!currentFailure.isEmpty())
        read.failures << opensInstead(currentFailure, QStringLiteral("«%1»").arg(nameToText(read.path)));
    return read;
}

void readStartFolderAhead(const QByteArray &requested)
{
    // The task owns the promises through these shared pointers, so they outlive this call. The
    // futures are shared, so the copy kept in the slot can be waited on.
    auto first = std::make_shared<std::promise<std::optional<StartFolder>>>();
    auto whole = std::make_shared<std::promise<StartFolder>>();
    Ahead started{requested, currentFolder(), first->get_future().share(), whole->get_future().share()};
    try {
        runAside([first, whole, requested] {
            // A promise may be set only once. firstGiven stops the no-screenful value from
            // following a screenful already given, on success and on failure alike.
            bool firstGiven = false;
            try {
                StartFolder read = readStartFolder(requested, [&](const StartFolder &screenful) {
                    first->set_value(screenful);
                    firstGiven = true;
                });
                if (!firstGiven)
                    first->set_value(std::nullopt);
                whole->set_value(std::move(read));
            } catch (...) {
                if (!firstGiven)
                    first->set_value(std::nullopt);
                whole->set_exception(std::current_exception());
            }
        });
    } catch (const Error &) {
        return; // read when the window asks
    }
    const std::lock_guard lock(aheadLock);
    // Replaces any earlier read ahead; that read's task keeps running and fills its own promises.
    ahead = std::move(started);
}

StartFolder takeStartFolder(const QByteArray &requested, const FirstScreenfulRead &first)
{
    std::optional<Ahead> taken;
    {
        const std::lock_guard lock(aheadLock);
        taken.swap(ahead);
    }
    if (!taken || taken->requested != requested || taken->current != currentFolder())
        return readStartFolder(requested, first);
    // Waits for the first screenful, or for its absence, before waiting for the whole read; a
    // caller that passes no callback only waits.
    if (const std::optional<StartFolder> &screenful = taken->first.get(); screenful && first)
        first(*screenful);
    return taken->result.get();
}

} // namespace core
