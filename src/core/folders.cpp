#include "core/folders.h"

#include "core/failure.h"
#include "core/names.h"
#include "core/stop.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <system_error>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace core {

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

namespace {

struct DirCloser
{
    void operator()(DIR *d) const { closedir(d); }
};

} // namespace

QByteArray currentFolder()
{
    const std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    return cwd ? QByteArray(cwd.get()) : QByteArrayLiteral("/");
}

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

namespace {

// Plain ASCII names are sorted without ICU: each character has a rank that orders it
// as the collation does, and a run of digits is ranked as one number. The ranks are
// taken from the collator itself, and checked against it once; if any check fails,
// every name goes through ICU.
// Why by hand: QCollator's sort keys take about four times as long. Measured with
// `build-tests/bench/sort_bench 100000 7` and `... 1000000 3` on this program's
// two-core machine (December 2026): 100,000 names 18 ms against 65 ms (0.28x),
// 1,000,000 names 229 ms against 930 ms (0.25x). At a million names the difference
// is seven tenths of a second before the list can show.
struct AsciiRanks
{
    bool usable = false;
    uint8_t rank[128] = {}; // 0: the character needs ICU (controls, DEL)
    uint8_t number = 0; // rank of a run of digits
};

constexpr int LongestNumber = 200; // digits; a longer run goes through ICU

// The key of a plain ASCII name: the rank of each character; a number is its rank,
// its count of digits without leading zeros, then those digits. Empty if the name
// needs ICU. Keys compare as the collation compares the names.
bool asciiKey(const AsciiRanks &r, const QString &name, std::vector<uint8_t> &out)
{
    const char16_t *s = reinterpret_cast<const char16_t *>(name.constData());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = s[i];
        if (c >= 128 || r.rank[c] == 0)
            return false;
        if (c < u'0' || c > u'9') {
            out.push_back(r.rank[c]);
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && s[end] >= u'0' && s[end] <= u'9')
            ++end;
        while (i < end - 1 && s[i] == u'0')
            ++i;
        if (end - i > LongestNumber)
            return false;
        out.push_back(r.number);
        out.push_back(uint8_t(end - i));
        for (; i < end; ++i)
            out.push_back(uint8_t(s[i]));
    }
    return true;
}

int collate(UCollator *collator, const QString &a, const QString &b)
{
    return ucol_strcoll(collator, reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()),
                        reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size()));
}

// Ranks from the collator, then every name of one or two printable characters and a
// set of numbers sorted both ways: the ranks are used only if the orders agree.
AsciiRanks makeAsciiRanks(UCollator *collator)
{
    AsciiRanks r;
    std::vector<QString> chars;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        if (c < u'1' || c > u'9') // '0' stands for every number
            chars.push_back(QString(QChar(c)));
    std::stable_sort(chars.begin(), chars.end(),
                     [&](const QString &a, const QString &b) { return collate(collator, a, b) < 0; });
    uint8_t next = 1;
    for (size_t i = 0; i < chars.size(); ++i) {
        if (i > 0 && collate(collator, chars[i - 1], chars[i]) != 0)
            ++next;
        r.rank[chars[i][0].unicode()] = next;
    }
    r.number = r.rank[u'0'];
    for (char16_t c = u'0'; c <= u'9'; ++c)
        r.rank[c] = r.number;

    QStringList probes;
    for (char16_t a = 0x20; a < 0x7F; ++a) {
        probes.push_back(QString(QChar(a)));
        for (char16_t b = 0x20; b < 0x7F; ++b)
            probes.push_back(QString(QChar(a)) + QChar(b));
    }
    for (const char *p : {"0",
                          "00",
                          "000",
                          "007",
                          "07",
                          "7",
                          "70",
                          "700",
                          "0700",
                          "99",
                          "100",
                          "1000000000000000000000",
                          "999999999999999999999",
                          "a1",
                          "a01",
                          "a1b",
                          "a10",
                          "a9z",
                          "a09z",
                          "a9",
                          "a 1",
                          "a-1",
                          "a.1",
                          "1.5",
                          "1.05",
                          "1,5",
                          "2x",
                          "10x",
                          "x2y3",
                          "x10y1"})
        probes.push_back(QString::fromLatin1(p));

    std::vector<std::vector<uint8_t>> keys(size_t(probes.size()));
    for (qsizetype i = 0; i < probes.size(); ++i)
        if (!asciiKey(r, probes[i], keys[size_t(i)]))
            return AsciiRanks{};
    std::vector<qsizetype> byRank(size_t(probes.size()));
    for (qsizetype i = 0; i < probes.size(); ++i)
        byRank[size_t(i)] = i;
    std::sort(byRank.begin(), byRank.end(), [&](qsizetype a, qsizetype b) {
        const auto &ka = keys[size_t(a)], &kb = keys[size_t(b)];
        return ka != kb ? ka < kb : probes[a] < probes[b];
    });
    // The collation is a strict order, so a sequence whose every neighbouring pair it
    // keeps is in its order throughout: one comparison per probe rather than a whole
    // sort, about 8 ms less before the first list of names.
    for (size_t i = 1; i < byRank.size(); ++i) {
        const QString &a = probes[byRank[i - 1]], &b = probes[byRank[i]];
        if (a == b)
            continue; // a probe given twice
        const int c = collate(collator, a, b);
        if (c > 0 || (c == 0 && !(a < b)))
            return AsciiRanks{};
    }
    r.usable = true;
    return r;
}

