/*
 * Implements the floating colour, width and fill panel for the board's current tool, plus helpers
 * that decide what it shows. Each show path first calls showTool, which loads the current tool's
 * holder from the board model into the controls. Choosing a colour, width or fill writes straight
 * into that holder, so the board draws with it at once. saveHolders writes all holders on a
 * one-thread pool, and hideEvent saves again and, in stored-place mode, records the position. The
 * recent colours and the Curved setting live in the shared settings model and are kept in step
 * through its changed signal.
 */
#include "annotate/panel/tfall.h"

#include "annotate/panel/tfpicker.h"

#include "annotate/board/board.h"
#include "annotate/board/boardmodel.h"
#include "annotate/board/cursors.h"
#include "annotate/board/strokes.h"
#include "annotate/settings/notelsettings.h"
#include "annotate/settings/settingsmodel.h"
#include "annotate/settings/toolholders.h"
#include "annotate/toolbar/tfloat.h"
#include "annotate/toolbar/toolbarlogic.h"
#include "common/settings/settingsfile.h"
#include "common/settings/settingsfolder.h"
#include "common/ui/colourwheel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>

namespace mirovex::annotate {

namespace panel {

// One entry per palette swatch, in swatch order. The constructor passes each entry through rgbOf
// before painting it.
const std::array<quint32, 38>& paletteColours()
{
    // as1, as3 ... as24, as30 ... as37, as51, as52, as132 ... as172.
    static const std::array<quint32, 38> colours = {
        7828595,  11315623, 1974507,  2534399,  5868543,  3335680,  5603328,  16372480, 8192100,  9306535,
        3292260,  15724527, 3532543,  11796540, 13162490, 0,        1202175,  11185668, 3298705,  13947857,
        3133439,  14764800, 6918590,  8571135,  8532735,  8912895,  10878840, 14090152, 16766840, 16430270,
        6494390,  3991199,  13107300, 16777215, 8253439,  16727676, 2041151,  16570589,
    };
    return colours;
}

std::optional<int> widthHolderOf(int tool)
{
    // The eraser sets its own width at each press: committing it would
    // overwrite the marker's.
    if (tool == EraserTool)
        return std::nullopt;
    return holderOf(tool);
}

// Tools not listed get a default-constructed Contents. Flood fill is the one case that turns
// clearFill off, which showTool uses to disable the Clear style button.
Contents contentsFor(int tool)
{
    Contents c;
    switch (tool) {
    case PenTool:
    case FreehandArrowTool:
        c.width = true;
        c.curved = true;
        break;
    case MarkerTool:
    case ArrowTool:
    case SprayTool:
    case LineTool:
        c.width = true;
        break;
    case RectangleTool:
    case EllipseTool:
        c.width = true;
        c.fill = true;
        break;
    case FloodFillTool:
        c.fill = true;
        c.clearFill = false;
        break;
    default:
        break;
    }
    return c;
}

} // namespace panel

namespace {

// A swatch: a square of one colour; white until a recent colour is used.
class Swatch : public QAbstractButton {
public:
    explicit Swatch(QWidget* parent, int side) : QAbstractButton(parent) { setFixedSize(side, side); }
    void setColour(QRgb rgb)
    {
        colour = rgb;
        update();
    }
    // Held as 0xRRGGBB; paintEvent uses QColor::fromRgb, which ignores the top byte.
    QRgb colour = 0xFFFFFF;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgb(colour));
        // The border darkens under the pointer as a hover cue.
        p.setPen(underMouse() ? Qt::black : QColor(0x90, 0x90, 0x90));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// A fill-style button: the style's pattern in a small square.
class FillButton : public QAbstractButton {
public:
    FillButton(QWidget* parent, int style) : QAbstractButton(parent), style_(style)
    {
        setCheckable(true);
        setFixedSize(26, 26);
        // style indexes this list directly, so it must be 0 to 7; the constructor makes the eight
        // buttons with exactly those numbers.
        setToolTip(QStringList{QStringLiteral("Solid"), QStringLiteral("Clear"), QStringLiteral("Horizontal"),
                               QStringLiteral("Vertical"), QStringLiteral("Forward Diagonal"),
                               QStringLiteral("Backward Diagonal"), QStringLiteral("Cross"),
                               QStringLiteral("Diagonal Cross")}[style]);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The order must match the tooltip list; index 1 is NoBrush, the Clear style.
        static const Qt::BrushStyle styles[] = {Qt::SolidPattern,   Qt::NoBrush,       Qt::HorPattern,
                                                Qt::VerPattern,     Qt::BDiagPattern,  Qt::FDiagPattern,
                                                Qt::CrossPattern,   Qt::DiagCrossPattern};
        QPainter p(this);
        p.fillRect(rect(), isChecked() ? QColor(0xC8, 0xD8, 0xF0) : QColor(0xF4, 0xF4, 0xF4));
        p.setPen(isEnabled() ? Qt::black : Qt::gray);
        p.setBrush(QBrush(isEnabled() ? Qt::black : Qt::gray, styles[style_]));
        p.drawRect(rect().adjusted(5, 5, -6, -6));
        p.setBrush(Qt::NoBrush);
        p.setPen(isChecked() ? QColor(0x30, 0x60, 0xC0) : QColor(0xB0, 0xB0, 0xB0));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    int style_;
};

// Converts a stored colour through toolPixel and drops the top byte, giving the 0xRRGGBB form the
// swatches and previews use.
QRgb rgbOf(quint32 bgr) { return toolPixel(bgr) & 0xFFFFFF; }

} // namespace

// A frameless, always-on-top tool window that bypasses the window manager, so it places itself
// with move and handles its own dragging.
TfAll::TfAll(TfBoard& board, TFloat& toolbar, notel::Model& settings)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint),
      board_(board), toolbar_(toolbar), model_(settings), settings_(settings.get())
{
    setObjectName(QStringLiteral("TfAll"));
    saver_.setMaxThreadCount(1); // one writer: the files land in the order of the changes
    setWindowTitle(QStringLiteral("Mirovex Vidizizu"));
    // A tip value of 2 means expanded; setExpanded writes 2 or 1.
    expanded_ = SettingsFile(notel::pathD()).read(notel::d::tip) == 2;

    wheel_ = new ui::ColourWheelPicker(this);
    wheel_->setObjectName(QStringLiteral("ImagePAL"));
    wheel_->setInsideCursor(boardCursor(2));
    wheel_->setBrightness(255);
    // Only a left press chooses a colour; other buttons only sample.
    connect(wheel_, &ui::ColourWheelPicker::pressed, this, [this](QRgb c, Qt::MouseButton b) {
        if (b == Qt::LeftButton)
            chooseColour(c);
    });
    connect(wheel_, &ui::ColourWheelPicker::sampled, this, [this](QRgb c) { readOut(c); });
    connect(wheel_, &ui::ColourWheelPicker::sampleLost, this, [this] { readOut(std::nullopt); });
    red_ = new QLabel(this);
    green_ = new QLabel(this);
    blue_ = new QLabel(this);
    sample_ = new QLabel(this);
    sample_->setFixedSize(30, 30);
    sample_->setFrameShape(QFrame::Box);
    readOut(std::nullopt);
    // A pointer that left the wheel quickly may leave no event behind: once
    // a second the read-out is reset when the pointer is off the wheel.
    auto* readOutCheck = new QTimer(this);
    readOutCheck->setInterval(1000);
    connect(readOutCheck, &QTimer::timeout, this, [this] {
        if (isVisible() && !wheel_->wheel()->rect().contains(wheel_->wheel()->mapFromGlobal(QCursor::pos())))
            readOut(std::nullopt);
    });
    readOutCheck->start();

    // Palette swatches are coloured once, here. The recent swatches start white and take their
    // colours from updateRecent.
    for (std::size_t i = 0; i < swatches_.size(); ++i) {
        auto* s = new Swatch(this, 18);
        s->setColour(rgbOf(panel::paletteColours()[i]));
        connect(s, &QAbstractButton::clicked, this, [this, s] { chooseColour(s->colour); });
        swatches_[i] = s;
    }
    for (std::size_t i = 0; i < recent_.size(); ++i) {
        auto* s = new Swatch(this, 18);
        // The first seven are named V1 to V7 and the rest v8 onward.
        s->setObjectName(i < 7 ? QStringLiteral("V%1").arg(i + 1) : QStringLiteral("v%1").arg(i + 1));
        connect(s, &QAbstractButton::clicked, this, [this, s] { chooseColour(s->colour); });
        recent_[i] = s;
    }
    dialog_ = new QPushButton(QStringLiteral("..."), this);
    dialog_->setObjectName(QStringLiteral("as50"));
    dialog_->setToolTip(QStringLiteral("More Colors"));
    // The panel hides while the colour dialog runs. On accept, chooseColour takes over and the
    // panel stays hidden; on cancel, it reappears at the same spot. Without a colourDialog hook,
    // the button does nothing.
    connect(dialog_, &QPushButton::clicked, this, [this] {
        if (!colourDialog)
            return;
        const QPoint place = pos();
        hidePanel();
        if (const auto c = colourDialog(QColor::fromRgb(current_))) {
            // Alpha is dropped before choosing.
            chooseColour(c->rgb() & 0xFFFFFF);
        } else {
            // Cancel: the panel comes back as it was.
            showAt(place);
        }
    });
    picker_ = new QPushButton(this);
    picker_->setObjectName(QStringLiteral("asPicker"));
    picker_->setToolTip(QStringLiteral("Color Picker"));
    const QPixmap dropper = boardCursor(2).pixmap();
    if (dropper.isNull())
        picker_->setText(QStringLiteral("Pick"));
    else
        picker_->setIcon(QIcon(dropper));
    connect(picker_, &QPushButton::clicked, this, &TfAll::openPicker);
    // Owned through unique_ptr rather than Qt's parent tree, because it has no parent.
    pickerWindow_ = std::make_unique<TfPicker>();
    // A cancelled pick changes nothing: the tool keeps its colour.
    connect(pickerWindow_.get(), &TfPicker::picked, this, [this](QRgb c) { chooseColour(c); });
    connect(pickerWindow_.get(), &TfPicker::desktopRequested, this, [this] { toolbar_.selectTool(DesktopTool); });

    widthArea_ = new QWidget(this);
    width_ = new QSlider(Qt::Horizontal, widthArea_);
    // Range 1 to 50, the same bounds setWidth and showTool clamp to.
    width_->setRange(1, 50);
    width_->setGeometry(0, 0, 200, 24);
    connect(width_, &QSlider::valueChanged, this, &TfAll::setWidth);
    penPreview_ = new QLabel(widthArea_);
    penPreview_->setGeometry(210, 0, 60, 54);
    toolIcon_ = new QLabel(this);
    toolIcon_->setFixedSize(30, 30);
    toolIcon_->setAlignment(Qt::AlignCenter);

    fillArea_ = new QWidget(this);
    fills_ = new QButtonGroup(this);
    fills_->setExclusive(true);
    // Button ids equal style numbers, so fills_->button(style) and idClicked map straight to the
    // fill code.
    for (int i = 0; i < 8; ++i) {
        auto* b = new FillButton(fillArea_, i);
        b->move(i * 28, 0);
        fills_->addButton(b, i);
    }
    connect(fills_, &QButtonGroup::idClicked, this, &TfAll::setFill);
    curved_ = new QCheckBox(QStringLiteral("Curved"), this);
    connect(curved_, &QCheckBox::toggled, this, [this](bool on) {
        // The board follows the held value.
        model_.set(&notel::MainSettings::curved, on);
        writeSetting(notel::pathB(), notel::b::curved, on);
    });
    // "Curved Lines" and the recent colours change elsewhere too (the
    // settings window): the box and the swatches show the held values.
    connect(&model_, &notel::Model::changed, this, [this](notel::Aspect a) {
        if (a == notel::Aspect::Curved) {
            // Blocked so that updating the box from the model does not write the setting back.
            const QSignalBlocker block(curved_);
            curved_->setChecked(settings_.curved);
        } else if (a == notel::Aspect::Panel) {
            updateRecent();
        }
    });

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    connect(ok_, &QPushButton::clicked, this, &TfAll::hidePanel);
    undo_ = new QPushButton(QStringLiteral("Undo"), this);
    connect(undo_, &QPushButton::clicked, this, [this] { board_.undo(); });
    clear_ = new QPushButton(QStringLiteral("Clear"), this);
    clear_->setEnabled(false); // enabled where Clear All is wired to it
    layout_ = new QPushButton(QStringLiteral("Wheel"), this);
    layout_->setObjectName(QStringLiteral("xTip"));
    layout_->setToolTip(QStringLiteral("Color Wheel"));
    layout_->setCheckable(true);
    connect(layout_, &QPushButton::clicked, this, &TfAll::setExpanded);

    // Needs expanded_, read from the file above, before it places anything.
    layoutControls();
    updateRecent();
    showTool();
}

TfAll::~TfAll() = default;

QAbstractButton* TfAll::pickerButton() const { return picker_; }
QAbstractButton* TfAll::layoutButton() const { return layout_; }

// The file is written even when the state is unchanged, so the stored value follows every press.
void TfAll::setExpanded(bool on)
{
    if (on != expanded_) {
        expanded_ = on;
        layoutControls();
    }
    writeSetting(notel::pathD(), notel::d::tip, on ? 2 : 1);
}

void TfAll::openPicker()
{
    // Takes the panel's place before hiding, so the picker starts where the panel was.
    const QPoint place = pos();
    hidePanel();
    pickerWindow_->start(place);
}

QAbstractButton* TfAll::fillButton(int style) const { return fills_->button(style); }
QAbstractButton* TfAll::swatch(int i) const { return swatches_[std::size_t(i)]; }
QAbstractButton* TfAll::recentSwatch(int i) const { return recent_[std::size_t(i)]; }

// Places every control at fixed coordinates. Expanded mode moves the content from x 8 to x 150 to
// make room for the wheel, and shows the read-out. Example: palette swatch 20 lands in column 4,
// row 1, at (left+80, 28); recent swatch 9 lands at (left+20, 96).
void TfAll::layoutControls()
{
    const int left = expanded_ ? 150 : 8;
    wheel_->setVisible(expanded_);
    wheel_->move(8, 8);
    red_->setGeometry(8, 230, 100, 16);
    green_->setGeometry(8, 248, 100, 16);
    blue_->setGeometry(8, 266, 100, 16);
    sample_->move(100, 236);
    for (QWidget* w : {static_cast<QWidget*>(red_), static_cast<QWidget*>(green_), static_cast<QWidget*>(blue_),
                       static_cast<QWidget*>(sample_)})
        w->setVisible(expanded_);
    for (std::size_t i = 0; i < swatches_.size(); ++i)
        swatches_[i]->move(left + int(i % 16) * 20, 8 + int(i / 16) * 20);
    for (std::size_t i = 0; i < recent_.size(); ++i)
        recent_[i]->move(left + int(i % 8) * 20, 76 + int(i / 8) * 20);
    dialog_->setGeometry(left + 170, 76, 40, 38);
    picker_->setGeometry(left + 214, 76, 40, 38);
    toolIcon_->move(left + 262, 80);
    fillArea_->setGeometry(left, 122, 8 * 28, 26);
    curved_->move(left, 154);
    widthArea_->setGeometry(left, 178, 280, 54);
    // The bottom row of buttons sits 32 pixels above the panel's bottom edge at either height.
    const int bottom = expanded_ ? panel::kExpanded.height() : panel::kCollapsedHeight;
    ok_->setGeometry(left, bottom - 32, 70, 26);
    clear_->setGeometry(left + 78, bottom - 32, 70, 26);
    undo_->setGeometry(left + 156, bottom - 32, 70, 26);
    layout_->setGeometry(left + 234, bottom - 32, 70, 26);
    layout_->setChecked(expanded_);
    setFixedSize(expanded_ ? panel::kExpanded : QSize(panel::kCollapsedWidth, panel::kCollapsedHeight));
}

// nullopt blanks the three figures and the sample.
void TfAll::readOut(std::optional<QRgb> c)
{
    if (c) {
        red_->setText(QStringLiteral("Red: %1").arg(qRed(*c)));
        green_->setText(QStringLiteral("Green: %1").arg(qGreen(*c)));
        blue_->setText(QStringLiteral("Blue: %1").arg(qBlue(*c)));
        QPixmap pm(28, 28);
        pm.fill(QColor::fromRgb(*c));
        sample_->setPixmap(pm);
    } else {
        red_->setText(QStringLiteral("Red: - "));
        green_->setText(QStringLiteral("Green: -  "));
        blue_->setText(QStringLiteral("Blue: -  "));
        sample_->setPixmap(QPixmap());
    }
}

void TfAll::updateRecent()
{
    // Recent swatch i shows entry i of settings_.fall.
    for (std::size_t i = 0; i < recent_.size(); ++i)
        static_cast<Swatch*>(recent_[i])->setColour(rgbOf(settings_.fall[i]));
}

// Draws a centred disc whose diameter is the width, in the current colour. It also shows the
// toolbar's icon for the board's tool, or nothing when that tool has no toolbar button. Example:
// width 10 gives a radius-5 disc in the 60 by 54 label.
void TfAll::updatePreview()
{
    const int w = width_->value();
    QPixmap pm(penPreview_->size());
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(current_));
    p.drawEllipse(QPointF(pm.width() / 2.0, pm.height() / 2.0), w / 2.0, w / 2.0);
    p.end();
    penPreview_->setPixmap(pm);
    const bar::Button b = bar::buttonOfTool(board_.tool());
    toolIcon_->setPixmap(b == bar::ButtonCount ? QPixmap() : QPixmap::fromImage(toolbar_.iconFor(b)));
}

