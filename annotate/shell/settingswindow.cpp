/*
 * Builds the settings window: seven tabbed pages made in the constructor, a title row with its own
 * close button, and mouse handlers that drag the frameless window. open() snapshots the held
 * settings into remembered_ and fills the widgets from the model and the settings files. Some
 * controls write to the app's model as soon as they change, so the windows follow at once: theme,
 * colours, grid, "Hide Drawing", action and capture mode. takeFields copies the rest. OK (confirm)
 * takes the fields and writes pathB, the buttons file and the window objects, then runs
 * closeWindow. The X button and the window manager's close also run closeWindow, which saves the
 * main settings, hotkeys and close settings. dismiss() instead puts the snapshot back and writes
 * nothing.
 */
#include "annotate/shell/settingswindow.h"

#include "annotate/shell/annotateapp.h"

#include "annotate/board/boardmodel.h"
#include "annotate/board/selectionactions.h"
#include "common/settings/settingsfolder.h"
#include "common/ui/colordialog.h"
#include "common/ui/dialogs.h"
#include "common/ui/hotkeyfield.h"
#include "platform/hotkeys.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QMouseEvent>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace mirovex::annotate {

namespace {
// The visibility check boxes and the "Vidno" number each one stands for.
struct ButtonBox {
    const char* caption;
    int number;
};
// The array order is the order on the page; number minus kFirstButton is the index into
// notel::Buttons used by fill and confirm, so "Spray" (3) reads and writes visible[3 -
// kFirstButton].
constexpr ButtonBox kButtonBoxes[notel::kButtonCount] = {
    {"Freehand Arrow", 2}, {"Spray", 3},       {"Rectangle", 4},   {"Ellipse", 5},
    {"Line", 6},           {"Arrow", 7},       {"Draw Once", 8},   {"Undo", 9},
    {"Eraser", 10},        {"Select Area", 11}, {"Stamp", 12},     {"Text", 13},
    {"Marker", 14},        {"Clear All", 15},  {"Additional Menu ", 16}, {"Flood Fill", 17},
};

// The hotkey editors in their order on the page, and their keys.
struct HotkeyEditor {
    const char* caption;
    const char* key;
};
// The 21 editors are laid out in columns of 11 by makeHotkeysPage; each key string becomes a slot
// through notel::hotkeySlot.
constexpr HotkeyEditor kHotkeyEditors[] = {
    {"Desktop", "HotKey18"},   {"Pen ", "HotKey6"},           {"Highlighter", "HotKey9"}, {"Arrow", "HotKey13"},
    {"Spray", "HotKey8"},      {"Flood Fill", "HotKey210"},   {"Rectangle", "HotKey10"},  {"Ellipse", "HotKey11"},
    {"Line", "HotKey12"},      {"Freehand Arrow", "HotKey7"}, {"Grid", "HotKey17"},       {"Text", "HotKey14"},
    {"Stamp", "HotKey1"},      {"Eraser", "HotKey15"},        {"Undo", "HotKey3"},        {"Clear All", "HotKey2"},
    {"Draw Once", "HotKey4"},  {"Settings", "HotKey220"},     {"Screenshot", "HotKey5"},  {"Show Toolbar", "HotKey16"},
    {"Freeze Desktop", "HotKey300"},
};

void paintSwatch(QPushButton* swatch, quint32 value)
{
    // The packed value becomes a QColor through colourFromValue, and its name goes into a style
    // sheet, so the button shows the colour as its background.
    const QColor c = colourFromValue(value);
    swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #808080;").arg(c.name()));
}

QPushButton* swatchButton()
{
    auto* b = new QPushButton;
    b->setFixedSize(48, 22);
    return b;
}
} // namespace

