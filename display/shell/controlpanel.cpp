/*
 * Builds and runs the control panel, a fixed-size window in which a column of exclusive navigation
 * buttons switches a stack of seven pages, with a bottom bar that shows only on the home page.
 * Most controls act through the shell's objects (mirror controller, toolbar, tray, area selection,
 * slideshow) or through settings::model(). The panel follows those objects back through their
 * signals and the model's changed(), and it sets its widgets while updating_ is on so that its own
 * switch handlers do not fire again. Later code finds widgets by caption, tooltip or object name,
 * so those strings tie the build code to the refresh code. Each activation rereads the settings
 * file and the monitor list. Closing writes pending values and the panel's place, and the capture
 * window's Show and Hide events put the panel away and bring it back.
 */
#include "display/shell/controlpanel.h"

#include "display/capture/capturewindow.h"
#include "display/content/imagewindow.h"
#include "display/engine/focus.h"
#include "display/engine/mirrorcontroller.h"
#include "display/engine/targetwindow.h"
#include "display/scrolltext/scrollset.h"
#include "display/selection/areaselection.h"
#include "display/selection/windowpicker.h"
#include "display/settings/mirovexsettings.h"
#include "display/settings/settingsmodel.h"
#include "display/shell/hotkeyeditor.h"
#include "display/shell/mainform.h"
#include "display/shell/startcontroller.h"
#include "display/shell/toolbarstyle.h"
#include "display/shell/traymenu.h"
#include "display/slideshow/slideshow.h"
#include "common/geometry/displays.h"
#include "common/objstream/objstream.h"
#include "common/picture/picturefile.h"
#include "common/settings/objectfile.h"
#include "common/settings/settingsfolder.h"
#include "common/ui/colordialog.h"
#include "common/ui/dialogs.h"
#include "platform/desktopstate.h"
#include "platform/displayoutputs.h"
#include "platform/monitors.h"
#include "platform/windowshape.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