void TfAll::showTool()
{
    const int tool = board_.tool();
    const panel::Contents c = panel::contentsFor(tool);
    const std::optional<int> h = holderOf(tool);
    // A tool without a holder shows colour 0 and leaves the width and fill controls as they were.
    current_ = h ? rgbOf(board_.model().holders()[std::size_t(*h)].colour) : 0;
    widthArea_->setVisible(c.width);
    fillArea_->setVisible(c.fill);
    curved_->setVisible(c.curved);
    {
        // Blocked so that loading the box does not write the setting back.
        const QSignalBlocker block(curved_);
        curved_->setChecked(settings_.curved);
    }
    if (h) {
        const notel::HolderValues& v = board_.model().holders()[std::size_t(*h)];
        // Blocked so that loading the value does not run setWidth and write it back into the
        // holder.
        const QSignalBlocker block(width_);
        width_->setValue(std::clamp(v.width, 1, 50));
        // The Clear style is enabled only when the tool's Contents allows it.
        fills_->button(1)->setEnabled(c.clearFill);
        if (c.fill && v.fill) {
            // fill is held as a digit character, so '3' ticks button 3, Vertical.
            fills_->button(*v.fill - '0')->setChecked(true);
        } else {
            // An exclusive group will not untick its last checked button, so exclusivity is
            // dropped while every tick is cleared, then restored.
            fills_->setExclusive(false);
            for (QAbstractButton* b : fills_->buttons())
                b->setChecked(false);
            fills_->setExclusive(true);
        }
    }
    updatePreview();
}