TfSettings::TfSettings(AnnotateApp& app)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), app_(app)
{
    // The window is frameless, so the title label and the X button in the head row stand in for a
    // title bar.
    setObjectName(QStringLiteral("TfSettings"));
    setWindowTitle(QStringLiteral("Mirovex Vidizizu"));
    setFixedSize(756, 612);
    auto* outer = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Settings"));
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    title->setFont(f);
    head->addWidget(title);
    head->addStretch();
    auto* close = new QPushButton(QStringLiteral("X"));
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setFixedSize(28, 24);
    connect(close, &QPushButton::clicked, this, &TfSettings::closeWindow);
    head->addWidget(close);
    outer->addLayout(head);

    tabs_ = new QTabWidget;
    tabs_->addTab(makeButtonsPage(), QStringLiteral("  Visible buttons"));
    tabs_->addTab(makeInterfacePage(), QStringLiteral("  Interface"));
    tabs_->addTab(makeGeneralPage(), QStringLiteral("  General"));
    tabs_->addTab(makeHotkeysPage(), QStringLiteral("  Hotkeys"));
    tabs_->addTab(makeAreaPage(), QStringLiteral("  Selected Area"));
    tabs_->addTab(makeGridPage(), QStringLiteral("  Grid"));
    tabs_->addTab(makeMousePage(), QStringLiteral("  Mouse"));
    outer->addWidget(tabs_, 1);

    auto* foot = new QHBoxLayout;
    foot->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("OkButton"));
    connect(ok, &QPushButton::clicked, this, &TfSettings::confirm);
    foot->addWidget(ok);
    outer->addLayout(foot);

    // The window objects must be loaded before the theme check below reads their icon colour.
    notel::loadWindowObjects(settingsFolder(), objects_);
    // "NotelB.cfg" only records the icon colour; the icon colour panel keeps
    // it for the themes that do not fix it.
    const int theme = app_.values().chfPanel;
    // Under Custom or User defined, the icon colour from the loaded objects replaces fIkona in the
    // model; under Dark or Light the fixed theme colour stays.
    if (theme == notel::Custom || theme == notel::UserDefined)
        app_.settings().set(&notel::MainSettings::fIkona, objects_.iconPanel.color);
}

QWidget* TfSettings::makeButtonsPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto* pen = new QCheckBox(QStringLiteral("Pen 1 [ Default ]"));
    pen->setChecked(true);
    pen->setEnabled(false);
    grid->addWidget(pen, 0, 0);
    // cell is i + 1 because the disabled Pen box takes cell 0. The row is cell % 9 and the column
    // is cell / 9, so i = 8 (cell 9) goes to row 0, column 1, and i = 15 (cell 16) to row 7,
    // column 1. This leaves rows 9 and up free for the buttons.
    for (int i = 0; i < notel::kButtonCount; ++i) {
        buttons_[std::size_t(i)] = new QCheckBox(QString::fromLatin1(kButtonBoxes[i].caption));
        const int cell = i + 1;
        grid->addWidget(buttons_[std::size_t(i)], cell % 9, cell / 9);
    }
    auto* all = new QPushButton(QStringLiteral("Select All"));
    // Select All and Invert Selection only change the boxes; visibility is written only by
    // confirm.
    connect(all, &QPushButton::clicked, this, [this] {
        for (QCheckBox* b : buttons_)
            b->setChecked(true);
    });
    auto* invert = new QPushButton(QStringLiteral("Invert Selection"));
    connect(invert, &QPushButton::clicked, this, [this] {
        for (QCheckBox* b : buttons_)
            b->setChecked(!b->isChecked());
    });
    minimal_ = new QCheckBox(QStringLiteral("Minimalistic"));
    grid->addWidget(all, 10, 0);
    grid->addWidget(invert, 10, 1);
    grid->addWidget(minimal_, 11, 0);
    grid->setRowStretch(12, 1);
    return page;
}

