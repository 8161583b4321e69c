/*
 * Draws the arrow tool's sample and head icons and runs the Arrows dialog. Slider moves write
 * straight into the board's tool settings and redraw the sample. The two head panels, watched
 * through an event filter, set one or two heads in the board's arrow style. showEvent loads the
 * stored values under syncing_ so those loads write nothing back, and closeEvent calls the save
 * callback.
 */
#include "display/editor/arrowsettings.h"

#include "common/paint/rastercanvas.h"
#include "display/editor/board.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace mirovex::editor {

namespace {

constexpr QRgb kChosen = 0xffff0000;  // colour value 255
constexpr QRgb kOther = 0xff525252;   // colour value 5395026

void drawHead(paint::RasterCanvas& c, QPoint from, QPoint tip, int size, const paint::ArrowHeadStyle& style)
{
    // When arrowHead gives no head, nothing is drawn; otherwise its three points are filled black,
    // outlined with a pen of `size`.
    if (const auto h = paint::arrowHead(from, tip, style))
        c.polygon(QPolygon({(*h)[0], (*h)[1], (*h)[2]}), paint::Pen{0xff000000, size, paint::PenMode::Copy},
                  paint::Brush{0xff000000, paint::BrushStyle::Solid});
}

// A small picture of one or two heads for the head choice.
QPixmap headsIcon(bool two)
{
    QImage img(64, 24, QImage::Format_RGB32);
    img.fill(Qt::white);
    paint::RasterCanvas c(&img);
    const paint::ArrowHeadStyle style{1, 3, two};
    c.line({8, 12}, {56, 12}, paint::Pen{0xff000000, 2, paint::PenMode::Copy});
    // As in arrowSample, the head sits at the second point: at (4, 12) pointing left, and with two
    // heads also at (60, 12) pointing right.
    drawHead(c, {56, 12}, {4, 12}, 1, style);
    if (two)
        drawHead(c, {8, 12}, {60, 12}, 1, style);
    return QPixmap::fromImage(img);
}

} // namespace

QImage arrowSample(int size, const paint::ArrowHeadStyle& style)
{
    QImage img(465, 165, QImage::Format_RGB32);
    img.fill(Qt::white);
    paint::RasterCanvas c(&img);
    c.rectangle({0, 0}, {270, 150}, paint::Pen{0xffffffff, 1, paint::PenMode::Copy},
                paint::Brush{0xffffffff, paint::BrushStyle::Solid});
    c.line({25, 75}, {245, 75}, paint::Pen{0xff000000, size, paint::PenMode::Copy});
    drawHead(c, {260, 75}, {10, 75}, size, style);
    if (style.twoHeads)
        drawHead(c, {25, 75}, {245, 75}, size, style);
    return img;
}

