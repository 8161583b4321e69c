/*
 * Builds the modal window picker and the red frame its Find buttons flash. The constructor makes
 * one clickable row per listed window and stacks the rows in a scroll area between a header and a
 * Close footer. It keeps the row widgets in order so tests can ask for their geometry. Clicking a
 * row stores that window's id in choice_ and accepts; Close and Escape reject with no choice. Each
 * row's Find button hands the window's current bounds to the one FrameFlash the picker owns, which
 * shows a red ring there until its timer hides it.
 */
#include "display/selection/windowpicker.h"

#include "platform/monitors.h"
#include "common/settings/settingsfile.h"
#include "display/selection/windowrows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace mirovex {

namespace {
// Every row is this tall: the icon sits (70 - 32) / 2 = 19 pixels from the top, and the separator
// takes its last pixel, y = 69.
constexpr int kRowHeight = 70;

// Width of the visible ring: flash() masks the window down to its outer 4 pixels.
constexpr int kFlashPen = 4;

// A row, and every part of it, chooses on a click.
class ClickRow : public QWidget {
public:
    std::function<void()> onClick;
    using QWidget::QWidget;

protected:
    // Chooses only on a left-button release inside the row, so a press dragged off the row and let
    // go elsewhere chooses nothing. The labels pass their clicks through to here, but the Find
    // button keeps its own, so Find never chooses.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick)
            onClick();
    }
};

QLabel* label(QWidget* row, const QString& text, const QRect& at, quint32 colour, bool bold = false)
{
    auto* l = new QLabel(text, row);
    l->setGeometry(at);
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(11);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colourFromValue(colour).name()));
    // Clicks go through to the row.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// Draws the Find icon at run time on a transparent 28 by 20 pixmap: a circle and a diagonal line
// from its lower right.
QIcon findGlyph()
{
    QPixmap pm(28, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x43, 0x4A, 0x54), 2));
    p.drawEllipse(QPointF(12, 9), 5.5, 5.5);
    p.drawLine(QPointF(16, 13), QPointF(21, 18));
    return QIcon(pm);
}
} // namespace

// A frameless, stay-on-top tool window that takes no input or focus, so the flash never takes a
// click or the keyboard from the picker; the single-shot timer hides it again.
FrameFlash::FrameFlash()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("fRisiOkno"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &QWidget::hide);
}

void FrameFlash::flash(const QRect& frame, int ms)
{
    // One at a time: a second Find while one shows changes nothing.
    if (isVisible() || frame.width() <= 0 || frame.height() <= 0)
        return;
    // The mask keeps only a ring kFlashPen wide: for a 400 by 300 frame the inner 392 by 292
    // rectangle is cut away, so the window underneath stays visible inside the red border.
    setGeometry(frame);
    const QRect all(QPoint(0, 0), frame.size());
    setMask(QRegion(all).subtracted(QRegion(all.adjusted(kFlashPen, kFlashPen, -kFlashPen, -kFlashPen))));
    show();
    raise();
    timer_.start(ms);
}

// Fills everything red; the mask set in flash() limits what reaches the screen to the ring.
void FrameFlash::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Qt::red); }