void TfAll::chooseColour(QRgb rgb)
{
    // Full alpha is added before storedColour converts the colour, then avoidKey adjusts it.
    // Everything after uses this stored value, so the panel shows what the board will draw.
    const std::uint32_t bgr = bar::avoidKey(storedColour(0xFF000000u | rgb));
    current_ = rgbOf(bgr);
    updatePreview();
    writeSetting(notel::pathD(), notel::d::penCl, bgr);
    // A tool without a holder changes only the stored pen colour and the recent list.
    if (const auto h = holderOf(board_.tool()))
        board_.model().holders()[std::size_t(*h)].colour = bgr;
    toolbar_.recolourIcons();
    saveHolders();
    updatePreview();
    // Moves the colour to the front of the recent list, then writes the whole list as V1, V2 and
    // so on under GeneralFall in one commit.
    model_.edit([bgr](notel::MainSettings& s) { bar::toFront(s.fall, bgr); });
    SettingsEdit edit(notel::pathB());
    for (std::size_t i = 0; i < settings_.fall.size(); ++i)
        edit.setInt("GeneralFall", QByteArray("V" + QByteArray::number(int(i) + 1)).constData(), int(settings_.fall[i]));
    edit.commit();
    updateRecent();
    // While the board is drawing, keyboard focus goes back to it after a click on the panel.
    if (board_.isVisible() && !board_.desktopMode()) {
        board_.activateWindow();
        board_.setFocus();
    }
}

