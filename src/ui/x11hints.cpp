#include "ui/x11hints.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <array>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

// Both names in one round trip to the server.
std::array<xcb_atom_t, 2> atoms(xcb_connection_t *c, const char *first, const char *second)
{
    const xcb_intern_atom_cookie_t cookies[] = {xcb_intern_atom(c, 0, uint16_t(strlen(first)), first),
                                                xcb_intern_atom(c, 0, uint16_t(strlen(second)), second)};
    std::array<xcb_atom_t, 2> result{};
    for (size_t i = 0; i < result.size(); ++i) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookies[i], nullptr);
        result[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
    }
    return result;
}

} // namespace

void setSkipTaskbar(QWidget *window)
{
    // Only the xcb platform has a real connection (offscreen may answer with none).
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    const auto [state, skip] = atoms(c, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    // Before mapping, the window manager reads _NET_WM_STATE from the property.
    const xcb_window_t id = xcb_window_t(window->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, 1, &skip);
    xcb_flush(c);
}
