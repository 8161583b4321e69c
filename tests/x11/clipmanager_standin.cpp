// A stand-in clipboard manager for tests: owns CLIPBOARD_MANAGER; asked to
// save (SAVE_TARGETS), it fetches image/png from the clipboard's owner,
// writes it to the file named on the command line, takes the clipboard and
// serves the picture from then on. With "silent" it never answers.
// Usage: clipmanager_standin answer|silent OUTFILE
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
// The one connection, shared by atom(), notify() and main().
xcb_connection_t* c;

xcb_atom_t atom(const char* name)
{
    // With only_if_exists 0 the atom is created when missing; a failed reply gives XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    return a;
}

// Sends the SelectionNotify that answers a request; a property of XCB_ATOM_NONE tells the
// requestor the conversion was refused.
void notify(const xcb_selection_request_event_t& req, xcb_atom_t property)
{
    xcb_selection_notify_event_t n;
    // Zeroed first so the padding and unset fields of the 32-byte event go out as zero.
    std::memset(&n, 0, sizeof n);
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = req.time;
    n.requestor = req.requestor;
    n.selection = req.selection;
    n.target = req.target;
    n.property = property;
    xcb_send_event(c, 0, req.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    xcb_flush(c);
}
} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 when the mode or output file is missing.
    if (argc < 3)
        return 2;
    const bool silent = std::string(argv[1]) == "silent";
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t win = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, win, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t manager = atom("CLIPBOARD_MANAGER"), clipboard = atom("CLIPBOARD"),
                     save = atom("SAVE_TARGETS"), targets = atom("TARGETS"), png = atom("image/png"),
                     slot = atom("STANDIN_DATA");
    // Owning this selection is what lets a program find a clipboard manager.
    xcb_set_selection_owner(c, win, manager, XCB_CURRENT_TIME);
    xcb_flush(c);
    // startManager waits for this line before starting annotate.
    std::printf("ready\n");
    std::fflush(stdout);
    std::vector<char> data;
    // The SAVE_TARGETS request is kept here because its answer may only go out after the
    // clipboard's content has arrived.
    xcb_selection_request_event_t pending{};
    bool waiting = false;
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        // Masking 0x7f drops the bit set on events sent with SendEvent, so such events match their
        // type too.
        const int type = e->response_type & 0x7f;
        if (type == XCB_SELECTION_REQUEST) {
            const auto req = *reinterpret_cast<xcb_selection_request_event_t*>(e);
            if (req.selection == manager && req.target == save) {
                // In silent mode the request is neither kept nor answered, leaving the requestor
                // to wait.
                if (!silent) {
                    pending = req;
                    waiting = true;
                    // Asks the clipboard's owner for image/png into STANDIN_DATA on this window;
                    // the answer comes later as a SelectionNotify.
                    xcb_convert_selection(c, win, clipboard, png, slot, req.time);
                    xcb_flush(c);
                }
            } else if (req.selection == clipboard && req.target == targets) {
                const xcb_atom_t list[] = {targets, png};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, req.requestor, req.property, XCB_ATOM_ATOM, 32, 2, list);
                notify(req, req.property);
            } else if (req.selection == clipboard && req.target == png && !data.empty()) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, req.requestor, req.property, png, 8,
                                    std::uint32_t(data.size()), data.data());
                notify(req, req.property);
            } else {
                notify(req, XCB_ATOM_NONE);
            }
        } else if (type == XCB_SELECTION_NOTIFY && waiting) {
            const auto n = *reinterpret_cast<xcb_selection_notify_event_t*>(e);
            waiting = false;
            if (n.property != XCB_ATOM_NONE) {
                xcb_get_property_reply_t* p =
                    xcb_get_property_reply(c, xcb_get_property(c, 1, win, slot, XCB_ATOM_ANY, 0, 1u << 28), nullptr);
                if (p) {
                    const char* bytes = static_cast<const char*>(xcb_get_property_value(p));
                    data.assign(bytes, bytes + xcb_get_property_value_length(p));
                    std::free(p);
                }
                if (FILE* f = std::fopen(argv[2], "wb")) {
                    std::fwrite(data.data(), 1, data.size(), f);
                    std::fclose(f);
                }
                // Taking CLIPBOARD makes this process the owner, so the copy stays available after
                // the old owner exits.
                xcb_set_selection_owner(c, win, clipboard, XCB_CURRENT_TIME);
            }
            // Answers the saved request: its property on success, XCB_ATOM_NONE when no bytes
            // came.
            notify(pending, data.empty() ? XCB_ATOM_NONE : pending.property);
        }
        std::free(e);
    }
    return 0;
}