namespace mirovex {

namespace {
// The fixed window size; every page, the bottom bar and the exit button are placed from its width
// and height.
constexpr QSize kClient(858, 607);
constexpr quint32 kPanelColour = 4473924;
constexpr int kNavWidth = 190;
// Pages take the area to the right of the navigation column and above the 56-pixel bottom bar:
// origin 190,0 and size 668 x 551.
const QRect kPageRect(kNavWidth, 0, kClient.width() - kNavWidth, kClient.height() - 56);
// How long, in milliseconds, the display numbers stay up after Detect Displays before the panel
// returns.
constexpr int kDetectMs = 3000;

// Indexed by Page value, in the order the constructor adds the pages to the stack, so navigation
// button id i and stack index i are the same page.
const char* const kNavCaptions[] = {"  Home", "  On Start", "  View", "  Hotkeys ", "  Display", "  General", "  Toolbar"};
// Object names of the page widgets, also indexed by Page value.
const char* const kPageNames[] = {"home", "start", "view", "hotkeys", "display", "general", "toolbar"};

// The home page's picture control as "ozad.obj" holds it: the picture's data
// is a PNG.
struct HomePicture {
    // The PNG bytes, as read from the object file or as written to it.
    std::string png;
};
// Built once on first use; it maps the "TImage" object's binary "Picture.Data" property to
// HomePicture::png, both for reading and for writing the home picture file.
const objstream::Schema<HomePicture>& homeSchema()
{
    static const auto schema = objstream::Schema<HomePicture>("TImage").binary("Picture.Data", &HomePicture::png);
    return schema;
}

// Turns a stored colour value into a QColor through the toolbar style's conversion.
QColor bgr(quint32 value) { return style::colour(value); }
// Packs red into the low byte, green into the next byte and blue into the third: pure blue
// (0,0,255) gives 0xFF0000 and pure red gives 0xFF.
quint32 valueOf(const QColor& c) { return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16; }

// A switch shows its own state as its text, so this runs on every toggle and again whenever a page
// is shown.
void setSwitchCaption(QCheckBox* box) { box->setText(box->isChecked() ? QStringLiteral("On") : QStringLiteral("Off")); }

// The red panel over the active source's button: a lamp, the source's own
// small picture and a check mark, then the caption.
class Marker : public QWidget {
public:
    // The marker lets mouse events through, so clicks still reach the source button underneath it.
    explicit Marker(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("activeSource"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Repaints with the new caption; the caption's first letter is also drawn inside the small
    // white box.
    void setCaption(const QString& caption)
    {
        caption_ = caption;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(200, 30, 30));
        // The left edge of the 70 x 20 picture, centred vertically in the marker's height.
        const QPoint o(6, (height() - 20) / 2);
        // The composite picture, 70 x 20.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 220, 60));
        p.drawEllipse(QRect(o + QPoint(3, 3), QSize(14, 14)));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRect(o + QPoint(27, 3), QSize(16, 14)), 2, 2);
        p.setPen(QPen(QColor(200, 30, 30), 2));
        // The caption's first letter, in red over the white box.
        p.drawText(QRect(o + QPoint(25, 0), QSize(20, 20)), Qt::AlignCenter, caption_.left(1));
        p.setPen(QPen(Qt::white, 3));
        QPainterPath tick;
        tick.moveTo(o + QPoint(48, 10));
        tick.lineTo(o + QPoint(54, 16));
        tick.lineTo(o + QPoint(66, 4));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
        p.setPen(Qt::white);
        // The full caption, to the right of the picture from x 80, centred vertically.
        p.drawText(rect().adjusted(80, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, caption_);
    }

private:
    QString caption_;
};

// A display's number over the whole display, nothing else of the window to
// be seen: through the compositor, or cut to the letters without one.
class DisplayLabel : public QWidget {
public:
    // Covers the whole display, given in root coordinates. The font is a sixth of the display's
    // height but never below 8 pixels, so a 1080-pixel display gets 180-pixel digits.
    DisplayLabel(const QRect& display, const QString& text)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                               Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint),
          text_(text)
    {
        setObjectName(QStringLiteral("DetectDisplay"));
        setWindowTitle(text);
        setAttribute(Qt::WA_ShowWithoutActivating);
        // Checked once, when the label is built. With a compositor the background is see-through;
        // without one, showOutlined() cuts the window down to the letters.
        byAlpha_ = platform::compositorRunning();
        if (byAlpha_)
            setAttribute(Qt::WA_TranslucentBackground);
        font_ = QFont(QStringLiteral("Arial"));
        font_.setPixelSize(std::max(8, display.height() / 6));
        setGeometry(display);
    }
    QString text() const { return text_; }
    // Without a compositor, this turns the text into a path, centres it on the window and sets the
    // window's outline to the union of the letters' fill polygons, so only the letters show.
    void showOutlined()
    {
        show();
        if (!byAlpha_) {
            QPainterPath path;
            // The text is laid out at the origin first, then moved by the difference between the
            // window's centre and the centre of the text's box.
            path.addText(0, 0, font_, text_);
            const QRectF box = path.boundingRect();
            path.translate(QPointF(width() / 2.0, height() / 2.0) - box.center());
            QRegion letters;
            for (const QPolygonF& part : path.toFillPolygons())
                letters += QRegion(part.toPolygon(), Qt::WindingFill);
            platform::setWindowOutline(std::uint32_t(winId()), letters);
        }
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Without transparency the whole window is filled red, but only the letter-shaped region
        // set in showOutlined() can be seen.
        if (!byAlpha_)
            p.fillRect(rect(), Qt::red);
        p.setFont(font_);
        p.setPen(Qt::red);
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
    QFont font_;
    bool byAlpha_ = false;
};

// Makes a word-wrapped, top-left aligned label at a fixed place, with 13-pixel regular text unless
// asked otherwise; the label is returned so callers can name or style it.
QLabel* addText(QWidget* parent, const QString& text, const QRect& at, int pixelSize = 13, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setGeometry(at);
    return l;
}
} // namespace

// Full path of the stored home picture inside the settings folder.
QString TFoptions::homePictureFile() { return settingsPath(QStringLiteral("ozad.obj")); }

TFoptions::TFoptions(StartController& shell)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint), shell_(shell)
{
    setObjectName(QStringLiteral("Foptions"));
    setWindowTitle(QStringLiteral("Mirovex - Control Panel"));
    setFixedSize(kClient);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, bgr(kPanelColour));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    // An exclusive group: checking one navigation button unchecks the others, and each button's id
    // is its page number.
    navGroup_ = new QButtonGroup(this);
    navGroup_->setExclusive(true);
    for (int i = 0; i < kPages; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(kNavCaptions[i]), this);
        b->setCheckable(true);
        // The buttons stack 52 pixels apart from y 20, so the seventh (i = 6) sits at y 332.
        b->setGeometry(10, 20 + i * 52, kNavWidth - 20, 44);
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; color: white; background: #555; border: none; }"
                                        "QPushButton:checked { background: #1e78c8; font-weight: bold; }"));
        navGroup_->addButton(b, i);
        nav_[std::size_t(i)] = b;
        connect(b, &QPushButton::clicked, this, [this, i] { showPage(Page(i)); });
    }
    exitNav_ = new QPushButton(QStringLiteral("  Exit Application"), this);
    exitNav_->setGeometry(10, kClient.height() - 64, kNavWidth - 20, 44);
    // Takes the first navigation button's style sheet so that the exit button looks the same.
    exitNav_->setStyleSheet(nav_[0]->styleSheet());
    connect(exitNav_, &QPushButton::clicked, this, &TFoptions::exitApplication);

    pages_ = new QStackedWidget(this);
    pages_->setGeometry(kPageRect);
    pages_->addWidget(buildHome());
    pages_->addWidget(buildStart());
    pages_->addWidget(buildView());
    pages_->addWidget(buildHotkeys());
    pages_->addWidget(buildDisplay());
    pages_->addWidget(buildGeneral());
    pages_->addWidget(buildToolbar());

    bottomBar_ = new QWidget(this);
    bottomBar_->setObjectName(QStringLiteral("bottomBar"));
    // Fills the 56-pixel strip that kPageRect leaves free below the pages.
    bottomBar_->setGeometry(kNavWidth, kClient.height() - 56, kClient.width() - kNavWidth, 56);
    MirrorController& m = shell_.mirror();
    auto* send = addButton(bottomBar_, QStringLiteral("Send"), [&m] { m.session().sendOneFrame(); });
    send->setToolTip(QStringLiteral("Send to Second Monitor"));
    send->setGeometry(20, 8, 120, 40);
    runButton_ = addButton(bottomBar_, QStringLiteral("Run"), [&m] { m.session().toggle(); });
    runButton_->setGeometry(150, 8, 120, 40);
    auto* close = addButton(bottomBar_, QStringLiteral("Close"), [this] { this->close(); });
    // Right-aligned, 140 pixels in from the bar's right edge.
    close->setGeometry(bottomBar_->width() - 140, 8, 120, 40);
    connect(&m, &MirrorController::runningChanged, this, [this](bool running) {
        runButton_->setText(running ? QStringLiteral("Stop") : QStringLiteral("Run"));
    });
    // A change of source and a change of running state both move the red marker to the matching
    // home button.
    connect(&m, &MirrorController::sourceChanged, this, &TFoptions::followSession);
    connect(&m, &MirrorController::runningChanged, this, &TFoptions::followSession);

    // Creation: the home picture, the cursor and display keys, the home page
    // with the marker on "Stop projection".
    const SettingsFile file(settings::mainFilePath());
    // If the file is missing or unreadable, or the PNG does not decode, the page keeps the plain
    // fill that buildHome() drew.
    HomePicture stored;
    QImage picture;
    if (readObjectFile(homePictureFile(), homeSchema(), stored))
        picture = picture::decodeFile(QByteArray::fromStdString(stored.png));
    if (!picture.isNull())
        showHomePicture(picture);
    const QList<platform::Monitor> monitors = platform::monitors();
    sourceIndex_ = 0; // the primary is listed first
    // The source index is written back to the settings each time the panel is built.
    writeSetting(settings::mainFilePath(), settings::key::sourceMonitor, sourceIndex_);
    // The stored target display index, passed through validDisplayIndex with the current monitor
    // count.
    targetIndex_ = platform::validDisplayIndex(file.read(settings::key::selectMonitor), int(monitors.size()));
    hotkeyScroll_->verticalScrollBar()->setValue(0);
    showPage(Page::Home);
    marked_ = panel::markerCaption(0, 0);
    placeMarker();
    showCursorBoxes();
    // What another window or a hotkey changes, the panel shows.
    connect(&settings::model(), &settings::Model::changed, this, &TFoptions::settingChanged);
    // Centred on the toolbar's display; the max with 0 keeps a panel taller than the display at
    // the display's top instead of above it.
    const QRect bar = shell_.toolbar().displayRoot();
    if (!bar.isEmpty())
        move(bar.left() + (bar.width() - width()) / 2, bar.top() + std::max(0, (bar.height() - height()) / 2));

    // Away while the capture window is open; back when it closes.
    shell_.captureWindow().installEventFilter(this);
}

TFoptions::~TFoptions()
{
    // The labels are top-level windows with no parent, so they are deleted here rather than along
    // with the panel's children.
    endDetect();
    // The editor belongs to the shell and outlives the page that shows it.
    if (QWidget* editor = hotkeyScroll_->takeWidget())
        editor->setParent(nullptr);
}

// The button's object name is the caption with surrounding spaces trimmed, so button() can find it
// by name; an empty run makes the click do nothing.
QPushButton* TFoptions::addButton(QWidget* parent, const QString& caption, std::function<void()> run)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(caption.trimmed());
    connect(b, &QPushButton::clicked, this, [run = std::move(run)] {
        if (run)
            run();
    });
    return b;
}

// Puts the caption on the left and the check box 270 pixels to its right. The box's object name is
// the caption, which is how box() finds it. changed runs only for the user's toggles, never while
// updating_ is set.
QCheckBox* TFoptions::addSwitch(QWidget* page, const QString& caption, const QPoint& at, std::function<void(bool)> changed)
{
    addText(page, caption, QRect(at, QSize(260, 24)));
    auto* box = new QCheckBox(page);
    box->setObjectName(caption);
    box->setGeometry(at.x() + 270, at.y(), 80, 24);
    setSwitchCaption(box);
    connect(box, &QCheckBox::toggled, this, [this, box, changed = std::move(changed)](bool on) {
        setSwitchCaption(box);
        if (!updating_ && changed)
            changed(on);
    });
    return box;
}

