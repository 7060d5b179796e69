#include "toolkit/folders.h"

#include "toolkit/failure.h"
#include "toolkit/names.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tk {

namespace {

// Italian rules, case ignored (accents still count), numbers by value.
UCollator *sharedCollator()
{
    static UCollator *collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator *c = ucol_open("it_IT", &status);
        if (U_FAILURE(status))
            qFatal("no collator for Italian: %s", u_errorName(status));
        ucol_setStrength(c, UCOL_SECONDARY);
        ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        return c;
    }();
    return collator;
}

struct CollatorCloser
{
    void operator()(UCollator *c) const { ucol_close(c); }
};

// Folders are read on several threads at once and a collator may serve one thread
// at a time: each thread sorts with its own copy of the loaded rules.
UCollator *nameCollator()
{
    thread_local std::unique_ptr<UCollator, CollatorCloser> own;
    if (!own) {
        UErrorCode status = U_ZERO_ERROR;
        own.reset(ucol_clone(sharedCollator(), &status));
        if (U_FAILURE(status))
            qFatal("cannot copy the collator: %s", u_errorName(status));
    }
    return own.get();
}

} // namespace

void prepareSorting()
{
    sharedCollator();
}

namespace {

struct DirCloser
{
    void operator()(DIR *d) const { closedir(d); }
};

} // namespace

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

void sortNames(QStringList &names)
{
    // One contiguous buffer of ICU sort keys, and a small record per name whose first
    // eight key bytes settle most comparisons without touching the buffer: a folder of
    // 100,000 names sorts in a few tens of milliseconds.
    struct Entry
    {
        quint64 prefix;
        quint32 offset;
        quint32 length;
        qsizetype index;
    };
    const qsizetype n = names.size();
    std::vector<Entry> entries(size_t(n), Entry{});
    std::vector<uint8_t> keys(size_t(n) * 24 + 64);
    size_t used = 0;
    UCollator *collator = nameCollator();
    for (qsizetype i = 0; i < n; ++i) {
        const QString &s = names[i];
        int32_t length;
        for (;;) {
            const int32_t room = int32_t(std::min<size_t>(keys.size() - used, INT32_MAX));
            length = ucol_getSortKey(collator, reinterpret_cast<const UChar *>(s.utf16()), int32_t(s.size()),
                                     keys.data() + used, room);
            if (length <= room)
                break;
            keys.resize(keys.size() * 2 + size_t(length));
        }
        quint64 prefix = 0;
        for (int32_t b = 0; b < 8; ++b)
            prefix = (prefix << 8) | (b < length ? keys[used + size_t(b)] : 0);
        entries[size_t(i)] = Entry{prefix, quint32(used), quint32(length), i};
        used += size_t(length);
    }
    const uint8_t *base = keys.data();
    std::sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        const int c = std::memcmp(base + a.offset, base + b.offset, std::min(a.length, b.length));
        if (c != 0)
            return c < 0;
        if (a.length != b.length)
            return a.length < b.length;
        // Equal for a person ("README" and "readme"): a fixed order all the same.
        return names[a.index] < names[b.index];
    });
    QStringList sorted;
    sorted.reserve(n);
    for (const Entry &e : entries)
        sorted.push_back(std::move(names[e.index]));
    names = std::move(sorted);
}

QStringList readFolder(const QByteArray &folder, EntryKind kind)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw Error(
            QStringLiteral("Impossibile leggere la cartella «%1»: %2.").arg(nameToText(folder), describeErrno(errno)));
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd));
    if (!dir) {
        const int err = errno;
        ::close(fd);
        throw Error(
            QStringLiteral("Impossibile leggere la cartella «%1»: %2.").arg(nameToText(folder), describeErrno(err)));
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
            isDir = fstatat(dirfd(dir.get()), n, &st, 0) == 0 && S_ISDIR(st.st_mode);
        } else {
            isDir = false;
        }
        if (isDir == (kind == EntryKind::Folders))
            names.push_back(nameToText(QByteArray(n)));
        errno = 0;
    }
    if (errno != 0)
        throw Error(
            QStringLiteral("Impossibile leggere la cartella «%1»: %2.").arg(nameToText(folder), describeErrno(errno)));
    sortNames(names);
    return names;
}

} // namespace tk
