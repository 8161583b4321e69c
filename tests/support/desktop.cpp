/*
 * Test helpers that act on the desktop from outside. xdotool and other programs run as child
 * processes, bare xcb connections read the window manager's stacking list and count root property
 * changes, and two frameless widgets paint fixed pictures. Each wait for a child ends after ten
 * seconds. The live variants go on handling this process's events meanwhile, because the child may
 * need this process to answer. RootPropertyChanges keeps its connection for its whole life and
 * counts only events after its constructor has set the mask.
 */
#include "tests/support/desktop.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace mirovex::test {

bool xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    // Blocks without handling events; a start that fails, a run past ten seconds, a crash and a
    // nonzero exit all give false.
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool xdotoolLive(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    QElapsedTimer waited;
    waited.start();
    // Polls in 5 ms steps and handles events between them. A child still running after ten seconds
    // counts as a failure.
    while (!p.waitForFinished(5) && p.state() != QProcess::NotRunning && !waited.hasExpired(10000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return p.state() == QProcess::NotRunning && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString programOutput(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // The program may be asking us (a clipboard this process owns): go on
    // answering while it runs, or both wait for each other until the end.
    QElapsedTimer waited;
    waited.start();
    while (!p.waitForFinished(10) && p.state() != QProcess::NotRunning && !waited.hasExpired(10000)) {
        // Without an application object there is no event loop to serve, only the wait.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Only standard output is read. A child still running at the deadline gives what it had
    // printed so far.
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

bool drag(QPoint a, QPoint b)
{
    // From (100,100) to (300,200) the pointer passes (200,150); the middle uses integer halves.
    return xdotool({QStringLiteral("mousemove"), QString::number(a.x()), QString::number(a.y()),
                    QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                    QString::number((a.x() + b.x()) / 2), QString::number((a.y() + b.y()) / 2),
                    QStringLiteral("mousemove"), QString::number(b.x()), QString::number(b.y()),
                    QStringLiteral("mouseup"), QStringLiteral("1")});
}

bool stackedAbove(std::uint32_t upper, std::uint32_t lower)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // 25 is the length of the atom's name.
    xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 25, "_NET_CLIENT_LIST_STACKING"), nullptr);
    int up = -1, low = -1;
    if (a) {
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, root, a->atom, XCB_ATOM_WINDOW, 0, 4096), nullptr);
        if (r) {
            const auto* ids = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
            const int n = xcb_get_property_value_length(r) / 4;
            for (int i = 0; i < n; ++i) {
                if (ids[i] == upper)
                    up = i;
                if (ids[i] == lower)
                    low = i;
            }
            free(r);
        }
        free(a);
    }
    xcb_disconnect(c);
    // The list is bottom first, so a higher index is higher up: in [A, B, C], C is above A. If
    // either window is missing, the result is false.
    return up >= 0 && low >= 0 && up > low;
}

RootPropertyChanges::RootPropertyChanges(const char* property) : connection_(xcb_connect(nullptr, nullptr))
{
    auto* c = static_cast<xcb_connection_t*>(connection_);
    // On a failed connection atom_ and the count stay 0.
    if (xcb_connection_has_error(c))
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(strlen(property)), property), nullptr)) {
        atom_ = a->atom;
        free(a);
    }
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Checked, so that the mask is in place before the first count.
    free(xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask)));
}

RootPropertyChanges::~RootPropertyChanges() { xcb_disconnect(static_cast<xcb_connection_t*>(connection_)); }

int RootPropertyChanges::count()
{
    auto* c = static_cast<xcb_connection_t*>(connection_);
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
        // Masking off the top bit also counts events that came by SendEvent.
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && reinterpret_cast<xcb_property_notify_event_t*>(e)->atom == atom_)
            ++count_;
        free(e);
    }
    return count_;
}

void PatternWindow::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), QColor::fromRgb(kPattern)); }

void ColourStripes::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Each stripe is one pixel wider than width/8, so rounding leaves no gap. At width 100 they
    // start at 0, 12, 25 … 87, each 13 wide.
    for (int i = 0; i < 8; ++i)
        p.fillRect(i * width() / 8, 0, width() / 8 + 1, height(), QColor::fromHsv(i * 45, 200, 230));
    // The white block is the middle third both ways.
    p.fillRect(width() / 3, height() / 3, width() / 3, height() / 3, Qt::white);
}

void shot(const char* name)
{
    const QString dir = qEnvironmentVariable("MIROVEX_SHOT_DIR");
    if (dir.isEmpty())
        return;
    // Pending paints are handled first, so they are on screen before ImageMagick's import grabs
    // the root.
    QCoreApplication::processEvents();
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"), dir + QLatin1Char('/') + QLatin1String(name) + ".png"});
}

} // namespace mirovex::test