QWidget* TfSettings::makeInterfacePage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* box = new QGroupBox(QStringLiteral("ToolBar Color Theme"));
    auto* row = new QHBoxLayout(box);
    // The radio ids are the notel theme values, so theme_->button(chfPanel) finds the matching
    // radio in fill and after the icon box changes the theme.
    theme_ = new QButtonGroup(this);
    const std::pair<const char*, int> themes[] = {
        {"Dark", notel::Dark}, {"Light", notel::Light}, {"Custom", notel::Custom}, {"User defined", notel::UserDefined}};
    for (const auto& [caption, id] : themes) {
        auto* r = new QRadioButton(QString::fromLatin1(caption));
        theme_->addButton(r, id);
        row->addWidget(r);
    }
    panelSwatch_ = swatchButton();
    row->addWidget(panelSwatch_);
    v->addWidget(box);
    connect(panelSwatch_, &QPushButton::clicked, this, [this] {
        pickColour(&notel::MainSettings::fPanel, panelSwatch_);
    });
    // Dark and Light also set fixed panel and icon colours. Custom and User defined only change
    // chfPanel and keep the current colours. The swatches are then repainted from the model.
    connect(theme_, &QButtonGroup::idClicked, this, [this](int id) {
        // The fixed themes colour the toolbar and its icons at once: the
        // toolbar follows the held values.
        app_.settings().edit([id](notel::MainSettings& s) {
            s.chfPanel = id;
            if (id == notel::Dark) {
                s.fPanel = notel::kDarkPanel;
                s.fIkona = notel::kDarkIcon;
            } else if (id == notel::Light) {
                s.fPanel = notel::kLightPanel;
                s.fIkona = notel::kLightIcon;
            }
        });
        const notel::MainSettings& s = app_.values();
        paintSwatch(panelSwatch_, s.fPanel);
        paintSwatch(iconSwatch_, s.fIkona);
    });

    auto* icon = new QHBoxLayout;
    icon->addWidget(new QLabel(QStringLiteral("Icon background color")));
    iconSwatch_ = swatchButton();
    icon->addWidget(iconSwatch_);
    auto* select = new QPushButton(QStringLiteral("Select color"));
    connect(select, &QPushButton::clicked, this, [this] { pickColour(&notel::MainSettings::fIkona, iconSwatch_); });
    // Clicking the swatch works like the Select color button beside it.
    connect(iconSwatch_, &QPushButton::clicked, select, &QPushButton::click);
    icon->addWidget(select);
    icon->addStretch();
    v->addLayout(icon);
    smooth_ = new QCheckBox(QStringLiteral("Smooth Dropdown ToolBar"));
    v->addWidget(smooth_);
    iconToolColour_ = new QCheckBox(QStringLiteral("Icon with Tool Color"));
    // Ticked means Custom and unticked means User defined. A click under Dark or Light therefore
    // also leaves the fixed theme, and the theme radio is moved to match.
    connect(iconToolColour_, &QCheckBox::clicked, this, [this](bool on) {
        app_.settings().set(&notel::MainSettings::chfPanel, on ? notel::Custom : notel::UserDefined);
        if (QAbstractButton* b = theme_->button(app_.values().chfPanel))
            b->setChecked(true);
    });
    v->addWidget(iconToolColour_);
    v->addStretch();
    return page;
}

QWidget* TfSettings::makeGeneralPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    curved_ = new QCheckBox(QStringLiteral("Curved Lines"));
    clearOn_ = new QCheckBox(QStringLiteral("Hide Drawing on Toolbar Minimize"));
    connect(clearOn_, &QCheckBox::clicked, this,
            [this](bool on) { app_.settings().set(&notel::MainSettings::clearOn, on ? 1 : 0); });
    v->addWidget(curved_);
    v->addWidget(clearOn_);
    auto* messages = new QPushButton(QStringLiteral("Reset Messages"));
    messages->setObjectName(QStringLiteral("ResetMessages"));
    connect(messages, &QPushButton::clicked, this, &TfSettings::resetMessages);
    auto* reset = new QPushButton(QStringLiteral("Reset All Settings"));
    reset->setObjectName(QStringLiteral("ResetAll"));
    connect(reset, &QPushButton::clicked, &app_, &AnnotateApp::resetAllSettings);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(messages);
    buttons->addWidget(reset);
    buttons->addStretch();
    v->addLayout(buttons);
    // Kept for their place on the page; the display program owns start-up.
    auto* load = new QCheckBox(QStringLiteral("Load at System Startup"));
    auto* show = new QCheckBox(QStringLiteral("Show ToolBar on Start"));
    load->setEnabled(false);
    show->setEnabled(false);
    v->addWidget(load);
    v->addWidget(show);
    v->addStretch();
    return page;
}

