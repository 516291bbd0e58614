/*
 * Tells whether a native event is the X11 window manager's request to close a window: a
 * WM_PROTOCOLS client message whose first value is WM_DELETE_WINDOW. Both atoms are looked up once
 * from Qt's XCB connection and cached. Builds without XCB never report a request.
 */
#include "ui/NativeClose.h"

#if defined(ORVANE_HAVE_XCB)
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace orvane {

#if defined(ORVANE_HAVE_XCB)
namespace {

// Waits on the server's reply; a failed lookup answers XCB_ATOM_NONE. XCB allocates the reply with
// malloc, hence std::free.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

struct CloseAtoms {
    xcb_atom_t protocols = XCB_ATOM_NONE;
    xcb_atom_t deleteWindow = XCB_ATOM_NONE;
};

// Looked up once, on the first client message: the connection is the application's for its whole life.
const CloseAtoms* closeAtoms() {
    static const CloseAtoms atoms = [] {
        CloseAtoms found;
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr) {
            found.protocols = internAtom(connection, "WM_PROTOCOLS");
            found.deleteWindow = internAtom(connection, "WM_DELETE_WINDOW");
        }
        return found;
    }();
    // Without an X11 connection the atoms stay unset and null is answered, so no event counts as a
    // close request.
    return atoms.protocols == XCB_ATOM_NONE ? nullptr : &atoms;
}

} // namespace

bool isNativeCloseRequest(const QByteArray& eventType, void* message) {
    if (eventType != "xcb_generic_event_t" || !message) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Masking the high bit also matches messages that another client sent through SendEvent, as
    // window managers send this one.
    if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    const CloseAtoms* atoms = closeAtoms();
    return atoms && client->format == 32 && client->type == atoms->protocols &&
           client->data.data32[0] == atoms->deleteWindow;
}

#else

bool isNativeCloseRequest(const QByteArray&, void*) { return false; }

#endif

} // namespace orvane
