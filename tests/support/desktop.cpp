#include "tests/support/desktop.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>

#include <xcb/xcb.h>

#include <cstdlib>

namespace mirovex::test {

bool xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool xdotoolLive(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    QElapsedTimer waited;
    waited.start();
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
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

bool drag(QPoint a, QPoint b)
{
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
    return up >= 0 && low >= 0 && up > low;
}

void PatternWindow::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), QColor::fromRgb(kPattern)); }

void ColourStripes::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int i = 0; i < 8; ++i)
        p.fillRect(i * width() / 8, 0, width() / 8 + 1, height(), QColor::fromHsv(i * 45, 200, 230));
    p.fillRect(width() / 3, height() / 3, width() / 3, height() / 3, Qt::white);
}

void shot(const char* name)
{
    const QString dir = qEnvironmentVariable("MIROVEX_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QCoreApplication::processEvents();
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"), dir + QLatin1Char('/') + QLatin1String(name) + ".png"});
}

} // namespace mirovex::test