const AsciiRanks &asciiRanks()
{
    static const AsciiRanks ranks = makeAsciiRanks(nameCollator());
    return ranks;
}

// A name's sort key in a shared buffer; its first sixteen bytes, kept in the record,
// settle most comparisons without touching the buffer.
struct Entry
{
    quint64 high;
    quint64 low;
    quint32 offset;
    quint32 length;
    qsizetype index;
};

void setPrefix(Entry &e, const uint8_t *key)
{
    quint64 high = 0, low = 0;
    for (quint32 b = 0; b < 8; ++b)
        high = (high << 8) | (b < e.length ? key[b] : 0);
    for (quint32 b = 8; b < 16; ++b)
        low = (low << 8) | (b < e.length ? key[b] : 0);
    e.high = high;
    e.low = low;
}

// From this many names on, the sort of the keys shares its work with a second thread:
// at start the window's thread mostly waits for the names.
constexpr qsizetype ParallelFrom = 16384;

// Runs `first` here and `second` on a thread of its own, both at once; both here if
// the system has no thread to give.
template<class First, class Second> void atOnce(First first, Second second)
{
    std::jthread helper; // joined when it goes, however `first` ends
    try {
        helper = std::jthread(second);
    } catch (const std::system_error &) {
        second();
    }
    first();
}

// The order of entries of one kind: by key, then by the names' bytes.
struct EntryOrder
{
    const uint8_t *base;
    const QStringList *names;

    bool operator()(const Entry &a, const Entry &b) const
    {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        const quint32 common = std::min(a.length, b.length);
        if (common > 16) {
            const int c = std::memcmp(base + a.offset + 16, base + b.offset + 16, common - 16);
            if (c != 0)
                return c < 0;
        }
        if (a.length != b.length)
            return a.length < b.length;
        // Equal for a person ("README" and "readme"): a fixed order all the same.
        return names->at(a.index) < names->at(b.index);
    }
};

void sortEntries(std::vector<Entry> &entries, EntryOrder before)
{
    if (qsizetype(entries.size()) < ParallelFrom) {
        std::sort(entries.begin(), entries.end(), before);
        return;
    }
    const auto middle = entries.begin() + ptrdiff_t(entries.size() / 2);
    atOnce([&] { std::sort(entries.begin(), middle, before); }, [&] { std::sort(middle, entries.end(), before); });
    std::inplace_merge(entries.begin(), middle, entries.end(), before);
}

