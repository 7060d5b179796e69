// A network share stand-in for the tests: a small FUSE file system whose folder
// listings take a set time, or never end, as on a share that is slow or whose server
// has gone. Everything else (looking a name up) answers at once.
//
// Usage: slowshare MOUNTPOINT SECONDS|forever [RULE...]
// Runs in the foreground until it is unmounted or killed. It holds:
//   /uno.txt  /due.txt  /sotto/  /sotto/dentro.txt  /sotto/altro.txt
//   /lento/  /lento/fermo.txt  /nero/  /via/  /via/svanito.txt
// Every listing takes SECONDS (or never ends), except where a rule says otherwise:
//   hang=PATH     the listing of PATH never ends; the others answer at once
//   lookup=PATH   even a look-up of PATH (stat, open, chdir) never ends
//   vanish=PATH   PATH lists once; its next listing takes SECONDS and then finds
//                 it removed, as a folder removed while it is read
//   slow=PATH     the listing of PATH takes SECONDS (or never ends); the others
//                 answer at once
//   later=PATH    as slow, but the first listing of PATH answers at once
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

double delaySeconds = 0; // below zero: forever
std::string hangPath, lookupPath, vanishPath, slowPath, laterPath;
std::atomic<int> vanishListings{0};
std::atomic<int> laterListings{0};
std::atomic<bool> vanished{false};

[[noreturn]] void hangForever()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

struct Entry
{
    const char *path;
    bool folder;
};

const Entry entries[] = {
    {"/", true},      {"/uno.txt", false},          {"/due.txt", false},
    {"/sotto", true}, {"/sotto/dentro.txt", false}, {"/sotto/altro.txt", false},
    {"/lento", true}, {"/lento/fermo.txt", false},  {"/nero", true},
    {"/via", true},   {"/via/svanito.txt", false},
};

bool under(const char *path, const std::string &folder)
{
    const size_t n = folder.size();
    return !folder.empty() && std::strncmp(path, folder.c_str(), n) == 0 && (path[n] == 0 || path[n] == '/');
}

const Entry *find(const char *path)
{
    if (vanished && under(path, vanishPath))
        return nullptr;
    for (const Entry &e : entries)
        if (std::strcmp(e.path, path) == 0)
            return &e;
    return nullptr;
}

void describe(const Entry &e, struct stat *st)
{
    std::memset(st, 0, sizeof *st);
    st->st_mode = e.folder ? (S_IFDIR | 0755) : (S_IFREG | 0644);
    st->st_nlink = e.folder ? 2 : 1;
}

int getattr(const char *path, struct stat *st, fuse_file_info *)
{
    if (under(path, lookupPath))
        hangForever();
    const Entry *e = find(path);
    if (!e)
        return -ENOENT;
    describe(*e, st);
    return 0;
}

int readdir(const char *path, void *buf, fuse_fill_dir_t fill, off_t, fuse_file_info *, fuse_readdir_flags)
{
    const Entry *folder = find(path);
    if (!folder || !folder->folder)
        return -ENOTDIR;
    bool ruled = !hangPath.empty() || !lookupPath.empty() || !vanishPath.empty();
    if (under(path, hangPath))
        hangForever();
    if (std::strcmp(path, slowPath.c_str()) == 0 || (std::strcmp(path, laterPath.c_str()) == 0 && laterListings++ > 0))
        ruled = false; // as if no rule held for it
    else if (!slowPath.empty() || !laterPath.empty())
        ruled = true;
    if (under(path, vanishPath) && vanishListings++ > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(std::max(delaySeconds, 0.0)));
        vanished = true;
        return -ENOENT;
    }
    // With a rule, every other listing answers at once.
    if (!ruled && delaySeconds < 0)
        hangForever();
    if (!ruled)
        std::this_thread::sleep_for(std::chrono::duration<double>(delaySeconds));
    fill(buf, ".", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buf, "..", nullptr, 0, fuse_fill_dir_flags(0));
    const std::string prefix = std::strcmp(path, "/") == 0 ? "/" : std::string(path) + "/";
    for (const Entry &e : entries) {
        const std::string p = e.path;
        if (p.size() > prefix.size() && p.compare(0, prefix.size(), prefix) == 0
            && p.find('/', prefix.size()) == std::string::npos) {
            struct stat st;
            describe(e, &st);
            if (vanished && under(e.path, vanishPath))
                continue;
            fill(buf, p.c_str() + prefix.size(), &st, 0, fuse_fill_dir_flags(0));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s MOUNTPOINT SECONDS|forever [hang=PATH|lookup=PATH|vanish=PATH|slow=PATH|later=PATH...]\n",
                     argv[0]);
        return 2;
    }
    delaySeconds = std::strcmp(argv[2], "forever") == 0 ? -1 : std::atof(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const std::string rule = argv[i];
        const size_t eq = rule.find('=');
        const std::string name = rule.substr(0, eq), value = eq == std::string::npos ? "" : rule.substr(eq + 1);
        if (name == "hang")
            hangPath = value;
        else if (name == "lookup")
            lookupPath = value;
        else if (name == "vanish")
            vanishPath = value;
        else if (name == "slow")
            slowPath = value;
        else if (name == "later")
            laterPath = value;
        else
            return std::fprintf(stderr, "unknown rule: %s\n", argv[i]), 2;
    }
    fuse_operations ops{};
    ops.getattr = getattr;
    ops.readdir = readdir;
    // Foreground, several threads (a hung listing does not stop name look-ups), and
    // other users may enter it (the tests switch users).
    // Nothing cached by the kernel: a folder that vanishes is gone for the next look-up.
    std::vector<char *> args{argv[0], const_cast<char *>("-f"), const_cast<char *>("-o"),
                             const_cast<char *>("allow_other,fsname=slowshare,attr_timeout=0,entry_timeout=0,"
                                                "negative_timeout=0"),
                             argv[1]};
    return fuse_main(int(args.size()), args.data(), &ops, nullptr);
}
