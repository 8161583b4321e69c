/*
 * Turns the text dialog's choices into a label picture and shows it as a draggable child of the
 * board, with an OK/cancel bar that follows it. textLook gathers the text, font, colours and
 * alignment, and renderTextLabel measures and paints an image without antialiasing.
 * TextLabelWidget paints that image, follows a left-button drag from the grab point, moves the bar
 * after every move, and emits moved, confirmed or cancelled for the board to act on.
 */
#include "annotate/board/textlabel.h"

#include "annotate/board/strokes.h"
#include "common/ui/textdialog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace mirovex::annotate {

namespace {
constexpr int kMargin = 4;
}

TextLook textLook(const ui::TextDialogState& s)
{
    TextLook l;
    l.text = ui::textOf(s).trimmed();
    l.font = ui::textFont(s);
    // Both colours go through toolPixel, so neither can be the key colour.
    l.colour = toolPixel(s.fontColour);
    l.background = toolPixel(s.colour);
    l.alignment = ui::textAlignment(s);
    l.wordWrap = s.wordWrap;
    return l;
}

QImage renderTextLabel(const TextLook& look, int maxWidth)
{
    QFont font = look.font;
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics fm(font);
    int widest = 0;
    for (const QString& line : look.text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    // Widest line + 8 + 1, at least 9 and at most maxWidth, or 9 when that is smaller: a 120-pixel
    // line with maxWidth 100 gives 100.
    const int width = std::clamp(widest + 2 * kMargin + 1, 2 * kMargin + 1, std::max(2 * kMargin + 1, maxWidth));
    const int flags = int(look.alignment) | Qt::AlignTop | (look.wordWrap ? Qt::TextWordWrap : 0);
    // A very tall box lets boundingRect report the full wrapped height.
    const QRect text = fm.boundingRect(QRect(0, 0, width - 2 * kMargin, 1 << 20), flags, look.text);
    // The wrapped text's height plus top and bottom margins.
    QImage img(width, text.height() + 2 * kMargin, QImage::Format_RGB32);
    img.fill(look.background);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(font);
    p.setPen(QColor::fromRgb(look.colour));
    p.drawText(QRect(kMargin, kMargin, width - 2 * kMargin, text.height()), flags, look.text);
    return img;
}

TextLabelWidget::TextLabelWidget(QWidget* board) : QWidget(board)
{
    setCursor(Qt::SizeAllCursor);
    hide();
    // The bar is a child of the board, not of the label, so it sits outside the label's own
    // rectangle.
    bar_ = new QWidget(board);
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    auto* ok = new QToolButton(bar_);
    ok->setText(QStringLiteral("\u2714"));
    ok->setToolTip(QStringLiteral("OK"));
    auto* cancel = new QToolButton(bar_);
    cancel->setText(QStringLiteral("\u2716"));
    cancel->setToolTip(QStringLiteral("Cancel"));
    row->addWidget(ok);
    row->addWidget(cancel);
    bar_->setAutoFillBackground(true);
    bar_->adjustSize();
    bar_->hide();
    connect(ok, &QToolButton::clicked, this, &TextLabelWidget::confirmed);
    connect(cancel, &QToolButton::clicked, this, &TextLabelWidget::cancelled);
}

void TextLabelWidget::showStamp(const TextStamp& stamp, QPoint at)
{
    stamp_ = stamp;
    resize(stamp.label.size());
    move(at);
    show();
    bar_->show();
    // Its size is known once its layout has run.
    bar_->adjustSize();
    placeBar();
    raise();
    bar_->raise();
}

QRegion TextLabelWidget::area() const
{
    if (!isVisible())
        return {};
    // Hidden gives an empty region; otherwise the label and the bar together.
    return QRegion(geometry()) + QRegion(bar_->geometry());
}

void TextLabelWidget::dismiss()
{
    hide();
    bar_->hide();
}

// Right edges aligned, two pixels below the label's bottom row.
void TextLabelWidget::placeBar() { bar_->move(geometry().right() - bar_->width() + 1, geometry().bottom() + 2); }

void TextLabelWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, stamp_.label);
}

void TextLabelWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    grab_ = event->position().toPoint();
}

void TextLabelWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    // Moves the label so the grabbed pixel stays under the pointer, in the board's coordinates.
    move(mapToParent(event->position().toPoint()) - grab_);
    placeBar();
    emit moved();
}

void TextLabelWidget::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

} // namespace mirovex::annotate