// The first position from `from` on where `before` no longer holds, `before` being
// true up to some position and false after it: a step that doubles, then halving.
template<class Before> size_t gallop(size_t from, size_t end, Before before)
{
    size_t low = from, step = 1, high = from;
    while (high < end && before(high)) {
        low = high + 1;
        high = from + step;
        step *= 2;
    }
    high = std::min(high, end);
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (before(mid))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// The names' sort keys, each kind with its own buffer.
struct Keyed
{
    std::vector<Entry> plain, other;
    std::vector<uint8_t> plainKeys, otherKeys;
};

Keyed makeKeys(const QStringList &names, const AsciiRanks &ranks, UCollator *collator)
{
    Keyed k;
    const qsizetype n = names.size();
    k.plainKeys.reserve(size_t(n) * 20 + 64);
    k.plain.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QString &s = names.at(i);
        const size_t at = k.plainKeys.size();
        if (ranks.usable && asciiKey(ranks, s, k.plainKeys)) {
            k.plain.push_back(Entry{0, 0, quint32(at), quint32(k.plainKeys.size() - at), i});
            continue;
        }
        k.plainKeys.resize(at);
        const size_t used = k.otherKeys.size();
        k.otherKeys.resize(used + 64);
        int32_t length;
        for (;;) {
            const int32_t room = int32_t(std::min<size_t>(k.otherKeys.size() - used, INT32_MAX));
            length = ucol_getSortKey(collator, reinterpret_cast<const UChar *>(s.constData()), int32_t(s.size()),
                                     k.otherKeys.data() + used, room);
            if (length <= room)
                break;
            k.otherKeys.resize(used + size_t(length));
        }
        k.otherKeys.resize(used + size_t(length));
        k.other.push_back(Entry{0, 0, quint32(used), quint32(length), i});
    }
    for (Entry &e : k.plain)
        setPrefix(e, k.plainKeys.data() + e.offset);
    for (Entry &e : k.other)
        setPrefix(e, k.otherKeys.data() + e.offset);
    return k;
}

// Merges the sorted plain and other entries, giving each one's index to `take` in
// order, until `take` returns false. In a folder the kinds mostly come in long runs,
// so the merge asks the collator little.
template<class Take>
void mergeKinds(const std::vector<Entry> &plain, const std::vector<Entry> &other, const QStringList &names,
                UCollator *collator, Take take)
{
    const auto plainFirst = [&](const Entry &a, const Entry &b) {
        const int c = collate(collator, names.at(a.index), names.at(b.index));
        return c != 0 ? c < 0 : names.at(a.index) < names.at(b.index);
    };
    size_t i = 0, j = 0;
    while (i < plain.size() && j < other.size()) {
        const size_t k = gallop(i, plain.size(), [&](size_t x) { return plainFirst(plain[x], other[j]); });
        for (; i < k; ++i)
            if (!take(plain[i].index))
                return;
        if (i == plain.size())
            break;
        const size_t m = gallop(j, other.size(), [&](size_t y) { return !plainFirst(plain[i], other[y]); });
        for (; j < m; ++j)
            if (!take(other[j].index))
                return;
    }
    for (; i < plain.size(); ++i)
        if (!take(plain[i].index))
            return;
    for (; j < other.size(); ++j)
        if (!take(other[j].index))
            return;
}

// The first `count` entries of their order, sorted, the rest left out.
std::vector<Entry> firstEntries(const std::vector<Entry> &entries, size_t count, EntryOrder before)
{
    std::vector<Entry> first(std::min(count, entries.size()));
    std::partial_sort_copy(entries.begin(), entries.end(), first.begin(), first.end(), before);
    return first;
}

} // namespace