QWidget* TfSettings::makeHotkeysPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    int row = 0;
    for (const HotkeyEditor& e : kHotkeyEditors) {
        auto* field = new ui::HotkeyField;
        // The field turns key codes into base keysyms through the app's key grabber; the second
        // member is left empty.
        field->setKeyboard({[this](std::uint32_t code) { return app_.grabber().baseKeysym(code); }, {}});
        field->setFixedWidth(170);
        auto* status = new QLabel;
        status->setStyleSheet(QStringLiteral("color: #a00000;"));
        // Each group of 11 editors takes three grid columns (caption, field, status). Entry 13
        // ("Eraser") lands at row 13 % 11 = 2, column (13 / 11) * 3 = 3.
        const int column = (row / 11) * 3;
        grid->addWidget(new QLabel(QString::fromLatin1(e.caption)), row % 11, column);
        grid->addWidget(field, row % 11, column + 1);
        grid->addWidget(status, row % 11, column + 2);
        // hotkeyFields_ and hotkeyStatus_ grow together, so the same index pairs a slot with its
        // status label in updateHotkeyStatus.
        hotkeyFields_.emplace_back(notel::hotkeySlot(e.key), field);
        hotkeyStatus_.push_back(status);
        ++row;
    }
    // The printed list belongs to the display program's hotkey window.
    auto* print = new QPushButton(QStringLiteral("Print Hotkeys"));
    print->setEnabled(false);
    // Row 11 is just below the first column's rows 0 to 10.
    grid->addWidget(print, 11, 0);
    grid->setRowStretch(12, 1);
    return page;
}

QWidget* TfSettings::makeAreaPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* names = new QGridLayout;
    names->addWidget(new QLabel(QStringLiteral("File Name: ")), 0, 0);
    name_ = new QLineEdit;
    names->addWidget(name_, 0, 1);
    names->addWidget(new QLabel(QStringLiteral("+ Starting Counter")), 0, 2);
    counter_ = new QSpinBox;
    counter_->setRange(0, 999999999);
    names->addWidget(counter_, 0, 3);
    names->addWidget(new QLabel(QStringLiteral("File Type:")), 1, 0);
    type_ = new QComboBox;
    type_->addItems({QStringLiteral("JPG - JPG/JPEG Format"), QStringLiteral("PNG - Portable Network Graphics"),
                     QStringLiteral("BMP - Windows Bitmap")});
    names->addWidget(type_, 1, 1, 1, 3);
    names->addWidget(new QLabel(QStringLiteral("Destination Directory: ")), 2, 0);
    folder_ = new QLineEdit;
    folder_->setReadOnly(true);
    names->addWidget(folder_, 2, 1, 1, 2);
    auto* browse = new QPushButton(QStringLiteral("Browse"));
    names->addWidget(browse, 2, 3);
    v->addLayout(names);
    preview_ = new QLabel;
    preview_->setObjectName(QStringLiteral("NamePreview"));
    v->addWidget(preview_);
    auto* openFolder = new QPushButton(QStringLiteral("Open Images Folder "));
    v->addWidget(openFolder, 0, Qt::AlignLeft);
    // The name preview is rebuilt after any change to the name, the counter or the type.
    connect(name_, &QLineEdit::textChanged, this, &TfSettings::updatePreview);
    connect(counter_, &QSpinBox::valueChanged, this, &TfSettings::updatePreview);
    connect(type_, &QComboBox::currentIndexChanged, this, &TfSettings::updatePreview);
    connect(browse, &QPushButton::clicked, this, [this] {
        QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Select folder to quick save image"),
                                                        folder_->text());
        // An empty answer (the dialog cancelled) leaves the folder as it was; a chosen folder gets
        // a trailing slash.
        if (dir.isEmpty())
            return;
        folder_->setText(withTrailingSlash(dir));
        updatePreview();
    });
    connect(openFolder, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder_->text())); });

    auto* actions = new QGroupBox(QStringLiteral("Action"));
    auto* av = new QVBoxLayout(actions);
    action_ = new QButtonGroup(this);
    const std::pair<const char*, int> kinds[] = {{"Copy Selection to Clipboard", notel::Clipboard},
                                                 {"Save Selection as Image", notel::Save},
                                                 {"Send Selection by Email", notel::Email},
                                                 {"Print", notel::Print}};
    for (const auto& [caption, id] : kinds) {
        auto* r = new QRadioButton(QString::fromLatin1(caption));
        action_->addButton(r, id);
        av->addWidget(r);
    }
    previewAction_ = new QCheckBox(QStringLiteral("Preview"));
    av->addWidget(previewAction_);
    // The action is stored at once and Preview is unticked, so takeFields keeps the chosen action
    // instead of replacing it with Preview.
    connect(action_, &QButtonGroup::idClicked, this, [this](int id) {
        app_.settings().set(&notel::MainSettings::selectType, id);
        previewAction_->setChecked(false);
    });
    v->addWidget(actions);
    auto* modes = new QGroupBox(QStringLiteral("Capture"));
    auto* mv = new QVBoxLayout(modes);
    capture_ = new QButtonGroup(this);
    auto* area = new QRadioButton(QStringLiteral("Capture the Selected Area"));
    auto* full = new QRadioButton(QStringLiteral("Capture the Entire Screen"));
    // The ids are stored directly as fullDesk: 0 captures the selected area, 1 the entire screen.
    capture_->addButton(area, 0);
    capture_->addButton(full, 1);
    mv->addWidget(area);
    mv->addWidget(full);
    connect(capture_, &QButtonGroup::idClicked, this,
            [this](int id) { app_.settings().set(&notel::MainSettings::fullDesk, id); });
    v->addWidget(modes);
    v->addStretch();
    return page;
}