// A page starts with no parent and the stacked widget adopts it; an empty title adds no heading.
QWidget* TFoptions::newPage(Page page, const QString& title)
{
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(kPageNames[int(page)]));
    if (!title.isEmpty())
        addText(w, title, QRect(30, 16, 500, 36), 22, true);
    return w;
}

// Stack index equals Page value, because the constructor adds the pages in enum order.
QWidget* TFoptions::pageWidget(Page page) const { return pages_->widget(int(page)); }

// ---- Home -----------------------------------------------------------------

void TFoptions::source(const std::function<void()>& run)
{
    // The toolbar does not push itself in front of the panel in use.
    shell_.toolbar().setBringToFrontAllowed(false);
    run();
}

QWidget* TFoptions::buildHome()
{
    // No title here: the heading is added after the background label, so it is painted above it.
    QWidget* w = newPage(Page::Home, QString());
    homeLabel_ = new QLabel(w);
    homeLabel_->setObjectName(QStringLiteral("homePicture"));
    homeLabel_->setGeometry(0, 0, kPageRect.width(), kPageRect.height());
    // A plain page-sized background, which the stored picture or a chosen colour replaces later.
    home_ = QImage(homeLabel_->size(), QImage::Format_RGB32);
    home_.fill(bgr(0x3a3a3a));
    homeLabel_->setPixmap(QPixmap::fromImage(home_));
    addText(w, QStringLiteral("Content Selection"), QRect(30, 16, 500, 36), 22, true);

    MirrorController& m = shell_.mirror();
    TMainForm& bar = shell_.toolbar();
    AreaSelection& area = shell_.area();
    // Makes a handler that triggers the toolbar's action with that caption; if no such action
    // exists, the handler does nothing.
    const auto trigger = [&bar](const char* caption) {
        return [&bar, caption] {
            if (QAction* a = bar.action(QString::fromLatin1(caption)))
                a->trigger();
        };
    };
    struct Item {
        const char* caption;
        std::function<void()> run;
    };
    // Laid out in a three-column grid in this order. The red marker finds its button by caption,
    // tooltip or name.
    const std::vector<Item> items{
        {"Select area", [&area] { area.selectDesktopArea(); }},
        // Nothing to do only while the stored area itself is what is shown;
        // a new selection is another source.
        {"Selected area", [&area] { area.previouslySelected(); }},
        {"Desktop", [&m] { m.chooseDesktop(); }},
        {"Draw", [this] {
             close();
             // After the panel has gone, so that it is never in the picture.
             QTimer::singleShot(0, &shell_, [this] { shell_.showEditor(); });
         }},
        {"Window area", [&area] { area.chooseWindowArea(); }},
        {"Focus", trigger("Focus")},
        {"Clipboard", trigger("Clipboard")},
        {"Vidizizu", [&m, trigger] {
             // While a slideshow is the source, the Vidizizu button does nothing.
             if (m.session().source() != SourceKind::Slideshow)
                 trigger("Vidizizu")();
         }},
        {"Capture", [this] {
             // Closes the slideshow editor and any open window picker before the capture window
             // comes up and takes focus; the capture window's Show event then puts the panel away.
             shell_.slideshow().closeEditor();
             TFselectWindow::hideOpen();
             TFsave& capture = shell_.captureWindow();
             capture.show();
             capture.raise();
             capture.activateWindow();
         }},
        {"Slide Show", {}},
        // The scrolling text closes the panel itself, once the slideshow
        // editor has let it open.
        {"Scrolling Text", [this] { shell_.scrollText().open(); }},
        {"Stop projection", trigger("Stop Projection")},
    };
    // Empty runs, such as Slide Show's, are skipped on click; that button gets its menu below
    // instead.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        auto* b = addButton(w, QString::fromLatin1(it.caption), [this, run = it.run] {
            if (run)
                source(run);
        });
        // Columns are 200 pixels apart and rows 100 apart, so item 4 (Window area) lands at
        // 240,180.
        b->setGeometry(40 + int(i % 3) * 200, 80 + int(i / 3) * 100, 180, 80);
        // button() also matches tooltips, so these hints become ways to find the buttons.
        if (QLatin1String(it.caption) == QLatin1String("Capture"))
            b->setToolTip(QStringLiteral("Capture an Image from a second display"));
        if (QLatin1String(it.caption) == QLatin1String("Slide Show")) {
            b->setToolTip(QStringLiteral("Slide Show"));
            // The menu is parented to the button and pops up just below it.
            auto* menu = new QMenu(b);
            menu->setObjectName(QStringLiteral("slideshowMenu"));
            slides::Slideshow& show = shell_.slideshow();
            menu->addAction(QStringLiteral("Continue Last Session"), &show, &slides::Slideshow::continueLastSession);
            menu->addSeparator();
            menu->addAction(QStringLiteral("Open Slideshow"), &show, &slides::Slideshow::openSlideshow);
            // Closes the panel before the slideshow maker opens.
            menu->addAction(QStringLiteral("Make Slideshow"), this, [this, &show] {
                close();
                show.makeSlideshow();
            });
            style::applyFlatMenuStyle(menu);
            connect(b, &QPushButton::clicked, this, [b, menu] {
                TFselectWindow::hideOpen();
                menu->popup(b->mapToGlobal(QPoint(0, b->height())));
            });
        }
    }
    // Created after the source buttons so it is stacked above them; placeMarker() decides whether
    // it shows and where.
    marker_ = new Marker(w);
    return w;
}

// Asks markerCaption() for the caption that matches the session's current source and tray hint,
// then moves the marker to that button.
void TFoptions::followSession()
{
    const Session& s = shell_.mirror().session();
    marked_ = panel::markerCaption(int(s.source()), s.trayHint());
    placeMarker();
}

void TFoptions::placeMarker()
{
    // The marker is hidden when no button carries the caption, or when the one found is not on the
    // home page (the View page's Select Color buttons, for example).
    QAbstractButton* under = button(marked_);
    if (!under || under->parentWidget() != pageWidget(Page::Home)) {
        marker_->hide();
        return;
    }
    // Takes the button's own geometry, since the marker and the button are both children of the
    // home page.
    marker_->setGeometry(under->geometry());
    static_cast<Marker*>(marker_)->setCaption(marked_);
    marker_->show();
    marker_->raise();
}

void TFoptions::showHomePicture(const QImage& picture)
{
    // Stretched to the label's size without keeping proportions, then converted to 32-bit RGB, the
    // same format as the default fill.
    home_ = picture.scaled(homeLabel_->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
    homeLabel_->setPixmap(QPixmap::fromImage(home_));
}

// Encodes the current home picture as PNG in memory and writes it to the object file under
// "Image1". Returns false if the PNG encoding fails; otherwise returns the result of the write.
bool TFoptions::storeHomePicture() const
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!home_.save(&buffer, "PNG"))
        return false;
    return writeObjectFile(homePictureFile(), homeSchema(), HomePicture{png.toStdString()}, "Image1");
}