void sortNames(QStringList &names, qsizetype firstCount, const std::function<void(QStringList)> &first)
{
    // Plain ASCII names by their ranks, the others by ICU sort keys, each kind sorted
    // on its own, then the two merged.
    const qsizetype n = names.size();
    // Nothing to order, and no ranks to work out for it: at start in an empty folder
    // that work delayed the window (bench/startup_bench.sh).
    if (n < 2)
        return;
    const AsciiRanks &ranks = asciiRanks();
    UCollator *collator = nameCollator();
    const QStringList &all = names;
    Keyed keyed = makeKeys(all, ranks, collator);
    const EntryOrder plainOrder{keyed.plainKeys.data(), &all}, otherOrder{keyed.otherKeys.data(), &all};

    if (first && n > firstCount) {
        // The first names of the whole order, before that order is worked out: a
        // partial sort of each kind, merged.
        const std::vector<Entry> plain = firstEntries(keyed.plain, size_t(firstCount), plainOrder);
        const std::vector<Entry> other = firstEntries(keyed.other, size_t(firstCount), otherOrder);
        QStringList top;
        top.reserve(firstCount);
        mergeKinds(plain, other, all, collator, [&](qsizetype index) {
            top.push_back(all.at(index));
            return top.size() < firstCount;
        });
        first(std::move(top));
    }

    sortEntries(keyed.plain, plainOrder);
    sortEntries(keyed.other, otherOrder);
    QStringList sorted;
    sorted.reserve(n);
    // Each name is moved once it has been placed: the merge reads only those after it.
    mergeKinds(keyed.plain, keyed.other, all, collator, [&](qsizetype index) {
        sorted.push_back(std::move(names[index]));
        return true;
    });
    names = std::move(sorted);
}

namespace {

// From this many entries of one kind on, a folder is large: the ranks of plain names
// the sort needs (about 3 ms of a core) are worked out on a second thread while the
// rest is listed, rather than after.
constexpr qsizetype RanksAheadFrom = 4096;

// The thread that works out the ranks; none if the system has no thread to give, and
// the sort works them out itself.
std::jthread startRanks()
{
    try {
        return std::jthread([] { asciiRanks(); });
    } catch (const std::system_error &) {
        return {};
    }
}

// Entries read between two looks at the stop signal.
constexpr int StopBatch = 4096;

// From this many names on, a read is large: memory is handed back once it ends.
constexpr qsizetype LargeRead = 100000;

// Lists `folder` once, giving each entry to the lists asked for (either may be null).
void listFolder(const QByteArray &folder, QStringList *folders, QStringList *files, StopSignal *stop = nullptr)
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

    std::jthread ranksAhead; // joined when the listing ends, however it ends
    int batch = 0;
    errno = 0;
    while (const dirent *e = readdir(dir.get())) {
        if (++batch == StopBatch) {
            batch = 0;
            stopPoint(stop);
        }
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
        if (QStringList *names = isDir ? folders : files) {
            names->push_back(nameToText(QByteArrayView(n, qsizetype(std::strlen(n)))));
            if (names->size() == RanksAheadFrom && !ranksAhead.joinable())
                ranksAhead = startRanks();
        }
        errno = 0;
    }
    int err = errno;
    // readdir ends a listing that failed with "not found" as if it were complete
    // (the folder was removed while it was read): a look-up of its path tells the
    // two apart. Not the link count: some shares report 0 for every folder.
    struct stat self;
    if (err == 0 && ::stat(folder.constData(), &self) != 0)
        err = errno;
    else if (err == 0 && !S_ISDIR(self.st_mode))
        err = ENOENT;
    if (err != 0)
        throw Error(
            QStringLiteral("Impossibile leggere la cartella «%1»: %2.").arg(nameToText(folder), describeErrno(err)));
}

} // namespace

void giveBackMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

QStringList readFolder(const QByteArray &folder, EntryKind kind, StopSignal *stop)
{
    QStringList names;
    try {
        listFolder(folder, kind == EntryKind::Folders ? &names : nullptr, kind == EntryKind::Files ? &names : nullptr,
                   stop);
        stopPoint(stop);
    } catch (const Stopped &) {
        const bool large = names.size() >= LargeRead;
        names = QStringList();
        if (large)
            giveBackMemory();
        throw;
    }
    sortNames(names);
    // The sort's keys are freed by now.
    if (names.size() >= LargeRead)
        giveBackMemory();
    return names;
}

FolderEntries readFolderEntries(const QByteArray &folder, qsizetype firstCount,
                                const std::function<void(const FolderEntries &)> &first)
{
    FolderEntries entries;
    listFolder(folder, &entries.folders, &entries.files);
    sortNames(entries.folders);
    std::function<void(QStringList)> firstFiles;
    if (first)
        firstFiles = [&](QStringList files) { first(FolderEntries{entries.folders, std::move(files)}); };
    sortNames(entries.files, firstCount, firstFiles);
    return entries;
}

} // namespace core
