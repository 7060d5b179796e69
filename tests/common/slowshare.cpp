// A network share stand-in for the tests: a small FUSE file system whose folder
// listings take a set time, or never end, as on a share that is slow or whose server
// has gone. Everything else (looking a name up) answers at once.
//
// Usage: slowshare MOUNTPOINT SECONDS|forever
// Runs in the foreground until it is unmounted or killed. It holds:
//   /uno.txt  /due.txt  /sotto/  /sotto/dentro.txt  /sotto/altro.txt
#define FUSE_USE_VERSION 31
#include <fuse.h>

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

struct Entry
{
    const char *path;
    bool folder;
};

const Entry entries[] = {
    {"/", true},      {"/uno.txt", false},          {"/due.txt", false},
    {"/sotto", true}, {"/sotto/dentro.txt", false}, {"/sotto/altro.txt", false},
};

const Entry *find(const char *path)
{
    for (const Entry &e : entries)
        if (std::strcmp(e.path, path) == 0)
            return &e;
    return nullptr;
}

int getattr(const char *path, struct stat *st, fuse_file_info *)
{
    const Entry *e = find(path);
    if (!e)
        return -ENOENT;
    std::memset(st, 0, sizeof *st);
    st->st_mode = e->folder ? (S_IFDIR | 0755) : (S_IFREG | 0644);
    st->st_nlink = e->folder ? 2 : 1;
    return 0;
}

int readdir(const char *path, void *buf, fuse_fill_dir_t fill, off_t, fuse_file_info *, fuse_readdir_flags)
{
    const Entry *folder = find(path);
    if (!folder || !folder->folder)
        return -ENOTDIR;
    if (delaySeconds < 0)
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    std::this_thread::sleep_for(std::chrono::duration<double>(delaySeconds));
    fill(buf, ".", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buf, "..", nullptr, 0, fuse_fill_dir_flags(0));
    const std::string prefix = std::strcmp(path, "/") == 0 ? "/" : std::string(path) + "/";
    for (const Entry &e : entries) {
        const std::string p = e.path;
        if (p.size() > prefix.size() && p.compare(0, prefix.size(), prefix) == 0
            && p.find('/', prefix.size()) == std::string::npos) {
            struct stat st;
            getattr(e.path, &st, nullptr);
            fill(buf, p.c_str() + prefix.size(), &st, 0, fuse_fill_dir_flags(0));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MOUNTPOINT SECONDS|forever\n", argv[0]);
        return 2;
    }
    delaySeconds = std::strcmp(argv[2], "forever") == 0 ? -1 : std::atof(argv[2]);
    fuse_operations ops{};
    ops.getattr = getattr;
    ops.readdir = readdir;
    // Foreground, several threads (a hung listing does not stop name look-ups), and
    // other users may enter it (the tests switch users).
    std::vector<char *> args{argv[0], const_cast<char *>("-f"), const_cast<char *>("-o"),
                             const_cast<char *>("allow_other,fsname=slowshare"), argv[1]};
    return fuse_main(int(args.size()), args.data(), &ops, nullptr);
}