// Builds a page-sized image of one colour, then shows and stores it just like a chosen picture.
void TFoptions::fillHome(quint32 colour)
{
    QImage filled(homeLabel_->size(), QImage::Format_RGB32);
    filled.fill(bgr(colour));
    showHomePicture(filled);
    storeHomePicture();
}

void TFoptions::selectImage()
{
    QString path;
    // When chooseImage_ is set, it takes the place of the file dialog.
    if (chooseImage_) {
        path = chooseImage_();
    } else {
        QFileDialog dialog(this, QStringLiteral("Select Image"));
        dialog.setNameFilter(QStringLiteral("Pictures (*.jpg *.jpeg *.JPG *.JPEG *.png *.PNG *.bmp *.BMP);;All files (*)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        // A cancelled dialog leaves the path empty, so the method returns below without any
        // change.
        if (ui::runModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    }
    if (path.isEmpty())
        return;
    // By content, whatever the name says; decoded no larger than the page.
    QString error;
    const QImage picture = picture::readPictureFitted(path, homeLabel_->size(), &error);
    // On failure the page keeps its current picture, and the user sees the reason along with a
    // beep.
    if (picture.isNull()) {
        ui::Message failed;
        failed.text = QStringLiteral("The picture \"%1\" could not be read: %2").arg(QDir::toNativeSeparators(path), error);
        failed.icon = QMessageBox::Warning;
        failed.beep = true;
        ui::ask(failed, this);
        return;
    }
    showHomePicture(picture);
    storeHomePicture();
    showPage(Page::Home);
}

void TFoptions::selectColour(panel::ColourButton which)
{
    ui::ColorDialog& dialog = shell_.colorDialog();
    // The dialog's custom colours are loaded from this file when it exists, and saved back only
    // after a colour is accepted.
    const QString state = settingsPath(QStringLiteral("colorx.cld"));
    if (QFile::exists(state))
        dialog.load(state);
    // The Dot and Cross buttons read their own keys; the background button uses panelImgColor.
    const quint32 current = which == panel::ColourButton::Dot     ? dotColour()
                            : which == panel::ColourButton::Cross ? crossColour()
                                                                  : settings::model().value(settings::key::panelImgColor);
    dialog.setColor(bgr(current));
    std::optional<quint32> chosen;
    if (const std::optional<QColor> c = dialog.choose(this)) {
        chosen = valueOf(*c);
        dialog.save(state);
    }
    // colourOutcome decides, from the button and the chosen colour (or none when cancelled), which
    // keys to write and which colour to apply.
    const panel::ColourOutcome out = panel::colourOutcome(which, chosen, current);
    // The cursor and the buttons follow the settings; the home page shows
    // the background chosen here.
    for (const auto& [key, value] : out.writes)
        settings::model().set(key, value);
    // Only the background button repaints the home page and switches to it.
    if (out.apply && which == panel::ColourButton::Background) {
        fillHome(*out.apply);
        showPage(Page::Home);
    }
}

quint32 TFoptions::dotColour() const { return settings::model().value(settings::key::selectDotColor); }
quint32 TFoptions::crossColour() const { return settings::model().value(settings::key::selectCrossColor); }

// Routes a changed key name. The cursor kind, the dynamic size flag and the two cursor colours
// refresh the View page's switches and buttons; the focus key moves its slider; any other name is
// checked against the size sliders.
void TFoptions::settingChanged(const QString& name)
{
    using settings::isKey;
    namespace key = settings::key;
    if (isKey(name, key::cursorCurrent) || isKey(name, key::dynamicCursor) || isKey(name, key::selectDotColor) ||
        isKey(name, key::selectCrossColor)) {
        showCursorBoxes();
    } else if (isKey(name, key::opKrizValue)) {
        showFocusSize(settings::model().value(key::opKrizValue));
    } else {
        for (const auto& [k, slider] : sizeSliders_)
            if (isKey(name, *k)) {
                // The slider's signals are blocked, so setting it does not call set() again with
                // the same value.
                const QSignalBlocker quiet(slider);
                slider->setValue(settings::model().value(*k));
            }
    }
}

// Moves the slider and the label without zooming: position 135 sets the slider to 135 and the
// label to 13, because integer division drops the units.
void TFoptions::showFocusSize(int position)
{
    // Found by object name; its signals are blocked so that moving it does not zoom again.
    if (auto* slider = findChild<QSlider*>(QStringLiteral("Focus Area Size"))) {
        const QSignalBlocker quiet(slider);
        slider->setValue(position);
    }
    // The label shows the position in tens.
    focusValue_->setText(QString::number(position / 10));
}

// ---- On Start --------------------------------------------------------------

QWidget* TFoptions::buildStart()
{
    QWidget* w = newPage(Page::Start, QStringLiteral("Show On Start"));
    // Switch i stands for start-up choice i + 1 in autoStartMirror; choice 0 checks none of them.
    const char* const sources[] = {"Desktop", "Previously  Selected Area", "Clipboard", "Slideshow", "Focus"};
    for (int i = 0; i < 5; ++i)
        addSwitch(w, QString::fromLatin1(sources[i]), QPoint(40, 80 + i * 40),
                  [this, box = i + 1](bool on) { startupBox(box, on); });
    // Makes a switch handler that writes its key with writeSetting on the main file, not through
    // settings::model().
    const auto keyed = [](const BoolKey& key) {
        return [key](bool on) { writeSetting(settings::mainFilePath(), key, on); };
    };
    addSwitch(w, QStringLiteral("Enable Target Display"), QPoint(40, 300), keyed(settings::key::monitorAutoStart));
    addSwitch(w, QStringLiteral("Show Toolbar"), QPoint(40, 340), keyed(settings::key::toolBarAutoStart));
    addSwitch(w, QStringLiteral("Show Preview"), QPoint(40, 380), keyed(settings::key::preview));
    return w;
}

// autoStartAfter computes the new stored choice from the old one, the box number and its state.
// The page is then reloaded, so at most one source box is checked.
void TFoptions::startupBox(int box, bool checked)
{
    const int now = panel::autoStartAfter(SettingsFile(settings::mainFilePath()).read(settings::key::autoStartMirror), box,
                                          checked);
    writeSetting(settings::mainFilePath(), settings::key::autoStartMirror, now);
    loadStartPage();
}

void TFoptions::loadStartPage()
{
    const SettingsFile file(settings::mainFilePath());
    const int choice = file.read(settings::key::autoStartMirror);
    // Set while the boxes are being filled, so their handlers do not write the values back.
    updating_ = true;
    const char* const sources[] = {"Desktop", "Previously  Selected Area", "Clipboard", "Slideshow", "Focus"};
    for (int i = 0; i < 5; ++i)
        box(Page::Start, QString::fromLatin1(sources[i]))->setChecked(choice == i + 1);
    box(Page::Start, QStringLiteral("Enable Target Display"))->setChecked(file.read(settings::key::monitorAutoStart));
    box(Page::Start, QStringLiteral("Show Toolbar"))->setChecked(file.read(settings::key::toolBarAutoStart));
    box(Page::Start, QStringLiteral("Show Preview"))->setChecked(file.read(settings::key::preview));
    updating_ = false;
}

// ---- View ------------------------------------------------------------------

QWidget* TFoptions::buildView()
{
    QWidget* w = newPage(Page::View, QStringLiteral("Cursor and Focus Settings"));
    MirrorController& m = shell_.mirror();
    addText(w, QStringLiteral("Focus Area Size"), QRect(40, 70, 200, 24));
    auto* focusSize = new QSlider(Qt::Horizontal, w);
    focusSize->setObjectName(QStringLiteral("Focus Area Size"));
    focusSize->setGeometry(250, 70, 260, 24);
    // The top of the range depends on the size of the display that focus works on.
    const QSize primary = m.focusDisplay().size();
    // The zoom hotkeys' range, so the slider and the keys never disagree.
    focusSize->setRange(focus::kLeast, focus::mostPosition(primary));
    focusSize->setSingleStep(focus::kStep);
    focusSize->setPageStep(focus::kStep);
    focusValue_ = addText(w, QString(), QRect(525, 72, 80, 24));
    focusValue_->setObjectName(QStringLiteral("focusValue"));
    showFocusSize(m.focusPosition());
    // Each step zooms at once, and the label follows in tens.
    connect(focusSize, &QSlider::valueChanged, this, [this, &m](int v) {
        focusValue_->setText(QString::number(v / 10));
        m.zoomToPosition(v);
    });
    // A drag is written once, when it ends.
    connect(focusSize, &QSlider::sliderReleased, this, [] { settings::model().settle(); });

    // Each slider is recorded with its key so settingChanged() can move it when the key changes
    // elsewhere; its range is the key's own min and max.
    const auto sizeSlider = [&](const QString& caption, const IntKey& key, int y) {
        addText(w, caption, QRect(40, y, 200, 24));
        auto* s = new QSlider(Qt::Horizontal, w);
        s->setObjectName(caption);
        sizeSliders_.push_back({&key, s});
        s->setGeometry(250, y, 260, 24);
        s->setRange(key.min, key.max);
        // The value is set before valueChanged is connected, so the starting value writes nothing.
        s->setValue(settings::model().value(key));
        // The cursor follows every step; the file once the value settles.
        connect(s, &QSlider::valueChanged, this,
                [key](int v) { settings::model().set(key, v, settings::Model::Store::WhenSettled); });
        // Releasing the handle writes the dragged value without waiting for the timer.
        connect(s, &QSlider::sliderReleased, this, [] { settings::model().settle(); });
    };
    // Cursor kinds are 0 dot, 1 cross and 2 arrow, matching how showCursorBoxes() reads them back.
    addSwitch(w, QStringLiteral("Show Cross Cursor"), QPoint(40, 120), [this](bool on) { cursorBox(1, on); });
    sizeSlider(QStringLiteral("Cross Cursor Size"), settings::key::opKrizVelikosr, 155);
    crossColourButton_ = addButton(w, QStringLiteral("Select Color"),
                                   [this] { selectColour(panel::ColourButton::Cross); });
    crossColourButton_->setObjectName(QStringLiteral("crossColour"));
    crossColourButton_->setGeometry(530, 150, 110, 30);
    addSwitch(w, QStringLiteral("Show Arrow Cursor"), QPoint(40, 200), [this](bool on) { cursorBox(2, on); });
    addSwitch(w, QStringLiteral("Show Dot Cursor"), QPoint(40, 250), [this](bool on) { cursorBox(0, on); });
    sizeSlider(QStringLiteral("Dot Size"), settings::key::opPikaValue, 285);
    sizeSlider(QStringLiteral("Higlight Size"), settings::key::opSencaValue, 320);
    // Goes straight to the model, whose changed() then reaches settingChanged() to refresh the
    // boxes.
    addSwitch(w, QStringLiteral("Dynamic Dot Cursor Size"), QPoint(40, 355),
              [](bool on) { settings::model().set(settings::key::dynamicCursor, on); });
    dotColourButton_ = addButton(w, QStringLiteral("Select Color"), [this] { selectColour(panel::ColourButton::Dot); });
    dotColourButton_->setObjectName(QStringLiteral("dotColour"));
    dotColourButton_->setGeometry(530, 280, 110, 30);
    return w;
}

void TFoptions::cursorBox(int kind, bool checked)
{
    // Clearing the checked box leaves no custom cursor.
    const int now = checked ? kind : 3;
    // The mirror sets the cursor kind; the boxes are then redrawn from the stored cursorCurrent,
    // not from the click itself.
    shell_.mirror().setCursorKind(cursor::Kind(now));
    // Shown again also when nothing changed: the box clicked must show the
    // kind there is.
    showCursorBoxes();
}

void TFoptions::showCursorBoxes()
{
    // Only a stored kind of 0, 1 or 2 checks a box; any other kind leaves all three unchecked.
    const int kind = settings::model().value(settings::key::cursorCurrent);
    updating_ = true;
    box(Page::View, QStringLiteral("Show Dot Cursor"))->setChecked(kind == 0);
    box(Page::View, QStringLiteral("Show Cross Cursor"))->setChecked(kind == 1);
    box(Page::View, QStringLiteral("Show Arrow Cursor"))->setChecked(kind == 2);
    box(Page::View, QStringLiteral("Dynamic Dot Cursor Size"))->setChecked(settings::model().value(settings::key::dynamicCursor));
    // Each button takes its colour's #rrggbb name as its background.
    dotColourButton_->setStyleSheet(QStringLiteral("background: %1").arg(bgr(dotColour()).name()));
    crossColourButton_->setStyleSheet(QStringLiteral("background: %1").arg(bgr(crossColour()).name()));
    updating_ = false;
}

// ---- Hotkeys -----------------------------------------------------------------

QWidget* TFoptions::buildHotkeys()
{
    QWidget* w = newPage(Page::Hotkeys, QStringLiteral("Set Keyboard Hotkeys"));
    hotkeyScroll_ = new QScrollArea(w);
    hotkeyScroll_->setObjectName(QStringLiteral("hotkeyList"));
    // Fills the page below the title, with 20-pixel margins on the sides.
    hotkeyScroll_->setGeometry(20, 60, kPageRect.width() - 40, kPageRect.height() - 70);
    hotkeyScroll_->setWidgetResizable(true);
    THotkeyEditor& editor = shell_.hotkeyEditor();
    // The one editor, taken in: its own window no more.
    editor.setParent(nullptr);
    hotkeyScroll_->setWidget(&editor);
    // Wheel events on the viewport go to eventFilter(), which scrolls by one field row per notch.
    hotkeyScroll_->viewport()->installEventFilter(this);
    return w;
}

// ---- Display -----------------------------------------------------------------

QWidget* TFoptions::buildDisplay()
{
    QWidget* w = newPage(Page::Display, QStringLiteral("Display Management"));
    addText(w, QStringLiteral("Target Display"), QRect(40, 70, 200, 24));
    // Up to five target buttons; showDisplayButtons() hides any beyond the monitor count.
    for (int i = 0; i < 5; ++i) {
        auto* b = addButton(w, QString::number(i + 1), [this, i] { selectTargetDisplay(i); });
        b->setCheckable(true);
        // Auto-exclusive checkable siblings act as one radio group, so only one target stays
        // checked.
        b->setAutoExclusive(true);
        b->setGeometry(40 + i * 60, 100, 50, 40);
        displayButtons_[std::size_t(i)] = b;
    }
    warning_ = addText(w, QStringLiteral("The Source Display and Target Display are the same.This may cause issues or "
                                         "incorrect display during use.  "),
                       QRect(360, 95, 280, 50));
    warning_->setObjectName(QStringLiteral("sameDisplayWarning"));
    warning_->setStyleSheet(QStringLiteral("color: #ffb040"));
    addButton(w, QStringLiteral("Detect Displays"), [this] { detectDisplays(); })->setGeometry(40, 160, 180, 36);
    addButton(w, QStringLiteral("Available Displays"), [this] { showAvailableDisplays(); })->setGeometry(230, 160, 180, 36);
    // The system's own way of extending the desktop, in Linux's words.
    addText(w,
            QStringLiteral("For correct usage, you need to extend the computer display across to all connected displays. "
                           "To do this, \nopen the display settings of your desktop (\"Change Display Options\") and "
                           "place the displays side by side instead of mirroring them.\n"),
            QRect(40, 210, 600, 66));
    TrayMenu& tray = shell_.tray();
    // Makes a handler that triggers the tray's item with that caption, if the tray has such an
    // item.
    const auto trayItem = [&tray](const char* caption) {
        return [&tray, caption] {
            if (QAction* a = tray.item(QString::fromLatin1(caption)))
                a->trigger();
        };
    };
    addButton(w, QStringLiteral("Change Display Options"), trayItem("Change Display Options"))->setGeometry(40, 290, 220, 36);
    addButton(w, QStringLiteral("Select Display Options"), trayItem("Select Display Options"))->setGeometry(270, 290, 220, 36);
    TMainForm& bar = shell_.toolbar();
    // Setting the action to the opposite state first means trigger() toggles it to `on`, so the
    // toolbar's action runs with the wanted state whatever it showed before.
    addSwitch(w, QStringLiteral("Show Target Display"), QPoint(40, 350), [&bar](bool on) {
        QAction* item = bar.action(QStringLiteral("Show Target Display"));
        item->setChecked(!on);
        item->trigger();
    });
    // Triggers the toolbar's Preview action only when the preview window's visibility differs from
    // the switch.
    addSwitch(w, QStringLiteral("Show Preview"), QPoint(40, 390), [this, &bar](bool on) {
        if (on != shell_.imageWindow().isVisible())
            bar.action(QStringLiteral("Preview"))->trigger();
    });
    MirrorController& m = shell_.mirror();
    addButton(w, QStringLiteral("Full Screen"), [&m] { m.toggleFullScreen(); })->setGeometry(40, 440, 180, 36);
    // The mirror moves to the next display; the panel then rereads the stored index so the
    // matching button is checked.
    addButton(w, QStringLiteral("Show on Next Display"), [this, &m] {
        m.showOnNextDisplay();
        targetIndex_ = platform::validDisplayIndex(SettingsFile(settings::mainFilePath()).read(settings::key::selectMonitor),
                                                   int(platform::monitors().size()));
        showDisplayButtons();
    })->setGeometry(230, 440, 180, 36);
    return w;
}

// Ignored with fewer than two monitors or an index past the last one: with three monitors, button
// 4 (index 3) does nothing.
void TFoptions::selectTargetDisplay(int index)
{
    const int count = int(platform::monitors().size());
    if (count < 2 || index >= count)
        return;
    targetIndex_ = index;
    shell_.mirror().selectTargetDisplay(index);
    showDisplayButtons();
}

void TFoptions::showDisplayButtons()
{
    // At most five buttons show. On a two-monitor system, buttons 3 to 5 are hidden and the stored
    // target's button is checked.
    const int count = std::min<int>(5, int(platform::monitors().size()));
    for (int i = 0; i < 5; ++i) {
        displayButtons_[std::size_t(i)]->setVisible(i < count);
        displayButtons_[std::size_t(i)]->setChecked(i == targetIndex_);
    }
    updateWarning();
}

// Counts the buttons that would be visible on the display page, whether or not the panel itself is
// shown.
int TFoptions::displayButtonsShown() const
{
    int n = 0;
    for (QPushButton* b : displayButtons_)
        n += b->isVisibleTo(pageWidget(Page::Display)) ? 1 : 0;
    return n;
}

void TFoptions::updateWarning()
{
    // The warning shows only with more than one monitor and the same index for source and target.
    warning_->setVisible(platform::monitors().size() > 1 && sourceIndex_ == targetIndex_);
}

// Does nothing while labels are already up. Otherwise it hides the panel, remembering whether it
// was shown and where, and puts a numbered label on each monitor.
void TFoptions::detectDisplays()
{
    if (detecting())
        return;
    const QList<platform::Monitor> list = platform::monitors();
    const int target = platform::validDisplayIndex(SettingsFile(settings::mainFilePath()).read(settings::key::selectMonitor),
                                                   int(list.size()));
    awayShown_ = isVisible();
    awayAt_ = geometry().topLeft();
    hide();
    for (int i = 0; i < list.size(); ++i) {
        // detectLabel builds each display's text from its index, source 0 and the stored target.
        auto* label = new DisplayLabel(list[i].root, panel::detectLabel(i, 0, target));
        labels_.append(label);
        label->showOutlined();
    }
    // One timer, built on first use and restarted on each detection.
    if (!detectTimer_) {
        detectTimer_ = new QTimer(this);
        detectTimer_->setSingleShot(true);
        connect(detectTimer_, &QTimer::timeout, this, [this] {
            endDetect();
            if (awayShown_) {
                // open() refreshes the switches, and the remembered place is set again after
                // showing.
                open();
                setGeometry(QRect(awayAt_, size()));
            }
        });
    }
    detectTimer_->start(kDetectMs);
}

// Deletes every label window and empties the list; when no labels are up, it does nothing.
void TFoptions::endDetect()
{
    qDeleteAll(labels_);
    labels_.clear();
}

// The label windows currently up; the list is empty once they are gone.
QList<QWidget*> TFoptions::detectWindows() const { return labels_; }

void TFoptions::showAvailableDisplays()
{
    ui::Message list;
    list.caption = QStringLiteral("Mirovex - Available Monitors                             ");
    // The text of the reported outputs; an empty report shows a fixed notice instead.
    list.text = panel::availableDisplaysText(platform::displayOutputs()).trimmed();
    if (list.text.isEmpty())
        list.text = QStringLiteral("No display outputs were reported by the X server.");
    ui::ask(list, this);
}

// ---- General -----------------------------------------------------------------

QWidget* TFoptions::buildGeneral()
{
    QWidget* w = newPage(Page::General, QStringLiteral("General"));
    // The toolbar is kept from coming forward before the shell resets everything.
    addButton(w, QStringLiteral("Reset All Settings"), [this] {
        shell_.toolbar().setBringToFrontAllowed(false);
        shell_.resetAllSettings();
    })->setGeometry(40, 80, 200, 36);
    addText(w, QStringLiteral("All settings will be set to default."), QRect(260, 86, 400, 24));
    addButton(w, QStringLiteral("Reset Messages"), [this] { resetMessages(); })->setGeometry(40, 140, 200, 36);
    addText(w, QStringLiteral("After resetting, all hidden messages will be displayed."), QRect(260, 146, 400, 24));
    addText(w, QStringLiteral("Background"), QRect(40, 210, 200, 24), 16, true);
    addText(w, QStringLiteral("For the control panel's home page, select a background using Select Image or Select Color."),
            QRect(40, 240, 600, 40));
    addButton(w, QStringLiteral("Select Image"), [this] { selectImage(); })->setGeometry(40, 290, 160, 36);
    auto* colour = addButton(w, QStringLiteral("Select Color"), [this] { selectColour(panel::ColourButton::Background); });
    colour->setObjectName(QStringLiteral("backgroundColour"));
    colour->setGeometry(210, 290, 160, 36);
    return w;
}

// A warning with Yes and No buttons and No as the default. The toolbar may not come forward while
// it is open and may again afterwards; `yes` is true only when Yes is pressed.
void TFoptions::question(const QString& text, bool& yes)
{
    ui::Message q;
    q.text = text;
    q.icon = QMessageBox::Warning;
    q.buttons = QMessageBox::Yes | QMessageBox::No;
    q.defaultButton = QMessageBox::No;
    q.beep = true;
    shell_.toolbar().setBringToFrontAllowed(false);
    yes = ui::ask(q, this) == QMessageBox::Yes;
    shell_.toolbar().setBringToFrontAllowed(true);
}

void TFoptions::resetMessages()
{
    bool yes = false;
    question(QStringLiteral("Reset all messages ?\nDo you want to continue?"), yes);
    if (!yes)
        return;
    // Written in one commit straight to the file: two flags off and two on.
    SettingsEdit(settings::mainFilePath())
        .set(settings::key::optAutohideagain, false)
        .set(settings::key::displayOptions, false)
        .set(settings::key::envNotice, true)
        .set(settings::key::optAutohide, true)
        .commit();
    // Checked and on, without the hint that checking the item would show.
    shell_.toolbar().setAutoHide(true);
}

// ---- Toolbar -----------------------------------------------------------------

QWidget* TFoptions::buildToolbar()
{
    QWidget* w = newPage(Page::Toolbar, QStringLiteral("Toolbar"));
    TMainForm& bar = shell_.toolbar();
    // Triggers the action only when the wanted state differs from the toolbar's current one.
    addSwitch(w, QStringLiteral("Transparent Toolbar"), QPoint(40, 80), [&bar](bool on) {
        if (on != bar.transparent())
            bar.action(QStringLiteral("Transparent Toolbar"))->trigger();
    });
    // Applied to the toolbar and written to the file at once.
    addSwitch(w, QStringLiteral("Show 'Send to Target Display' Button"), QPoint(40, 120), [&bar](bool on) {
        bar.setShowSendButton(on);
        writeSetting(settings::mainFilePath(), settings::key::showSendOne, on);
    });
    addSwitch(w, QStringLiteral("Show Toolbar"), QPoint(40, 160), [&bar](bool on) {
        if (on != bar.isVisible())
            bar.toggleShown();
    });
    // Triggers the tray's item only when its checked state differs; if the item is missing,
    // nothing changes.
    QCheckBox* autoHide = addSwitch(w, QStringLiteral("Auto hide Toolbar"), QPoint(40, 200), [this](bool on) {
        QAction* item = shell_.tray().item(QStringLiteral("Auto Hide Toolbar"));
        if (item && item->isChecked() != on)
            item->trigger();
    });
    autoHide->setToolTip(QStringLiteral("Move cursor to upper left corner to show hidden Toolbar."));
    // The toolbar's signals set the switches while updating_ is on, so the handlers above do not
    // trigger the actions back.
    connect(&bar, &TMainForm::autoHideChanged, this, [this, autoHide](bool on) {
        updating_ = true;
        autoHide->setChecked(on);
        updating_ = false;
    });
    // Switched by a hotkey or the toolbar's menu while the panel is open.
    connect(&bar, &TMainForm::transparentChanged, this, [this](bool on) {
        updating_ = true;
        box(Page::Toolbar, QStringLiteral("Transparent Toolbar"))->setChecked(on);
        updating_ = false;
    });
    connect(&bar, &TMainForm::shownChanged, this, [this](bool shown) {
        updating_ = true;
        box(Page::Toolbar, QStringLiteral("Show Toolbar"))->setChecked(shown);
        updating_ = false;
    });
    addButton(w, QStringLiteral("Find Toolbar"), [&bar] { bar.findToolbar(); })->setGeometry(40, 260, 180, 36);
    addButton(w, QStringLiteral("Default Position"), [&bar] { bar.moveToDefaultPosition(); })->setGeometry(40, 310, 180, 36);
    addText(w, QStringLiteral("Move the toolbar to the default (primary) screen."), QRect(240, 316, 400, 24));
    return w;
}

// ---- Navigation, activation, closing ---------------------------------------

QAbstractButton* TFoptions::button(const QString& caption) const
{
    // Captions first, then hints (the picture buttons), then names.
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    // Three passes, each over every button: a match by text wins over any tooltip match, and a
    // tooltip match wins over a name match.
    const std::array<std::function<QString(const QPushButton*)>, 3> readers{
        [](const QPushButton* b) { return b->text(); },
        [](const QPushButton* b) { return b->toolTip(); },
        [](const QPushButton* b) { return b->objectName(); },
    };
    for (const auto& read : readers)
        for (QPushButton* b : buttons)
            if (read(b) == caption)
                return b;
    // No button carries that caption, hint or name.
    return nullptr;
}

QCheckBox* TFoptions::box(Page page, const QString& caption) const
{
    // Looked up by object name within one page only, because two pages each have a Show Preview
    // and a Show Toolbar switch.
    return pageWidget(page)->findChild<QCheckBox*>(caption);
}

// Searches the whole panel by object name and returns the first match.
QSlider* TFoptions::slider(const QString& caption) const { return findChild<QSlider*>(caption); }

void TFoptions::refreshSwitchCaptions()
{
    // Skips unnamed boxes and leaves the hotkey editor's own boxes alone.
    for (QCheckBox* b : findChildren<QCheckBox*>())
        if (!b->objectName().isEmpty() && b->parentWidget() != hotkeyScroll_->widget())
            setSwitchCaption(b);
}

// Checks the page's navigation button, shows the bottom bar only on Home, refreshes the display
// buttons on the display page, switches the stack and refills the hotkey editor's fields.
void TFoptions::showPage(Page page)
{
    page_ = page;
    nav_[std::size_t(page)]->setChecked(true);
    bottomBar_->setVisible(page == Page::Home);
    if (page == Page::Display)
        showDisplayButtons();
    pages_->setCurrentIndex(int(page));
    // Unconfirmed keys are dropped: the fields show what is in force.
    shell_.hotkeyEditor().fillFields();
    shell_.hotkeyEditor().printButton()->setVisible(true);
    refreshSwitchCaptions();
}

// Sets the toolbar and display switches from the live toolbar and windows rather than from the
// file, with updating_ on so nothing is triggered back.
void TFoptions::showActualState()
{
    updating_ = true;
    TMainForm& bar = shell_.toolbar();
    box(Page::Toolbar, QStringLiteral("Auto hide Toolbar"))->setChecked(bar.autoHide());
    box(Page::Toolbar, QStringLiteral("Transparent Toolbar"))->setChecked(bar.transparent());
    box(Page::Toolbar, QStringLiteral("Show Toolbar"))->setChecked(bar.isVisible());
    box(Page::Toolbar, QStringLiteral("Show 'Send to Target Display' Button"))->setChecked(bar.showSendButton());
    box(Page::Display, QStringLiteral("Show Target Display"))->setChecked(shell_.mirror().target().isVisible());
    box(Page::Display, QStringLiteral("Show Preview"))->setChecked(shell_.imageWindow().isVisible());
    updating_ = false;
}

// Runs on every WindowActivate. It rereads the settings and monitors, places the window, and
// refreshes the pages and the marker.
void TFoptions::activated()
{
    shell_.toolbar().setBringToFrontAllowed(false);
    const QList<platform::Monitor> list = platform::monitors();
    // One parse of the file for everything activation reads.
    const SettingsFile file(settings::mainFilePath());
    // Set on close, so the saved place is applied once on the next activation, converted from
    // desktop-frame to root coordinates.
    if (readPosition_) {
        readPosition_ = false;
        move(platform::desktopFrame().toRoot(QPoint(file.read(settings::key::optX), file.read(settings::key::optY))));
    }
    // With one monitor, source and target are both 0, and updateWarning() keeps the warning
    // hidden.
    if (list.size() < 2) {
        targetIndex_ = sourceIndex_ = 0;
    } else {
        targetIndex_ = platform::validDisplayIndex(file.read(settings::key::selectMonitor), int(list.size()));
        sourceIndex_ = 0;
    }
    setWindowTitle(QStringLiteral("Mirovex - Control Panel"));
    loadStartPage();
    showActualState();
    // Only the first activation shows Home and the cursor boxes; Home is skipped when openOn() has
    // already chosen a page.
    if (firstActivation_) {
        firstActivation_ = false;
        if (!pageAsked_)
            showPage(Page::Home);
        showCursorBoxes();
    }
    QList<QRect> displays;
    for (const platform::Monitor& m : list)
        displays.append(m.root);
    // Position and size come from pos() once a frame exists, otherwise from the plain geometry.
    const QRect frame = frameGeometry().isValid() ? QRect(pos(), size()) : geometry();
    // keptOnDisplay returns a top-left for the panel on the listed displays; the window moves only
    // when that differs from where it is.
    const QPoint kept = panel::keptOnDisplay(frame, displays);
    if (kept != frame.topLeft())
        move(kept);
    showDisplayButtons();
    followSession();
}

// Refreshes the switches before showing, then raises the window and asks for focus; when
// activation arrives, event() runs activated().
void TFoptions::open()
{
    showActualState();
    show();
    raise();
    activateWindow();
}

// Records that a page was asked for, so the first activation does not switch back to Home.
void TFoptions::openOn(Page page)
{
    pageAsked_ = true;
    showPage(page);
    open();
}

void TFoptions::toggle()
{
    if (isVisible())
        close();
    else
        open();
}

// The activation work runs before the base class handles the event, and the event is still passed
// on.
bool TFoptions::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        activated();
    return QWidget::event(event);
}

// Stored in desktop-frame coordinates, the inverse of the conversion activated() applies.
void TFoptions::writeClosingKeys()
{
    const QPoint at = platform::desktopFrame().fromRoot(pos());
    // Only the panel's own place: every setting it shows lives in the
    // settings, written when it changed.
    SettingsEdit(settings::mainFilePath()).set(settings::key::optX, at.x()).set(settings::key::optY, at.y()).commit();
}

// Saves the colour dialog's state and marks the place to be reread; settled values, the panel's
// place and the toolbar's settings are then written before the base class closes.
void TFoptions::closeEvent(QCloseEvent* event)
{
    // A failed write keeps the old file; nothing else depends on it.
    shell_.colorDialog().save(settingsPath(QStringLiteral("color.cld")));
    readPosition_ = true;
    // A drag still waiting for its timer is written now.
    settings::model().settle();
    writeClosingKeys();
    shell_.toolbar().saveAllSettings();
    shell_.toolbar().setBringToFrontAllowed(false);
    QWidget::closeEvent(event);
}

// Asks first; on Yes it stores the panel's place and leaves through the shell's orderly exit.
void TFoptions::exitApplication()
{
    ui::Message q;
    q.text = QStringLiteral("Are you sure you want to exit?");
    q.icon = QMessageBox::Question;
    q.buttons = QMessageBox::Yes | QMessageBox::No;
    shell_.toolbar().setBringToFrontAllowed(false);
    const bool yes = ui::ask(q, this) == QMessageBox::Yes;
    shell_.toolbar().setBringToFrontAllowed(true);
    if (!yes)
        return;
    writeClosingKeys();
    shell_.exitOrderly();
}

// Remembers whether the panel was shown and where, then hides it; bringBack() shows it again only
// if it was shown.
void TFoptions::putAway()
{
    awayShown_ = isVisible();
    awayAt_ = geometry().topLeft();
    if (awayShown_)
        hide();
}

void TFoptions::bringBack()
{
    // Returns unless the panel was visible when last put away; clearing the flag makes a second
    // Hide do nothing.
    if (!awayShown_)
        return;
    awayShown_ = false;
    show();
    // The window manager may place a window shown again anew.
    setGeometry(QRect(awayAt_, size()));
    raise();
}

bool TFoptions::eventFilter(QObject* watched, QEvent* event)
{
    // The capture window's Show hides the panel, and its Hide brings it back.
    if (watched == &shell_.captureWindow()) {
        if (event->type() == QEvent::Show)
            putAway();
        else if (event->type() == QEvent::Hide)
            bringBack();
    } else if (watched == hotkeyScroll_->viewport() && event->type() == QEvent::Wheel) {
        // One row a notch.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // One notch is 120 units of angle delta: two notches down (-240) with 24-pixel fields move
        // the bar 60 pixels down.
        const int notches = wheel->angleDelta().y() / 120;
        const int row = shell_.hotkeyEditor().field(hotkeys::Slot(0))->height() + 6;
        QScrollBar* bar = hotkeyScroll_->verticalScrollBar();
        bar->setValue(bar->value() - notches * row);
        // The event is consumed, so the scroll area does not scroll on its own as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// A left press on the panel's own background starts a move: a system move where the platform
// supports it, otherwise a manual drag.
void TFoptions::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Where the window manager can move it, it does; else we do.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    // The offset between the cursor and the window's top-left, kept while the button is held down.
    dragOffset_ = event->globalPosition().toPoint() - pos();
}

void TFoptions::mouseMoveEvent(QMouseEvent* event)
{
    // Moves only during a manual drag that started in mousePressEvent().
    if (dragOffset_)
        move(event->globalPosition().toPoint() - *dragOffset_);
}

// Ends any manual drag, so later moves no longer carry the window.
void TFoptions::mouseReleaseEvent(QMouseEvent*) { dragOffset_.reset(); }

} // namespace mirovex
