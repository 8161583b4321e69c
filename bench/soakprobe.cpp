// What bench/soak.sh cannot read with the X tools Debian has:
//
//   bench_soakprobe clients
//       one line per X client, "RESOURCE_BASE PID", from the X-Resource
//       extension (1.2). xrestop names a client by its windows' _NET_WM_PID
//       only, so a program's other connections (capture, damage, the
//       pointer, hotkeys...) show as "<unknown>"; with this the soak adds
//       every connection's pixmaps to the program that holds it.
//
//   bench_soakprobe frames WINDOW SECONDS
//       the frames a running program shows in WINDOW (decimal or 0x id):
//       every drawing into the window is reported by DAMAGE with the
//       server's time, and drawings less than 5 ms apart are one frame.
//       Prints "fps F within20 P frames N" like bench_framerate's run,
//       counted from outside, so the program under test is not changed.
#include <xcb/damage.h>
#include <xcb/res.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

int clients(xcb_connection_t* c)
{
    auto version = Reply<xcb_res_query_version_reply_t>(
        xcb_res_query_version_reply(c, xcb_res_query_version(c, 1, 2), nullptr), &std::free);
    if (!version || (version->server_major == 1 && version->server_minor < 2)) {
        std::fprintf(stderr, "soakprobe: the X server has no X-Resource 1.2\n");
        return 1;
    }
    xcb_res_client_id_spec_t all{0, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto ids = Reply<xcb_res_query_client_ids_reply_t>(
        xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &all), nullptr), &std::free);
    if (!ids)
        return 1;
    for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) || it.data->length < 4)
            continue;
        const std::uint32_t pid = *xcb_res_client_id_value_value(it.data);
        std::printf("0x%x %u\n", it.data->spec.client, pid);
    }
    return 0;
}

int frames(xcb_connection_t* c, xcb_window_t window, int seconds)
{
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_damage_id);
    if (!ext || !ext->present) {
        std::fprintf(stderr, "soakprobe: no DAMAGE\n");
        return 1;
    }
    free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const xcb_damage_damage_t damage = xcb_generate_id(c);
    if (xcb_generic_error_t* e = xcb_request_check(
            c, xcb_damage_create_checked(c, damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES))) {
        std::fprintf(stderr, "soakprobe: window 0x%x cannot be watched (error %d)\n", window, e->error_code);
        free(e);
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    std::vector<std::uint32_t> times;
    const int fd = xcb_get_file_descriptor(c);
    while (Clock::now() < end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, int(std::max<long long>(1, left))) < 0)
            break;
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            if ((ev->response_type & 0x7f) == ext->first_event + XCB_DAMAGE_NOTIFY)
                times.push_back(reinterpret_cast<xcb_damage_notify_event_t*>(ev)->timestamp);
            free(ev);
        }
        if (xcb_connection_has_error(c))
            return 1;
    }
    xcb_damage_destroy(c, damage);
    xcb_flush(c);
    // One frame is one or more drawings in a burst; the next frame is a
    // display refresh (16.7 ms) later.
    std::vector<std::uint32_t> starts;
    for (std::uint32_t t : times)
        if (starts.empty() || t - starts.back() >= 5)
            starts.push_back(t);
    int within = 0;
    for (std::size_t i = 1; i < starts.size(); ++i)
        within += starts[i] - starts[i - 1] <= 20 ? 1 : 0;
    std::printf("fps %.1f within20 %.1f frames %zu\n", double(starts.size()) / seconds,
                starts.size() > 1 ? 100.0 * within / double(starts.size() - 1) : 0.0, starts.size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool wantClients = argc == 2 && std::strcmp(argv[1], "clients") == 0;
    const bool wantFrames = argc == 4 && std::strcmp(argv[1], "frames") == 0;
    if (!wantClients && !wantFrames) {
        std::fprintf(stderr, "usage: bench_soakprobe clients | frames WINDOW SECONDS\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "soakprobe: no X display\n");
        return 1;
    }
    const int status = wantClients ? clients(c)
                                   : frames(c, xcb_window_t(std::strtoul(argv[2], nullptr, 0)),
                                            std::max(1, std::atoi(argv[3])));
    xcb_disconnect(c);
    return status;
}
