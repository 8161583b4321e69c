// The control panel: every source, start-up choice, cursor and focus
// setting, hotkey, display, reset and toolbar option in one window. Its
// controls call the commands and keys the rest of the program already has
// (the session, the toolbar's and the control menu's items, the key table);
// it keeps only its own: the active-source marker, the home page's picture,
// its place on the screen and what it writes when it closes.
#pragma once

#include "display/shell/panellogic.h"

#include <QImage>
#include <QWidget>

#include <utility>
#include <vector>

#include <array>
#include <functional>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QStackedWidget;
class QTimer;

namespace mirovex {

class StartController;

class TFoptions : public QWidget {
    Q_OBJECT
public:
    enum class Page { Home, Start, View, Hotkeys, Display, General, Toolbar };
    static constexpr int kPages = 7;

    // Made once at start, after every window it calls.
    explicit TFoptions(StartController& shell);
    ~TFoptions() override;

    // The tray icon, the control menu's "Control Panel": shown, on top and in
    // front, on the page it was left on.
    void open();
    void openOn(Page page);
    // The toolbar's "Control Panel": closes a shown panel, else opens it.
    void toggle();

    // Navigation: the page, its button highlighted, the bottom bar only on
    // the home page; the switches' captions and the hotkeys' fields are read
    // again.
    void showPage(Page page);
    Page page() const { return page_; }
    QPushButton* navigationButton(Page page) const { return nav_[std::size_t(page)]; }
    QPushButton* exitButton() const { return exitNav_; }
    QWidget* pageWidget(Page page) const;
    QWidget* bottomBar() const { return bottomBar_; }

    // A button of any page by its caption (or hint, for the picture
    // buttons); a switch by the caption beside it, on the page given.
    QAbstractButton* button(const QString& caption) const;
    QCheckBox* box(Page page, const QString& caption) const;
    QSlider* slider(const QString& caption) const;
    QLabel* sameDisplayWarning() const { return warning_; }
    // The display buttons "1" … "5" shown now.
    int displayButtonsShown() const;

    // The caption of the home-page button under the active-source marker.
    QString markedSource() const { return marked_; }

    // "Detect Displays": a label on every display for three seconds, the
    // panel away meanwhile. The labels' windows while they show.
    void detectDisplays();
    QList<QWidget*> detectWindows() const;
    bool detecting() const { return !labels_.isEmpty(); }
    // "Available Displays".
    void showAvailableDisplays();

    // "Select Image", "Select Color" (home page) and the cursor colours.
    void selectImage();
    void selectColour(panel::ColourButton which);
    QImage homePicture() const { return home_; }
    quint32 dotColour() const;
    quint32 crossColour() const;
    // The file "Select Image" reads; the open dialog by default. Empty:
    // cancelled.
    void setImageChooser(std::function<QString()> chooser) { chooseImage_ = std::move(chooser); }

    void resetMessages();
    void exitApplication();

    // While the screen is being selected or captured the panel is out of
    // sight; afterwards it comes back where it was, when it was shown.
    void putAway();
    void bringBack();

    // The home page's picture file and the colour dialog's files.
    static QString homePictureFile();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHome();
    QWidget* buildStart();
    QWidget* buildView();
    QWidget* buildHotkeys();
    QWidget* buildDisplay();
    QWidget* buildGeneral();
    QWidget* buildToolbar();
    QWidget* newPage(Page page, const QString& title);
    QPushButton* addButton(QWidget* parent, const QString& caption, std::function<void()> run);
    QCheckBox* addSwitch(QWidget* page, const QString& caption, const QPoint& at, std::function<void(bool)> changed);
    void activated();
    void loadStartPage();
    void showActualState();
    void refreshSwitchCaptions();
    void followSession();
    void placeMarker();
    void showHomePicture(const QImage& picture);
    bool storeHomePicture() const;
    void fillHome(quint32 colour);
    void selectTargetDisplay(int index);
    void showDisplayButtons();
    void updateWarning();
    void startupBox(int box, bool checked);
    void cursorBox(int kind, bool checked);
    // The cursor page's boxes and colours as the settings have them.
    void showCursorBoxes();
    // The focus slider and its label (the position in tens).
    void showFocusSize(int position);
    // A setting changed, in this window or another.
    void settingChanged(const QString& name);
    void writeClosingKeys();
    void endDetect();
    void question(const QString& text, bool& yes);
    void source(const std::function<void()>& run);

    StartController& shell_;
    std::array<QPushButton*, kPages> nav_{};
    QPushButton* exitNav_ = nullptr;
    QButtonGroup* navGroup_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* bottomBar_ = nullptr;
    QPushButton* runButton_ = nullptr;
    Page page_ = Page::Home;
    QLabel* homeLabel_ = nullptr;
    QImage home_;
    QWidget* marker_ = nullptr;
    QString marked_;
    QLabel* warning_ = nullptr;
    QLabel* focusValue_ = nullptr;
    // The cursor size sliders and the keys they show.
    std::vector<std::pair<const IntKey*, QSlider*>> sizeSliders_;
    QScrollArea* hotkeyScroll_ = nullptr;
    std::array<QPushButton*, 5> displayButtons_{};
    QPushButton* dotColourButton_ = nullptr;
    QPushButton* crossColourButton_ = nullptr;
    QList<QWidget*> labels_;
    QTimer* detectTimer_ = nullptr;
    std::function<QString()> chooseImage_;

    int sourceIndex_ = 0;
    int targetIndex_ = 0;
    bool firstActivation_ = true;
    bool readPosition_ = true;
    bool awayShown_ = false;
    QPoint awayAt_;
    bool pageAsked_ = false;
    bool updating_ = false; // the boxes are set from the state: nothing is written
    std::optional<QPoint> dragOffset_;
};

} // namespace mirovex
