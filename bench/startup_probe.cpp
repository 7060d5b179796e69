// Starts a program and measures the time until its first window is on the screen
// (mapped and viewable), watching the X server's events rather than polling. With
// --rss-after MS it then leaves the program idle that long and reads its resident
// memory. The program is ended with SIGTERM afterwards; its standard error goes to
// /dev/null.
// With --names X,Y,W,H it waits on after the window is shown until that rectangle of
// the window (pixels) holds text: its light ground painted, with pixels darker than
// mid-grey on it, as the file list's black names are. It then prints the milliseconds to that too.
//
// Usage: startup_probe [--rss-after MS | --names X,Y,W,H] PROGRAM [ARGS...]
// Prints: <milliseconds to the window> [<VmRSS in KiB> | <milliseconds to the text>]

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto Limit = std::chrono::seconds(30);

template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window belongs to the process and is on the screen.
bool shownBy(xcb_connection_t *c, xcb_window_t w, xcb_atom_t wmPid, pid_t pid)
{
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
    if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    Reply<xcb_get_property_reply_t> p(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, wmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr), &std::free);
    return p && xcb_get_property_value_length(p.get()) == 4
        && *static_cast<const uint32_t *>(xcb_get_property_value(p.get())) == uint32_t(pid);
}

long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

struct Area
{
    int16_t x = 0, y = 0;
    uint16_t width = 0, height = 0;
};

// Some pixel of the area is dark. The window's pixels are 32 bits, blue first.
bool holdsText(xcb_connection_t *c, xcb_window_t w, const Area &a)
{
    Reply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, a.x, a.y, a.width, a.height, ~0u), nullptr),
        &std::free);
    if (!image || image->depth < 24)
        return false;
    const uint8_t *p = xcb_get_image_data(image.get());
    const int length = xcb_get_image_data_length(image.get());
    // A window not painted yet is black all over: the ground must be there too.
    int dark = 0, light = 0;
    for (int i = 0; i + 3 < length; i += 4) {
        dark += p[i] < 0x80 && p[i + 1] < 0x80 && p[i + 2] < 0x80;
        light += p[i] > 0xc0 && p[i + 1] > 0xc0 && p[i + 2] > 0xc0;
    }
    return dark > 0 && light > length / 4 / 2;
}

int fail(const char *what)
{
    std::fprintf(stderr, "startup_probe: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    int first = 1;
    long rssAfterMs = -1;
    std::optional<Area> textArea;
    if (argc > 2 && std::strcmp(argv[1], "--rss-after") == 0) {
        rssAfterMs = std::strtol(argv[2], nullptr, 10);
        first = 3;
    } else if (argc > 2 && std::strcmp(argv[1], "--names") == 0) {
        int x, y, w, h;
        if (std::sscanf(argv[2], "%d,%d,%d,%d", &x, &y, &w, &h) != 4 || w <= 0 || h <= 0)
            return fail("--names takes X,Y,W,H");
        textArea = Area{int16_t(x), int16_t(y), uint16_t(w), uint16_t(h)};
        first = 3;
    }
    if (first >= argc)
        return fail("usage: startup_probe [--rss-after MS | --names X,Y,W,H] PROGRAM [ARGS...]");

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return fail("cannot reach the X server");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t wmPid = atom(c, "_NET_WM_PID");
    // New top-level windows are created as children of the root; each is then watched
    // itself, as the window manager moves it into a frame before mapping it.
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootMask);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // the mask is in place

    // The program's own messages would bury the probe's; they go nowhere.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, argv[first], &actions, nullptr, argv + first, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return fail("cannot start the program");

    std::vector<xcb_window_t> candidates;
    const uint32_t windowMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    double ms = -1;
    xcb_window_t shown = XCB_WINDOW_NONE;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (ms < 0 && Clock::now() - start < Limit) {
        xcb_generic_event_t *e = xcb_poll_for_event(c);
        if (!e) {
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return fail("the program ended before showing a window");
            poll(&fd, 1, 100);
            continue;
        }
        if ((e->response_type & 0x7f) == XCB_CREATE_NOTIFY) {
            const xcb_window_t w = reinterpret_cast<xcb_create_notify_event_t *>(e)->window;
            xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &windowMask);
            candidates.push_back(w);
        }
        std::free(e);
        for (xcb_window_t w : candidates)
            if (shownBy(c, w, wmPid, pid)) {
                ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                shown = w;
                break;
            }
    }

    // Looked at every quarter millisecond: the names have no event of their own.
    double textMs = -1;
    while (ms >= 0 && textArea && Clock::now() - start < Limit) {
        if (holdsText(c, shown, *textArea)) {
            textMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return fail("the program ended before showing any text");
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }

    long rss = -1;
    if (ms >= 0 && rssAfterMs >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(rssAfterMs));
        rss = residentKiB(pid);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    xcb_disconnect(c);
    if (ms < 0)
        return fail("no window within 30 seconds");
    if (textArea && textMs < 0)
        return fail("no text within 30 seconds");
    if (textArea)
        std::printf("%.1f %.1f\n", ms, textMs);
    else if (rssAfterMs >= 0)
        std::printf("%.1f %ld\n", ms, rss);
    else
        std::printf("%.1f\n", ms);
    return 0;
}