void TfAll::setWidth(int width)
{
    // An out-of-range value is clamped and fed back through the slider, whose valueChanged calls
    // this again; only that second call reaches the holder. Example: 60 sets the slider to 50,
    // which re-enters with 50 and writes it, unless the slider already showed 50, in which case
    // the first call writes.
    width = std::clamp(width, 1, 50);
    if (width_->value() != width) {
        width_->setValue(width);
        return;
    }
    // The board draws with it at once; the file follows when the panel
    // hides.
    if (const auto h = panel::widthHolderOf(board_.tool()))
        board_.model().holders()[std::size_t(*h)].width = width;
    updatePreview();
}

void TfAll::setFill(int style)
{
    const int tool = board_.tool();
    // Only the three fill tools take a style, and flood fill refuses Clear (1). A refused style
    // leaves the button ticks unchanged.
    if (tool != FloodFillTool && tool != RectangleTool && tool != EllipseTool)
        return;
    if (tool == FloodFillTool && style == 1)
        return;
    if (const auto h = holderOf(tool)) {
        // Stored as a digit character, the form showTool reads back.
        board_.model().holders()[std::size_t(*h)].fill = char('0' + style);
        saveHolders();
    }
    if (QAbstractButton* b = fills_->button(style))
        b->setChecked(true);
}