TFselectWindow::TFselectWindow(QList<platform::WindowInfo> rows) : rows_(std::move(rows))
{
    setObjectName(QStringLiteral("FselectWindow"));
    setWindowTitle(QStringLiteral("Mirovex - Select applications area to display"));
    setFixedSize(645, 487);
    setStyleSheet(QStringLiteral("QDialog#FselectWindow { background: %1; }").arg(colourFromValue(15987699).name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QLabel(QStringLiteral("   Select Window "), this);
    header->setFixedHeight(33);
    QFont hf(QStringLiteral("Segoe UI"));
    hf.setPixelSize(14);
    header->setFont(hf);
    header->setStyleSheet(QStringLiteral("background: %1; color: white;").arg(colourFromValue(5524035).name()));
    column->addWidget(header);

    // The scroll area gets the height left between the 33-pixel header and the 40-pixel footer,
    // 487 - 33 - 40 = 414 pixels, which holds five full rows of 70.
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: white; }"));
    // Eight pixels a notch, as the list scrolls by the row's parts.
    scroll_->verticalScrollBar()->setSingleStep(8);
    auto* list = new QWidget;
    auto* rowsColumn = new QVBoxLayout(list);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(0);
    for (int i = 0; i < rows_.size(); ++i) {
        QWidget* row = makeRow(i);
        rowWidgets_.append(row);
        rowsColumn->addWidget(row);
    }
    // Packs the rows at the top when there are too few to fill the list.
    rowsColumn->addStretch(1);
    scroll_->setWidget(list);
    column->addWidget(scroll_, 1);

    auto* footer = new QWidget(this);
    footer->setFixedHeight(40);
    footer->setStyleSheet(QStringLiteral("background: %1;").arg(colourFromValue(5524035).name()));
    auto* close = new QPushButton(QStringLiteral("Close"), footer);
    close->setObjectName(QStringLiteral("close"));
    close->setStyleSheet(QStringLiteral("QPushButton { background: white; color: black; border: 1px solid #8a8a8a; padding: 3px 14px; }"));
    // Close sits 100 pixels from the right edge of the 645-pixel footer and rejects, leaving
    // choice_ empty.
    close->move(645 - 100, 8);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(footer);

    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void TFselectWindow::hideOpen()
{
    // Finds every visible picker among the application's top-level widgets and hides it, without
    // touching its choice_.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* picker = qobject_cast<TFselectWindow*>(w); picker && picker->isVisible())
            picker->hide();
}

QWidget* TFselectWindow::makeRow(int index)
{
    const platform::WindowInfo& w = rows_[index];
    auto* row = new ClickRow;
    row->setObjectName(QStringLiteral("row%1").arg(index));
    row->setFixedHeight(kRowHeight);
    row->setCursor(Qt::PointingHandCursor);
    row->setAutoFillBackground(true);
    row->setStyleSheet(QStringLiteral("background: white;"));
    // The click stores the window id, not the row index, so choice() names the window itself.
    const std::uint32_t id = w.id;
    row->onClick = [this, id] {
        choice_ = id;
        accept();
    };

    auto* icon = new QLabel(row);
    icon->setGeometry(0, (kRowHeight - 32) / 2, 42, 32);
    icon->setAlignment(Qt::AlignCenter);
    // The window's own icon, scaled to fit 32 by 32 with its proportions kept, comes first.
    // Without one, the theme icon named by the lower-cased window class is used, and failing that
    // the generic executable icon.
    const QIcon fallback = QIcon::fromTheme(w.wmClass.toLower(), QIcon::fromTheme(QStringLiteral("application-x-executable")));
    const QPixmap pm = !w.icon.isNull() ? QPixmap::fromImage(w.icon.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation))
                                        : fallback.pixmap(32, 32);
    icon->setPixmap(pm);
    icon->setToolTip(w.title);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Upper-cased in a 480-pixel label where a long title may be cut off; the tooltip holds it in
    // full.
    QLabel* title = label(row, w.title.toUpper(), QRect(60, 13, 600 - 60 - 60, 13), 0, true);
    title->setToolTip(w.title);
    title->setObjectName(QStringLiteral("title"));
    QLabel* path = label(row, w.program, QRect(60, 30, 645 - 60 - 80, 18), 7891045);
    path->setObjectName(QStringLiteral("path"));
    // A program path wider than its 565-pixel label is left-aligned so its beginning shows; a
    // shorter one is centred.
    path->setAlignment(path->fontMetrics().horizontalAdvance(w.program) > path->width() ? Qt::AlignLeft | Qt::AlignVCenter
                                                                                          : Qt::AlignCenter);
    // The listed frame is in root-window coordinates; stateText is given it in the desktop frame's
    // coordinates.
    const QRect inFrame = platform::desktopFrame().fromRoot(w.frame);
    QLabel* state = label(row, picker::stateText(w, inFrame), QRect(60, 48, 645 - 60 - 80, 14), 11691842);
    state->setObjectName(QStringLiteral("state"));
    state->setAlignment(picker::stateLeftAligned(w.title) ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);

    auto* find = new QPushButton(row);
    find->setObjectName(QStringLiteral("find"));
    find->setToolTip(QStringLiteral("Find"));
    find->setIcon(findGlyph());
    find->setIconSize(QSize(28, 20));
    find->setGeometry(645 - 20 - 55, 12, 30, 24);
    find->setCursor(Qt::ArrowCursor);
    find->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #c0c0c0; background: white; }"
                                       "QPushButton:hover { background: #eef3f8; }"));
    // Where the window is when Find is clicked, not where it was listed; a
    // window closed since shows nothing.
    connect(find, &QPushButton::clicked, this, [this, id = w.id] {
        if (const std::optional<QRect> frame = platform::visibleFrameBounds(id))
            flash_.flash(*frame);
    });

    auto* separator = new QWidget(row);
    separator->setGeometry(0, kRowHeight - 1, 645, 1);
    separator->setStyleSheet(QStringLiteral("background: %1;").arg(colourFromValue(12632256).name()));
    separator->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

// Gives row i's rectangle in picker coordinates, so the scroll position counts. An index outside
// the list gives an empty QRect, because value() returns null there.
QRect TFselectWindow::rowGeometry(int i) const
{
    QWidget* row = rowWidgets_.value(i);
    return row ? QRect(row->mapTo(this, QPoint(0, 0)), row->size()) : QRect();
}

QRect TFselectWindow::findButtonGeometry(int i) const
{
    QWidget* row = rowWidgets_.value(i);
    // Finds the button by the object name makeRow gave it; a missing row or button gives an empty
    // QRect.
    auto* find = row ? row->findChild<QPushButton*>(QStringLiteral("find")) : nullptr;
    return find ? QRect(find->mapTo(this, QPoint(0, 0)), find->size()) : QRect();
}

void TFselectWindow::keyPressEvent(QKeyEvent* e)
{
    // Escape clears any choice before rejecting, so choice() is empty afterwards; every other key
    // gets QDialog's own handling.
    if (e->key() == Qt::Key_Escape) {
        choice_.reset();
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace mirovex
