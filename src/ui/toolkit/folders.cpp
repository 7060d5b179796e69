/*
 * Lists the subfolders or the files of a folder given by its raw path bytes, then sorts the names
 * for display. readFolder opens the folder, skips "." and "..", and sorts each entry by whether it
 * is a folder. The names it keeps are sorted by sortNames with one shared Italian collator. Any
 * failure along the way is thrown as an Error, whose Italian message describeErrno takes from
 * errno.
 */
#include "folders.h"

#include "error.h"
#include "names.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tk {

namespace {

// The collator is built once, on first use, and shared by every later sort.
const QCollator &nameCollator()
{
    // An explicit locale: in the C locale QCollator silently drops its rules.
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Italian, QLocale::Italy));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        // Numeric mode compares digit runs as numbers, so "foto2" sorts before "foto10".
        c.setNumericMode(true);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return collator;
}

// DirCloser lets unique_ptr call closedir on every way out, throws included.
struct DirCloser
{
    void operator()(DIR *d) const { closedir(d); }
};

} // namespace

// Common codes get short Italian phrases; any other code falls back to the system's strerror text.
QString describeErrno(int err)
{
    switch (err) {
    case ENOENT:
        return QStringLiteral("la cartella non esiste più");
    case EACCES:
    case EPERM:
        return QStringLiteral("permesso negato");
    case ENOTDIR:
        return QStringLiteral("non è una cartella");
    case ENOMEM:
        return QStringLiteral("memoria insufficiente");
    case EIO:
        return QStringLiteral("errore di lettura del disco");
    case ELOOP:
        return QStringLiteral("troppi collegamenti simbolici");
    case ENAMETOOLONG:
        return QStringLiteral("percorso troppo lungo");
    default:
        return QString::fromLocal8Bit(std::strerror(err));
    }
}

// Sort keys are computed once per name, not once per comparison. Names the collator finds equal,
// such as "A" and "a", fall back to QString ordering, so "A" comes first. This keeps the result
// the same from run to run even though std::sort is not stable.
void sortNames(QStringList &names)
{
    const QCollator &collator = nameCollator();
    const qsizetype n = names.size();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(n);
    for (const QString &s : std::as_const(names))
        keys.push_back(collator.sortKey(s));
    std::vector<qsizetype> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int c = keys[a].compare(keys[b]);
        if (c != 0)
            return c < 0;
        return names[a] < names[b];
    });
    QStringList sorted;
    sorted.reserve(n);
    for (qsizetype i : order)
        sorted.push_back(std::move(names[i]));
    names = std::move(sorted);
}

QStringList readFolder(const QByteArray &folder, EntryKind kind)
{
    // O_DIRECTORY makes a path that is not a folder fail here with ENOTDIR.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw Error(QStringLiteral("Impossibile leggere la cartella «%1»: %2.")
                        .arg(nameToText(folder), describeErrno(errno)));
    // Once fdopendir succeeds, the DIR owns fd and closedir closes it.
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd));
    if (!dir) {
        // errno is saved first because close may overwrite it.
        const int err = errno;
        ::close(fd);
        throw Error(QStringLiteral("Impossibile leggere la cartella «%1»: %2.")
                        .arg(nameToText(folder), describeErrno(err)));
    }

    QStringList names;
    errno = 0;
    while (const dirent *e = readdir(dir.get())) {
        const char *n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        bool isDir;
        if (e->d_type == DT_DIR) {
            isDir = true;
        } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            // Links count as what they point to; a broken link is listed as a file.
            struct stat st;
            // A flag of 0 makes fstatat follow links, so a link to a folder counts as a folder.
            isDir = fstatat(dirfd(dir.get()), n, &st, 0) == 0 && S_ISDIR(st.st_mode);
        } else {
            isDir = false;
        }
        // Files means every entry that is not a folder, devices and broken links included.
        if (isDir == (kind == EntryKind::Folders))
            names.push_back(nameToText(QByteArray(n)));
        errno = 0;
    }
    if (errno != 0)
        throw Error(QStringLiteral("Impossibile leggere la cartella «%1»: %2.")
                        .arg(nameToText(folder), describeErrno(errno)));
    sortNames(names);
    return names;
}

} // namespace tk
