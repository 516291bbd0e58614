// Closes a program's window the way a desktop's close button does, for the close tests under Xvfb:
// a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW, sent to the top-level windows of that title.
//
//   xclose close TITLE           send the request to every shown window titled TITLE; 1 when there is none
//   xclose wait TITLE SECONDS    wait until a window titled TITLE shows; 1 when none did in time
//   xclose gone TITLE SECONDS    wait until no window titled TITLE shows; 1 when one still does
//   xclose focus TITLE           give that window the keyboard focus (no window manager does it here), so
//                                that a key typed with xdotool reaches it
//
// Without a window manager the program's top-level windows are the root window's children.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    xcb_atom_t a = reply->atom;
    std::free(reply);
    return a;
}

std::string title(xcb_connection_t* c, xcb_window_t w, xcb_atom_t netWmName, xcb_atom_t utf8) {
    for (auto [property, type] :
         {std::pair{netWmName, utf8}, std::pair{xcb_atom_t(XCB_ATOM_WM_NAME), xcb_atom_t(XCB_ATOM_STRING)}}) {
        auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1024), nullptr);
        if (!reply) continue;
        std::string text(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        if (!text.empty()) return text;
    }
    return {};
}

// The shown top-level windows titled `wanted`.
std::vector<xcb_window_t> windowsTitled(xcb_connection_t* c, xcb_window_t root, const std::string& wanted) {
    const xcb_atom_t netWmName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    std::vector<xcb_window_t> found;
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree) return found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    for (int i = 0; i < count; ++i) {
        auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (shown && title(c, children[i], netWmName, utf8) == wanted) found.push_back(children[i]);
    }
    std::free(tree);
    return found;
}

bool waitFor(xcb_connection_t* c, xcb_window_t root, const std::string& wanted, double seconds, bool shown) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (windowsTitled(c, root, wanted).empty() != shown) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: xclose close|wait|gone|focus TITLE [SECONDS]\n");
        return 2;
    }
    const std::string command = argv[1];
    const std::string wanted = argv[2];
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "xclose: no display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    int rc = 1;
    if (command == "wait" || command == "gone") {
        rc = waitFor(c, root, wanted, argc > 3 ? std::atof(argv[3]) : 5.0, command == "wait") ? 0 : 1;
    } else if (command == "close") {
        const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
        const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
        for (xcb_window_t w : windowsTitled(c, root, wanted)) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = w;
            event.type = protocols;
            event.data.data32[0] = deleteWindow;
            event.data.data32[1] = XCB_CURRENT_TIME;
            xcb_generic_error_t* error = xcb_request_check(
                c, xcb_send_event_checked(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event)));
            if (error)
                std::fprintf(stderr, "xclose: the request to 0x%x failed (X error %d)\n", w, error->error_code);
            else
                rc = 0;
            std::free(error);
        }
    } else if (command == "focus") {
        for (xcb_window_t w : windowsTitled(c, root, wanted)) {
            xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
            rc = 0;
        }
    } else {
        std::fprintf(stderr, "xclose: unknown command %s\n", command.c_str());
        rc = 2;
    }
    // A round trip before leaving: requests still in the socket when it closes may never be carried
    // out (a close request sent that way was lost about every second time under Xvfb).
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return rc;
}
