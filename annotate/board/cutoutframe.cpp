/*
 * A frameless window that stays on top and takes neither input nor focus. It dims the display
 * around the area being selected, then draws a white frame and a text read-out box.
 * showSelection() stores the area and the text, moves the window onto the display, and sets its
 * shape: no shape with a compositor, else only the frame ring plus the read-out box. It then
 * repaints as little as it can. paintEvent() writes pixels with the Source mode, so the cleared
 * area is truly see-through rather than blended with the dim.
 */
#include "annotate/board/cutoutframe.h"

#include "platform/windowshape.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

namespace mirovex::annotate {

namespace {
constexpr QRgb kDim = 0x616161; // 6381921
constexpr int kDimAlpha = 150;
} // namespace

TfIzrez::TfIzrez()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("TfIzrez"));
    setWindowTitle(QStringLiteral("Mirovex Vidizizu"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

QRect TfIzrez::readoutRect() const
{
    // The box sits at (2, 2) and leaves 4 pixels of padding left and right, 2 top and bottom. For
    // example, text 100 pixels wide in a 16-pixel-high font gives a box 108 × 20.
    const QFontMetrics fm(font());
    return QRect(2, 2, fm.horizontalAdvance(readout_) + 8, fm.height() + 4);
}

void TfIzrez::showSelection(const QRect& display, const QRect& area, const QString& readout, bool compositing)
{
    // This must be computed before readout_ changes, because readoutRect() measures the current
    // text. It covers the old frame with a 2-pixel margin plus the old read-out box.
    const QRect old = area_.adjusted(-2, -2, 2, 2) | readoutRect();
    area_ = area;
    readout_ = readout;
    compositing_ = compositing;
    if (geometry() != display)
        setGeometry(display);
    if (compositing) {
        platform::clearWindowOutline(std::uint32_t(winId()));
    } else {
        // The white edge and the read-out only: the rest would be black.
        QRegion r = QRegion(area.adjusted(-1, -1, 1, 1)) - QRegion(area.adjusted(1, 1, -1, -1));
        r += readoutRect();
        platform::setWindowOutline(std::uint32_t(winId()), r);
    }
    // A first show and a reshaped window both repaint everything. With a compositor, only the old
    // and new frame and read-out boxes are redrawn.
    if (!isVisible()) {
        show();
        update();
    } else if (compositing) {
        update(old | area_.adjusted(-2, -2, 2, 2) | readoutRect());
    } else {
        update();
    }
    raise();
}

void TfIzrez::dismiss()
{
    area_ = QRect();
    readout_.clear();
    hide();
}

void TfIzrez::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // With Source, the transparent fill below replaces the dim instead of being blended over it.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setClipRect(event->rect());
    if (compositing_) {
        p.fillRect(rect(), QColor(qRed(kDim), qGreen(kDim), qBlue(kDim), kDimAlpha));
        p.fillRect(area_, Qt::transparent);
    }
    p.setPen(Qt::white);
    p.setBrush(Qt::NoBrush);
    if (!area_.isNull())
        p.drawRect(area_.adjusted(-1, -1, 0, 0));
    const QRect r = readoutRect();
    p.fillRect(r, QColor(255, 255, 225));
    p.setPen(Qt::black);
    p.drawText(r.adjusted(4, 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, readout_);
}

} // namespace mirovex::annotate