void TfAll::saveHolders()
{
    // A failed write leaves the file as it was; the next change writes all
    // nine again.
    saver_.start([folder = settingsFolder(), holders = board_.model().holders()] {
        notel::saveHolders(folder, holders);
    });
}

void TfAll::showAt(QPoint root)
{
    move(root);
    show();
    raise();
}

void TfAll::toggleBeside(int offset)
{
    // A call while the panel is shown hides it instead.
    if (isVisible()) {
        hidePanel();
        return;
    }
    // Loads the tool first, then marks the panel as following the toolbar before placing it.
    showTool();
    offset_ = offset;
    beside_ = true;
    atStoredPlace_ = false;
    follow();
    show();
    raise();
}

void TfAll::follow()
{
    // Does nothing once the panel was dragged or shown another way, since those clear beside_.
    if (!beside_)
        return;
    const QRect bar(toolbar_.pos(), toolbar_.size());
    const QScreen* s = toolbar_.screen();
    // Without a screen, a 1920 by 1080 monitor at the origin is assumed.
    const QRect monitor = s ? s->geometry() : QRect(0, 0, 1920, 1080);
    move(bar::besideToolbar(bar, monitor, size(), offset_));
}

void TfAll::showAtPointer(QPoint global)
{
    showTool();
    // A pointer-placed panel neither follows the toolbar nor records its position.
    beside_ = false;
    atStoredPlace_ = false;
    const QScreen* s = QGuiApplication::screenAt(global);
    showAt(bar::atPointer(global, s ? s->geometry() : QRect(0, 0, 1920, 1080), size()));
}

