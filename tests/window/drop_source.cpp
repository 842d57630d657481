// A drag source that speaks XDND itself, for the end-to-end drop test: it
// offers a file to a window with the actions it is told, drops it (also where
// the window refused it, as a careless source might, so that the answer to
// the drop itself is seen) and prints the target's two answers:
//   status ACCEPTED ACTION
//   finished ACCEPTED ACTION
// ACCEPTED is 1 or 0, ACTION copy, move, link, none or other.
// Usage: drop_source WINDOW X Y ACTIONS PROPOSED URI
//   WINDOW the target's X window id, X Y the pointer on the root window,
//   ACTIONS a comma list of copy, move and link (the source's action list),
//   PROPOSED the one action proposed with the position.
// Exits 1 when the target does not answer within a few seconds.
#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t* connection = nullptr;
xcb_window_t source = XCB_NONE;
xcb_window_t target = XCB_NONE;

xcb_atom_t atom(const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : XCB_NONE;
}

struct Atoms {
    xcb_atom_t aware, enter, position, status, drop, finished, selection, actionList;
    xcb_atom_t copy, move, link, uriList;
};
Atoms atoms{};

xcb_atom_t actionAtom(const std::string& name)
{
    if (name == "copy") {
        return atoms.copy;
    }
    if (name == "move") {
        return atoms.move;
    }
    if (name == "link") {
        return atoms.link;
    }
    std::fprintf(stderr, "unknown action %s\n", name.c_str());
    std::exit(2);
}

const char* actionName(xcb_atom_t action)
{
    if (action == XCB_NONE) {
        return "none";
    }
    return action == atoms.copy ? "copy" : action == atoms.move ? "move" : action == atoms.link ? "link" : "other";
}

void sendMessage(xcb_atom_t type, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = target;
    message.type = type;
    message.data.data32[0] = source;
    message.data.data32[1] = d1;
    message.data.data32[2] = d2;
    message.data.data32[3] = d3;
    message.data.data32[4] = d4;
    xcb_send_event(connection, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

// Hands the file's URI to whoever asks for the drag's data.
void answerSelectionRequest(const xcb_selection_request_event_t& request, const std::string& uri)
{
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = XCB_NONE;
    if (request.target == atoms.uriList) {
        const std::string data = uri + "\r\n";
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                            atoms.uriList, 8, static_cast<uint32_t>(data.size()), data.data());
        notify.property = request.property;
    }
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(connection);
}

// Waits for the client message of that type, answering data requests
// meanwhile; false after a few seconds without it.
bool waitFor(xcb_atom_t type, const std::string& uri, xcb_client_message_event_t& out)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        Reply<xcb_generic_event_t> event(xcb_poll_for_event(connection));
        if (!event) {
            if (xcb_connection_has_error(connection) != 0) {
                return false;
            }
            pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
            ::poll(&fd, 1, 100);
            continue;
        }
        const auto kind = event->response_type & 0x7f;
        if (kind == XCB_SELECTION_REQUEST) {
            answerSelectionRequest(*reinterpret_cast<xcb_selection_request_event_t*>(event.get()), uri);
        } else if (kind == XCB_CLIENT_MESSAGE) {
            const auto& message = *reinterpret_cast<xcb_client_message_event_t*>(event.get());
            if (message.type == type) {
                out = message;
                return true;
            }
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s WINDOW X Y ACTIONS PROPOSED URI\n", argv[0]);
        return 2;
    }
    target = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    const auto x = static_cast<uint32_t>(std::atoi(argv[2]));
    const auto y = static_cast<uint32_t>(std::atoi(argv[3]));
    const std::string uri = argv[6];

    int screenNumber = 0;
    connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    const xcb_screen_t* screen = screens.data;
    atoms = {atom("XdndAware"),     atom("XdndEnter"),      atom("XdndPosition"),
             atom("XdndStatus"),    atom("XdndDrop"),       atom("XdndFinished"),
             atom("XdndSelection"), atom("XdndActionList"), atom("XdndActionCopy"),
             atom("XdndActionMove"), atom("XdndActionLink"), atom("text/uri-list")};

    source = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, source, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    std::vector<xcb_atom_t> offered;
    std::stringstream list(argv[4]);
    for (std::string name; std::getline(list, name, ',');) {
        offered.push_back(actionAtom(name));
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, source, atoms.actionList, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(offered.size()), offered.data());
    xcb_set_selection_owner(connection, source, atoms.selection, XCB_CURRENT_TIME);

    const Reply<xcb_get_property_reply_t> aware(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, target, atoms.aware, XCB_ATOM_ATOM, 0, 1), nullptr));
    if (!aware || xcb_get_property_value_length(aware.get()) < 4) {
        std::fprintf(stderr, "the target takes no drops\n");
        return 1;
    }
    const uint32_t version = std::min<uint32_t>(5, *static_cast<uint32_t*>(xcb_get_property_value(aware.get())));

    sendMessage(atoms.enter, version << 24, atoms.uriList, XCB_NONE, XCB_NONE);
    sendMessage(atoms.position, 0, (x << 16) | y, XCB_CURRENT_TIME, actionAtom(argv[5]));
    xcb_client_message_event_t status{};
    if (!waitFor(atoms.status, uri, status)) {
        std::fprintf(stderr, "no XdndStatus\n");
        return 1;
    }
    std::printf("status %u %s\n", status.data.data32[1] & 1, actionName(status.data.data32[4]));
    std::fflush(stdout);

    sendMessage(atoms.drop, 0, XCB_CURRENT_TIME, 0, 0);
    xcb_client_message_event_t finished{};
    if (!waitFor(atoms.finished, uri, finished)) {
        std::fprintf(stderr, "no XdndFinished\n");
        return 1;
    }
    std::printf("finished %u %s\n", finished.data.data32[1] & 1, actionName(finished.data.data32[2]));
    xcb_disconnect(connection);
    return 0;
}