QWidget* TfSettings::makeGridPage()
{
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    gridX_ = new QSpinBox;
    gridX_->setObjectName(QStringLiteral("MrezaX"));
    gridY_ = new QSpinBox;
    // Both spin boxes take the range given by notel::b::mrezaX.
    for (QSpinBox* s : {gridX_, gridY_})
        s->setRange(notel::b::mrezaX.min, notel::b::mrezaX.max);
    g->addWidget(new QLabel(QStringLiteral("Horizontal Spacing")), 0, 0);
    g->addWidget(gridX_, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Vertical Spacing")), 1, 0);
    g->addWidget(gridY_, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Line Color")), 2, 0);
    gridSwatch_ = swatchButton();
    g->addWidget(gridSwatch_, 2, 1);
    auto* select = new QPushButton(QStringLiteral("Select color"));
    g->addWidget(select, 2, 2);
    connect(select, &QPushButton::clicked, this, [this] { pickColour(&notel::MainSettings::mrezaBarva, gridSwatch_); });
    connect(gridSwatch_, &QPushButton::clicked, select, &QPushButton::click);
    // The board's grid follows while the window is open.
    connect(gridX_, &QSpinBox::valueChanged, this, [this](int v) { app_.settings().set(&notel::MainSettings::mrezaX, v); });
    connect(gridY_, &QSpinBox::valueChanged, this, [this](int v) { app_.settings().set(&notel::MainSettings::mrezaY, v); });
    g->setRowStretch(3, 1);
    g->setColumnStretch(3, 1);
    return page;
}

QWidget* TfSettings::makeMousePage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* box = new QGroupBox(QStringLiteral("On Right Button Click"));
    auto* bv = new QVBoxLayout(box);
    mainMenu_ = new QRadioButton(QStringLiteral("Show Main Menu"));
    extraMenu_ = new QRadioButton(QStringLiteral("Show Additional Menu"));
    bv->addWidget(mainMenu_);
    bv->addWidget(extraMenu_);
    v->addWidget(box);
    v->addStretch();
    return page;
}

void TfSettings::pickColour(quint32 notel::MainSettings::*field, QPushButton* swatch)
{
    // The field is given as a member pointer, so one routine serves the panel, icon and grid
    // colours. A cancelled dialog leaves the model and the swatch unchanged.
    const std::optional<QColor> chosen = app_.chooseColour(colourFromValue(app_.values().*field), this);
    if (!chosen)
        return;
    app_.settings().set(field, colourValue(*chosen));
    // The swatch is repainted from the value the model now holds, not from the dialog's colour.
    paintSwatch(swatch, app_.values().*field);
}

void TfSettings::open(Page page)
{
    // The snapshot and the refill happen only when the window is hidden. Opening it again while
    // shown keeps unsaved edits and only switches the page.
    if (!isVisible()) {
        remembered_ = app_.values();
        fill();
    }
    // Page values are used as tab indices, in the order the tabs were added.
    tabs_->setCurrentIndex(int(page));
    const bool was = isVisible();
    if (!was) {
        // Centred on the display the presenter draws on, whole on it where
        // it fits: away from the toolbar, which keeps to the display's side.
        const QRect display = app_.workDisplay();
        const QRect r = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), display);
        // The top-left corner is kept on the display when the window is larger than it. On a
        // 700x500 display at (0,0), alignedRect gives (-28,-56) for the 756x612 window, which is
        // clamped to (0,0).
        move(std::max(r.left(), display.left()), std::max(r.top(), display.top()));
    }
    show();
    raise();
    activateWindow();
    // opened is emitted only on the first show, not when an open window only changes page.
    if (!was)
        emit opened();
}