void TfAll::showAtStoredPlace()
{
    if (isVisible()) {
        hidePanel();
        return;
    }
    showTool();
    beside_ = false;
    atStoredPlace_ = true;
    // The check below tests a point 20 pixels inside the stored corner.
    QPoint place(settings_.fallLeft, settings_.fallTop);
    // A place off every screen is the default one.
    if (!QGuiApplication::screenAt(place + QPoint(20, 20)))
        place = QPoint(notel::b::fallLeft.def, notel::b::fallTop.def);
    // Each coordinate is kept at 5 or more.
    showAt(QPoint(std::max(place.x(), 5), std::max(place.y(), 5)));
}

void TfAll::hidePanel()
{
    if (!isVisible())
        return;
    hide();
}

void TfAll::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // hiding_ stops re-entry while the work below runs.
    if (hiding_)
        return;
    hiding_ = true;
    // Only the stored-place mode records the position, in both the model and the file.
    if (atStoredPlace_) {
        const QPoint at = pos();
        model_.edit([at](notel::MainSettings& s) {
            s.fallLeft = at.x();
            s.fallTop = at.y();
        });
        SettingsEdit(notel::pathB()).set(notel::b::fallLeft, x()).set(notel::b::fallTop, y()).commit();
    }
    // Writes the holders on every hide, covering width changes, which are not written when made.
    saveHolders();
    hiding_ = false;
}

void TfAll::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfAll::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    // dragFrom_ is the grab offset inside the window, so a move keeps the same point under the
    // pointer.
    dragFrom_ = event->globalPosition().toPoint() - pos();
}

void TfAll::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_) {
        move(event->globalPosition().toPoint() - dragFrom_);
        // A drag detaches the panel from the toolbar, so follow no longer moves it.
        beside_ = false;
    }
}

void TfAll::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void TfAll::closeEvent(QCloseEvent* event)
{
    // Closing only hides the panel, so it keeps its state for the next show.
    event->ignore();
    hidePanel();
}

} // namespace mirovex::annotate
