// Times a program's start from outside, the same way for any X client: it
// starts the program and waits for a top-level window of the display to be
// mapped and to show the given colour at the given place (a pixel of the
// first frame), read back from the X server.
//
// nuvik_startup_probe X Y RRGGBB PROGRAM [ARGS...]
// prints "first_frame_ms=<ms> pid=<pid>" and leaves the program running;
// exits 1 when no such frame shows within 20 s (the program is then killed).
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The pixel at (x, y) of window as 0xRRGGBB, or -1 when it cannot be read.
long pixelAt(xcb_connection_t* c, xcb_window_t window, std::int16_t x, std::int16_t y)
{
    const auto cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 1, 1, ~0U);
    const Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(c, cookie, nullptr));
    if (!reply || reply->depth < 24 || xcb_get_image_data_length(reply.get()) < 3) {
        return -1;
    }
    const std::uint8_t* p = xcb_get_image_data(reply.get());
    // 24- and 32-bit visuals of an x86 server: blue, green, red.
    return (long{p[2]} << 16) | (long{p[1]} << 8) | long{p[0]};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s X Y RRGGBB PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const auto x = static_cast<std::int16_t>(std::atoi(argv[1]));
    const auto y = static_cast<std::int16_t>(std::atoi(argv[2]));
    const long colour = std::strtol(argv[3], nullptr, 16);

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // Standard output is the probe's answer alone; a caller reading it to
        // its end must not wait for the program.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execv(argv[4], argv + 4);
        std::perror("execv");
        _exit(127);
    }

    std::vector<xcb_window_t> mapped;
    while (Clock::now() - start < std::chrono::seconds(20)) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                mapped.push_back(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
            }
            std::free(event);
        }
        for (const xcb_window_t window : mapped) {
            if (pixelAt(c, window, x, y) == colour) {
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                std::printf("first_frame_ms=%.1f pid=%d\n", ms, static_cast<int>(child));
                xcb_disconnect(c);
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(child, SIGKILL);
    std::fprintf(stderr, "no frame with #%06lx at %d,%d\n", colour, x, y);
    xcb_disconnect(c);
    return 1;
}