void TfSettings::fill()
{
    const notel::MainSettings& s = app_.values();
    // Visibility comes from the pathC file, not from the model.
    const notel::Buttons visible = notel::loadButtons(notel::pathC());
    for (int i = 0; i < notel::kButtonCount; ++i)
        buttons_[std::size_t(i)]->setChecked(visible[std::size_t(kButtonBoxes[i].number - notel::kFirstButton)]);
    minimal_->setChecked(s.minimalistic);
    if (QAbstractButton* b = theme_->button(s.chfPanel))
        b->setChecked(true);
    paintSwatch(panelSwatch_, s.panelColour());
    paintSwatch(iconSwatch_, s.fIkona);
    smooth_->setChecked(s.smooth);
    // The box stands for custom against user defined; under a fixed theme
    // it shows what it last held.
    const bool ownTheme = s.chfPanel == notel::Custom || s.chfPanel == notel::UserDefined;
    // Under Dark or Light the box shows the state saved in the window objects.
    iconToolColour_->setChecked(ownTheme ? s.chfPanel == notel::Custom : objects_.iconToolColour.checked);
    curved_->setChecked(s.curved);
    clearOn_->setChecked(s.clearOn != 0);
    // The editors are filled from the hotkey file, and each status label then shows its slot's
    // current registry status.
    const notel::Hotkeys keys = notel::loadHotkeys(notel::hotkeyPath());
    for (const auto& [slot, field] : hotkeyFields_)
        field->setShortcut(keys.keys[std::size_t(slot)]);
    updateHotkeyStatus();
    name_->setText(s.imageName);
    counter_->setValue(s.imageCounter);
    type_->setCurrentIndex(s.imgType);
    folder_->setText(s.imageSavePath);
    previewAction_->setChecked(s.selectType == notel::Preview);
    if (QAbstractButton* b = action_->button(s.selectType))
        b->setChecked(true);
    // Offered as the selection menu offers it: once a mail program is known
    // to be there.
    action_->button(notel::Email)->setVisible(app_.selectionActions().mail().known().value_or(false));
    if (QAbstractButton* b = capture_->button(s.fullDesk))
        b->setChecked(true);
    gridX_->setValue(s.mrezaX);
    gridY_->setValue(s.mrezaY);
    paintSwatch(gridSwatch_, s.mrezaBarva);
    (s.rbmb ? mainMenu_ : extraMenu_)->setChecked(true);
    updatePreview();
}

void TfSettings::updateHotkeyStatus()
{
    for (std::size_t i = 0; i < hotkeyFields_.size(); ++i)
        hotkeyStatus_[i]->setText(QString::fromUtf8(hotkey::statusText(app_.hotkeyStatus(hotkeyFields_[i].first))));
}

QString TfSettings::namePreview() const { return preview_->text(); }

void TfSettings::updatePreview()
{
    // The preview uses the same safeImageName cleaning that takeFields stores, so it shows the
    // name that will be used.
    preview_->setText(notel::nextNamePreview(notel::safeImageName(name_->text()), counter_->value(),
                                             type_->currentIndex()));
}