Tfarrow::Tfarrow(Board& board, std::function<void()> saveSettings, QWidget* parent)
    : ui::FixedDialog(parent, false, 20), board_(board), save_(std::move(saveSettings))
{
    setObjectName(QStringLiteral("farrow"));
    setWindowTitle(QStringLiteral("Mirovex - Arrows"));
    // Replaces the flags set so far, making it a tool window that stays on top with a title and a
    // close button.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    auto* root = new QVBoxLayout(this);
    imageArrow_ = new QLabel(this);
    imageArrow_->setObjectName(QStringLiteral("imageArrow"));
    imageArrow_->setFixedSize(465, 165);
    root->addWidget(imageArrow_);

    auto* sliders = new QGridLayout;
    // Each slider's number label follows every value change, including the loads in showEvent,
    // since this connection does not check syncing_.
    const auto slider = [this, sliders](const char* name, const QString& caption, int from, int to, int value, int row) {
        auto* s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QLatin1String(name));
        s->setRange(from, to);
        s->setValue(value);
        auto* shown = new QLabel(QString::number(value), this);
        shown->setFixedWidth(28);
        connect(s, &QSlider::valueChanged, shown, [shown](int v) { shown->setText(QString::number(v)); });
        sliders->addWidget(new QLabel(caption, this), row, 0);
        sliders->addWidget(s, row, 1);
        sliders->addWidget(shown, row, 2);
        return s;
    };
    // Size runs 1 to 30, head length 1 to 7 and head width 1 to 30; these starting values are
    // replaced when the dialog shows.
    tbr102_ = slider("tbr102", QStringLiteral("Size"), 1, 30, 4, 0);
    xhl_ = slider("xhl", QStringLiteral("Head Length"), 1, 7, 2, 1);
    xhw_ = slider("xhw", QStringLiteral("Head Width"), 1, 30, 4, 2);
    root->addLayout(sliders);

    auto* heads = new QHBoxLayout;
    // `image` is taken by reference so that the member pointer is set for eventFilter to compare
    // against.
    const auto choice = [this](const char* panelName, const char* imageName, bool two, QLabel*& image) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QLatin1String(panelName));
        frame->setAutoFillBackground(true);
        auto* l = new QVBoxLayout(frame);
        l->setContentsMargins(3, 3, 3, 3);
        image = new QLabel(frame);
        image->setObjectName(QLatin1String(imageName));
        image->setPixmap(headsIcon(two));
        image->setCursor(Qt::PointingHandCursor);
        image->installEventFilter(this);
        l->addWidget(image);
        return frame;
    };
    panel3_ = choice("Panel3", "Image1", false, image1_);
    panel4_ = choice("Panel4", "Image2", true, image2_);
    heads->addWidget(panel3_);
    heads->addWidget(panel4_);
    heads->addStretch();
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("bbClose"));
    heads->addWidget(close);
    root->addLayout(heads);

    connect(tbr102_, &QSlider::valueChanged, this, [this](int v) {
        // While showEvent loads stored values, the board is not written, onSizeChanged is not
        // called and no redraw happens.
        if (syncing_)
            return;
        board_.setSize(v); // the editor's slider stops at 20
        if (onSizeChanged)
            onSizeChanged();
        redraw();
    });
    connect(xhl_, &QSlider::valueChanged, this, [this](int v) {
        if (syncing_)
            return;
        board_.toolSettings().setArrowLength(v);
        redraw();
    });
    connect(xhw_, &QSlider::valueChanged, this, [this](int v) {
        if (syncing_)
            return;
        board_.toolSettings().setArrowWidth(v);
        redraw();
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Applies the board's current head choice, writing the style back unchanged; this also paints
    // both panels and draws the first sample.
    chooseHeads(board_.arrowStyle().twoHeads);
    fixSize();
}

void Tfarrow::chooseHeads(bool two)
{
    paint::ArrowHeadStyle style = board_.arrowStyle();
    style.twoHeads = two;
    board_.setArrowStyle(style);
    // The chosen panel gets kChosen and the other kOther.
    ui::paintPanel(panel3_, two ? kOther : kChosen);
    ui::paintPanel(panel4_, two ? kChosen : kOther);
    redraw();
}

bool Tfarrow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && (watched == image1_ || watched == image2_)) {
        // A press on image2 picks two heads and a press on image1 picks one; the press is
        // consumed.
        chooseHeads(watched == image2_);
        return true;
    }
    return ui::FixedDialog::eventFilter(watched, event);
}

void Tfarrow::showEvent(QShowEvent* event)
{
    {
        // The sliders take the stored values; nothing is stored back.
        syncing_ = true;
        const ToolSettings& s = board_.toolSettings();
        xhl_->setValue(s.arrowLength());
        xhw_->setValue(s.arrowWidth());
        tbr102_->setValue(s.size(ToolId::Arrow));
        syncing_ = false;
    }
    // Needed because the guarded slots skipped their redraw during the loads.
    redraw();
    ui::FixedDialog::showEvent(event);
}

void Tfarrow::redraw()
{
    // The sample uses the slider's size, not the board's; after showEvent the two match.
    sample_ = arrowSample(tbr102_->value(), board_.arrowStyle());
    imageArrow_->setPixmap(QPixmap::fromImage(sample_));
}

void Tfarrow::closeEvent(QCloseEvent* event)
{
    // The save runs on every close, the "Close" button's included.
    if (save_)
        save_();
    ui::FixedDialog::closeEvent(event);
}

} // namespace mirovex::editor
