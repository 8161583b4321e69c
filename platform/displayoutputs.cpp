/*
 * Lists the screen's RandR outputs through an X connection of its own. For each output it records
 * the name, whether a CRTC with a mode drives it (and if so its size and the root depth), and the
 * monitor name from its EDID property. A failure before the output loop gives an empty list, while
 * a failed query for one output skips only that output.
 */
#include "platform/displayoutputs.h"

#include "platform/xcbutil.h"

#include <xcb/randr.h>

namespace mirovex::platform {

namespace {
// The monitor name descriptor (0xFC) of a base EDID block.
QString edidName(const uint8_t* edid, int length)
{
    // A base EDID block is 128 bytes, and anything shorter holds no descriptors to read.
    if (length < 128)
        return {};
    // The 18-byte descriptors sit at bytes 54, 72, 90 and 108, and the loop stops once d + 18
    // would pass 126.
    for (int d = 54; d + 18 <= 126; d += 18) {
        const uint8_t* p = edid + d;
        // Zero in bytes 0 and 1 marks a display descriptor rather than a timing, and byte 3 is its
        // tag.
        if (p[0] == 0 && p[1] == 0 && p[3] == 0xFC) {
            // The text field is 13 bytes long from offset 5; it is ended by a newline when shorter
            // and padded with blanks, which trimmed() drops.
            QByteArray name(reinterpret_cast<const char*>(p + 5), 13);
            if (const int end = name.indexOf('\n'); end >= 0)
                name.truncate(end);
            return QString::fromLatin1(name).trimmed();
        }
    }
    return {};
}
} // namespace

QList<DisplayOutput> displayOutputs()
{
    QList<DisplayOutput> out;
    xcb::Connection c;
    if (!c.ok())
        return out;
    xcb_connection_t* conn = c.get();
    const auto* ext = xcb_get_extension_data(conn, &xcb_randr_id);
    if (!ext || !ext->present)
        return out;
    // Asking for RandR 1.3 comes before GetScreenResourcesCurrent, a 1.3 request that reads the
    // current setup without reprobing outputs.
    xcb::Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(conn, xcb_randr_query_version(conn, 1, 3), nullptr));
    if (!version)
        return out;
    // The first screen's root depth is reported for every active output.
    const int depth = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root_depth;
    xcb::Reply<xcb_randr_get_screen_resources_current_reply_t> res(xcb_randr_get_screen_resources_current_reply(
        conn, xcb_randr_get_screen_resources_current(conn, c.root()), nullptr));
    if (!res)
        return out;
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(res.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(res.get());
    const xcb_atom_t edidAtom = c.atom("EDID");
    for (int i = 0; i < count; ++i) {
        xcb::Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
            conn, xcb_randr_get_output_info(conn, outputs[i], res->config_timestamp), nullptr));
        if (!info)
            continue;
        DisplayOutput o;
        o.name = QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                                   xcb_randr_get_output_info_name_length(info.get()));
        if (info->crtc != XCB_NONE) {
            xcb::Reply<xcb_randr_get_crtc_info_reply_t> crtc(
                xcb_randr_get_crtc_info_reply(conn, xcb_randr_get_crtc_info(conn, info->crtc, res->config_timestamp), nullptr));
            if (crtc && crtc->mode != XCB_NONE) {
                o.active = true;
                o.resolution = QSize(crtc->width, crtc->height);
                o.depth = depth;
            }
        }
        if (edidAtom != XCB_ATOM_NONE) {
            // The length is counted in 32-bit units, so 64 fetches up to 256 bytes, more than the
            // 128-byte block that edidName reads.
            xcb::Reply<xcb_randr_get_output_property_reply_t> prop(xcb_randr_get_output_property_reply(
                conn, xcb_randr_get_output_property(conn, outputs[i], edidAtom, XCB_ATOM_ANY, 0, 64, false, false),
                nullptr));
            if (prop)
                o.description = edidName(xcb_randr_get_output_property_data(prop.get()),
                                         xcb_randr_get_output_property_data_length(prop.get()));
        }
        out.append(o);
    }
    return out;
}

} // namespace mirovex::platform