void TfSettings::takeFields()
{
    // Every window follows the held values as they are taken.
    app_.settings().edit([this](notel::MainSettings& s) {
        s.imageName = notel::safeImageName(name_->text());
        s.imageCounter = counter_->value();
        s.imgType = type_->currentIndex();
        s.imageSavePath = withTrailingSlash(folder_->text());
        s.smooth = smooth_->isChecked();
        s.curved = curved_->isChecked();
        s.minimalistic = minimal_->isChecked();
        s.rbmb = mainMenu_->isChecked();
        // Preview is itself a selectType value: a ticked box overrides the action radio. If the
        // box is unticked while Preview is stored, the value falls back to Clipboard.
        if (previewAction_->isChecked())
            s.selectType = notel::Preview;
        else if (s.selectType == notel::Preview)
            s.selectType = notel::Clipboard; // preview switched off: the first action
    });
}

void TfSettings::confirm()
{
    // Compared before takeFields, because takeFields overwrites minimalistic.
    const bool layoutChanged = minimal_->isChecked() != app_.values().minimalistic;
    takeFields();
    // The drawing tools moved between the column and the strip: Desktop
    // is current, and no button stays pressed where its tool no longer is.
    if (layoutChanged)
        app_.chooseTool(DesktopTool);
    // The OK settings go to pathB first; closeWindow then writes the main and close settings to
    // the same file.
    notel::saveOkSettings(notel::pathB(), app_.values());
    notel::Buttons visible{};
    for (int i = 0; i < notel::kButtonCount; ++i)
        visible[std::size_t(kButtonBoxes[i].number - notel::kFirstButton)] = buttons_[std::size_t(i)]->isChecked();
    notel::saveButtons(notel::pathC(), visible);
    const notel::MainSettings& s = app_.values();
    objects_.iconPanel.color = s.fIkona;
    objects_.theme = {s.chfPanel, s.panelColour()};
    objects_.iconToolColour.checked = iconToolColour_->isChecked();
    notel::saveWindowObjects(settingsFolder(), objects_);
    closeWindow();
}

void TfSettings::closeWindow()
{
    // A second call made while a close is in progress returns at once, so the saves are not
    // repeated.
    if (closing_)
        return;
    closing_ = true;
    takeFields();
    notel::saveMainSettings(notel::pathB(), app_.values());
    // Starts from the app's current hotkeys, so slots without an editor keep their keys;
    // setHotkeys then registers and writes the set.
    notel::Hotkeys keys = app_.hotkeys();
    for (const auto& [slot, field] : hotkeyFields_)
        keys.keys[std::size_t(slot)] = field->shortcut();
    app_.setHotkeys(keys);
    notel::saveCloseSettings(notel::pathB(), app_.values());
    hide();
    closing_ = false;
    emit closed();
}

void TfSettings::dismiss()
{
    // A hidden window is left alone. Otherwise the snapshot taken by open() replaces the held
    // settings, which undoes the changes written at once, and nothing is saved.
    if (!isVisible())
        return;
    app_.settings().replace(remembered_);
    hide();
    emit closed();
}

void TfSettings::resetMessages()
{
    ui::Message m;
    m.caption = notel::kCaption;
    m.text = QStringLiteral("Reset all messages ?");
    m.icon = QMessageBox::Question;
    m.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    // Cancelling or closing the question changes nothing. OK clears optIkonAgain in pathB and both
    // flags in pathA, the latter in one commit.
    if (ui::ask(m, this) != QMessageBox::Ok)
        return;
    writeSetting(notel::pathB(), notel::b::optIkonAgain, 0);
    SettingsEdit(notel::pathA()).set(notel::a::optAutohide, false).set(notel::a::optDelete, false).commit();
}

void TfSettings::mousePressEvent(QMouseEvent* event)
{
    // Buttons other than the left one go to the base class.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dragging_ = true;
    // The offset between the pointer and the window's corner is kept, so a drag moves the window
    // without a jump.
    dragOffset_ = event->globalPosition().toPoint() - pos();
}

void TfSettings::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_)
        move(event->globalPosition().toPoint() - dragOffset_);
}

void TfSettings::mouseReleaseEvent(QMouseEvent* event)
{
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

void TfSettings::closeEvent(QCloseEvent* event)
{
    // The window manager's close is the close button.
    event->ignore();
    closeWindow();
}

} // namespace mirovex::annotate
