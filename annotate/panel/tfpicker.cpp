/*
 * Shows the colour under the pointer and turns the next click outside the window into a pick or a
 * cancel. start() places and shows the window, takes one reading at once, then reads again on
 * every 100 ms timer tick and grabs the mouse. A left press outside the window picks, and a right
 * press cancels. A double click on the window asks for Desktop mode, and closing it while running
 * counts as a cancel. Each of these ends through finish(). Readings come only through readRoot, so
 * nothing is sampled until it is set.
 */
#include "annotate/panel/tfpicker.h"

#include <QCloseEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

namespace mirovex::annotate {

// Alpha is masked off before the lookup, so 0xFF008080 matches its table entry. An unmatched
// colour such as 0x12ab34 comes out as "#12AB34".
QString colourName(QRgb rgb)
{
    static const std::pair<QRgb, const char*> names[] = {
        {0x000000, "clBlack"}, {0x800000, "clMaroon"}, {0x008000, "clGreen"}, {0x808000, "clOlive"},
        {0x000080, "clNavy"},  {0x800080, "clPurple"}, {0x008080, "clTeal"},  {0x808080, "clGray"},
        {0xC0C0C0, "clSilver"}, {0xFF0000, "clRed"},   {0x00FF00, "clLime"},  {0xFFFF00, "clYellow"},
        {0x0000FF, "clBlue"},  {0xFF00FF, "clFuchsia"}, {0x00FFFF, "clAqua"}, {0xFFFFFF, "clWhite"},
    };
    rgb &= 0xFFFFFF;
    for (const auto& [c, name] : names)
        if (c == rgb)
            return QString::fromLatin1(name);
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

TfPicker::TfPicker()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint)
{
    setObjectName(QStringLiteral("TfPicker"));
    setWindowTitle(QStringLiteral("Vidizizu - Color Picker"));
    setFixedSize(129, 89);
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &TfPicker::sample);
}

void TfPicker::start(QPoint at)
{
    move(at);
    show();
    raise();
    running_ = true;
    // The first reading comes before the timer starts, so the window never shows the previous pick
    // for up to 100 ms.
    sample();
    timer_.start();
    // Until a click ends it, every press comes here, wherever it is.
    grabMouse(QCursor(Qt::CrossCursor));
}

void TfPicker::sample()
{
    // With no reader, colour_ keeps its last value (white at first).
    if (!readRoot)
        return;
    const QImage px = readRoot(QRect(QCursor::pos(), QSize(1, 1)));
    if (!px.isNull() && px.width() >= 1) {
        colour_ = px.pixel(0, 0) & 0xFFFFFF;
        update();
    }
}

void TfPicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgb(colour_));
    const QRect strip(0, 0, width(), 18);
    p.fillRect(strip, QColor(0x30, 0x30, 0x30));
    p.setPen(Qt::white);
    p.drawText(strip.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, colourName(colour_));
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfPicker::mousePressEvent(QMouseEvent* event)
{
    // After finish() the picker ignores presses until start() runs again.
    if (!running_)
        return;
    // Presses on the picker itself are not picks: its double click must
    // reach it.
    if (rect().contains(event->position().toPoint()))
        return;
    if (event->button() == Qt::LeftButton) {
        sample();
        const QRgb c = colour_;
        // finish() runs before the signal, so receivers already see the grab released and the
        // window hidden.
        finish();
        emit picked(c);
    } else if (event->button() == Qt::RightButton) {
        finish();
        emit cancelled();
    }
}

void TfPicker::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!rect().contains(event->position().toPoint()))
        return;
    finish();
    emit desktopRequested();
}

void TfPicker::finish()
{
    running_ = false;
    timer_.stop();
    releaseMouse();
    hide();
}

void TfPicker::closeEvent(QCloseEvent* event)
{
    // The close is always refused, so the window survives for the next start(). finish() hides it.
    event->ignore();
    if (running_) {
        finish();
        emit cancelled();
    }
}

} // namespace mirovex::annotate
