/*
 * Builds the two popup menus and keeps their ticks in step with the shared settings model. Each
 * menu writes a change into the model and then to the settings file at pathB. Each also listens to
 * the model's changed signal and its own aboutToShow, and calls refresh there, which reads the
 * held values back into ticks, texts and visibility. Anything beyond the board and its commands
 * comes in through MenuHooks, and an unset hook leaves its item doing nothing. The selection menu
 * also keeps a SelectionState, so the action ticked before Preview survives while Preview is
 * stored.
 */
#include "annotate/commands/menus.h"

#include "common/program/userguide.h"

#include "annotate/board/board.h"
#include "annotate/commands/boardcommands.h"
#include "common/program/commandline.h"
#include "common/settings/settingsfile.h"
#include "common/ui/dialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace mirovex::annotate {

// An unknown stored value reads as Preview. With Preview, the ticked action is the earlier one if
// it is a real action other than Preview, else Clipboard. Examples: (Preview, Save) gives {Save,
// true}; (Preview, Preview) gives {Clipboard, true}; (Print, anything) gives {Print, false}.
SelectionState selectionStateFor(int selectType, int tickedBefore)
{
    if (!notel::isSelectAction(selectType))
        selectType = notel::Preview;
    if (selectType == notel::Preview) {
        const bool known = notel::isSelectAction(tickedBefore) && tickedBefore != notel::Preview;
        return {known ? tickedBefore : int(notel::Clipboard), true};
    }
    return {selectType, false};
}

// With Preview on, the stored value says nothing about the ticked action. refresh therefore passes
// the old tick back into selectionStateFor.
int selectTypeOf(const SelectionState& s) { return s.preview ? int(notel::Preview) : s.ticked; }

namespace {
// Appends the slot's key after a tab, so the menu shows it as a shortcut column. With no hook, or
// no key set, the text stays bare.
QString withKey(const QString& text, const MenuHooks& hooks, const char* slot)
{
    const QString key = hooks.hotkeyText ? hooks.hotkeyText(slot) : QString();
    return key.isEmpty() ? text : text + QLatin1Char('\t') + key;
}

// Compares only the text before the tab, so an item is found by its plain text whether or not a
// key was appended. findChildren searches recursively, which includes submenu items. Returns null
// when nothing matches.
QAction* findItem(const QMenu& menu, const QString& text)
{
    for (QAction* a : menu.findChildren<QAction*>()) {
        if (a->text().section(QLatin1Char('\t'), 0, 0) == text)
            return a;
    }
    return nullptr;
}
} // namespace

TToolbarMenu::TToolbarMenu(TfBoard& board, BoardCommands& commands, notel::Model& settings, QString pathB,
                           MenuHooks hooks)
    : board_(board), commands_(commands), model_(settings), settings_(settings.get()), pathB_(std::move(pathB)),
      hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("PopupMenu1"));
    // Wraps a hook copy in a slot that skips it when empty at trigger time.
    auto call = [](const std::function<void()>& f) {
        return [f] {
            if (f)
                f();
        };
    };
    settingsItem_ = addAction(QStringLiteral("Settings"), this, call(hooks_.openSettings));
    QMenu* autoHide = addMenu(QStringLiteral("Auto Hide Toolbar"));
    afterSeconds_ = autoHide->addAction(QStringLiteral("After a Few Seconds"));
    untilFocus_ = autoHide->addAction(QStringLiteral("Until Another App Is in Focus"));
    onMouseDown_ = autoHide->addAction(QStringLiteral("On Mouse Down"));
    // The three auto-hide modes are independent ticks rather than an exclusive group, and each is
    // stored on its own.
    for (QAction* a : {afterSeconds_, untilFocus_, onMouseDown_})
        a->setCheckable(true);
    // Each item passes the file key that matches its field's type: hideSek and hideMdwn are stored
    // as ints, untilFokus as a bool.
    connect(afterSeconds_, &QAction::triggered, this,
            [this](bool on) { storeAutoHide(afterSeconds_, &notel::b::hideSek, nullptr, on); });
    connect(untilFocus_, &QAction::triggered, this,
            [this](bool on) { storeAutoHide(untilFocus_, nullptr, &notel::b::untilFokus, on); });
    connect(onMouseDown_, &QAction::triggered, this,
            [this](bool on) { storeAutoHide(onMouseDown_, &notel::b::hideMdwn, nullptr, on); });
    addAction(QStringLiteral("Minimize to Tray"), this, call(hooks_.putAway));
    addSeparator();
    addAction(QStringLiteral("New Blank Page"), this, [this] { commands_.newBlankPage(); });
    closePage_ = addAction(QStringLiteral("Close Blank Page"), this, [this] { commands_.closeBlankPage(); });
    // Shown although its hotkey has no key by default: without it a
    // presenter who set no key could not freeze at all.
    freeze_ = addAction(QStringLiteral("Freeze Desktop"), this, [this] { commands_.toggleFreeze(); });
    freeze_->setCheckable(true);
    clearAll_ = addAction(QStringLiteral("Clear All"), this, [this] { commands_.clearAll(); });
    clearOn_ = addAction(QStringLiteral("Hide Drawing on Toolbar Minimize"));
    clearOn_->setCheckable(true);
    connect(clearOn_, &QAction::triggered, this, [this](bool on) {
        // The model is set first and the file is then written from settings_, so the file gets the
        // value the model holds.
        model_.set(&notel::MainSettings::clearOn, on ? 1 : 0);
        writeSetting(pathB_, notel::b::clearOn, settings_.clearOn);
    });
    QMenu* screenshot = addMenu(QStringLiteral("Screenshot"));
    screenshot->addAction(QStringLiteral("Copy selection to Clipboard"), this, [this] {
        model_.set(&notel::MainSettings::selectType, int(notel::Clipboard));
        writeSetting(pathB_, notel::b::selectType, settings_.selectType);
    });
    screenshot->addAction(QStringLiteral("Save selection as image"), this, [this] {
        model_.set(&notel::MainSettings::selectType, int(notel::Save));
        writeSetting(pathB_, notel::b::selectType, settings_.selectType);
    });
    screenshot->addAction(QStringLiteral("Configure Save selection as image"), this,
                          call(hooks_.openQuickSaveSettings));
    // The Screenshot submenu is built but hidden; item() can still find its entries.
    screenshot->menuAction()->setVisible(false);
    addSeparator();
    exportSketch_ = addAction(QStringLiteral("Export Sketch"), this, [this] { commands_.exportSketch(); });
    exportSketch_->setVisible(false);
    exportSketch_->setEnabled(false);
    addAction(QStringLiteral("Open Images Folder"), this, [this] { commands_.openImagesFolder(); });
    grid_ = addAction(QStringLiteral("Grid"));
    grid_->setCheckable(true);
    connect(grid_, &QAction::triggered, this, [this](bool on) { board_.setGrid(on); });
    restart_ = addAction(QStringLiteral("Restart Sequence..."), this, call(hooks_.restartSequence));
    addSeparator();
    addAction(QStringLiteral("User Guide"), this, [this] {
        // An empty path means no guide was found, and the item then does nothing. When the openUrl
        // hook is set, it is used in place of QDesktopServices.
        const QString guide = findUserGuide(QCoreApplication::applicationDirPath(), sourceUserGuide());
        if (guide.isEmpty())
            return;
        if (hooks_.openUrl)
            hooks_.openUrl(QUrl::fromLocalFile(guide));
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(guide));
    });
    addAction(QStringLiteral("About"), this, [] {
        ui::ask({QStringLiteral("About"),
                 QStringLiteral("Mirovex - Vidizizu\nVersion %1").arg(QLatin1String(programVersion()))});
    });
    addSeparator();
    addAction(QStringLiteral("Close Vidizizu"), this, call(hooks_.closeProgram));
    // Refreshing on each open picks up state the model signal does not report, such as page mode,
    // freeze, grid and hotkey texts.
    connect(this, &QMenu::aboutToShow, this, [this] {
        if (hooks_.hideStripAndPanel)
            hooks_.hideStripAndPanel();
        refresh();
    });
    // The ticks follow the held values, whichever window changed them.
    connect(&model_, &notel::Model::changed, this, [this](notel::Aspect a) {
        // Only these aspects affect this menu's ticks; any other aspect is ignored.
        if (a == notel::Aspect::ClearOn || a == notel::Aspect::AutoHide)
            refresh();
    });
    // Sets ticks and texts before the first show.
    refresh();
}

// Which field changes is chosen by comparing a with the three items, not from the keys. Each
// caller above passes exactly one non-null key, and the file write uses that key. Example: ticking
// On Mouse Down sets hideMdwn to 1, writes 1 under hideMdwn and shows the notice; unticking it
// writes 0 and shows nothing.
void TToolbarMenu::storeAutoHide(QAction* a, const IntKey* intKey, const BoolKey* boolKey, bool on)
{
    model_.edit([&](notel::MainSettings& s) {
        if (a == afterSeconds_)
            s.hideSek = on ? 1 : 0;
        else if (a == untilFocus_)
            s.untilFokus = on;
        else
            s.hideMdwn = on ? 1 : 0;
    });
    if (intKey)
        writeSetting(pathB_, *intKey, on ? 1 : 0);
    if (boolKey)
        writeSetting(pathB_, *boolKey, on);
    // The notice appears only when a mode is switched on.
    if (on && hooks_.autoHideNotice)
        hooks_.autoHideNotice();
}

// Sets only texts, ticks and visibility from current state, so repeated calls give the same
// result.
void TToolbarMenu::refresh()
{
    settingsItem_->setText(withKey(QStringLiteral("Settings"), hooks_, "HotKey220"));
    clearAll_->setText(withKey(QStringLiteral("Clear All"), hooks_, "HotKey2"));
    grid_->setText(withKey(QStringLiteral("Grid"), hooks_, "HotKey17"));
    afterSeconds_->setChecked(settings_.hideSek != 0);
    untilFocus_->setChecked(settings_.untilFokus);
    onMouseDown_->setChecked(settings_.hideMdwn != 0);
    // Close Blank Page shows only in page mode.
    closePage_->setVisible(board_.model().pageMode());
    freeze_->setChecked(commands_.frozen());
    clearOn_->setChecked(settings_.clearOn != 0);
    grid_->setChecked(board_.grid());
    // Hidden when the hook is unset or reports no chosen sequence.
    restart_->setVisible(hooks_.sequenceChosen && hooks_.sequenceChosen());
}

QAction* TToolbarMenu::item(const QString& text) const { return findItem(*this, text); }

TSelectionMenu::TSelectionMenu(notel::Model& settings, QString pathB, MenuHooks hooks)
    : model_(settings), settings_(settings.get()), pathB_(std::move(pathB)), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("PopupMenu2"));
    // Starts from the stored SelectType; no earlier tick is passed in here.
    state_ = selectionStateFor(settings_.selectType);
    preview_ = addAction(QStringLiteral("Preview"));
    preview_->setCheckable(true);
    connect(preview_, &QAction::triggered, this, [this](bool on) {
        state_.preview = on;
        store();
        refresh();
    });
    addSeparator();
    const std::pair<int, const char*> items[] = {{notel::Clipboard, "Copy Selection to Clipboard"},
                                                 {notel::Save, "Save Selection as Image"},
                                                 {notel::Email, "Send Selection by Email"},
                                                 {notel::Print, "Print"}};
    // Each action item carries its code in data(), which refresh compares with state_.ticked.
    for (const auto& [action, text] : items) {
        QAction* a = addAction(QString::fromLatin1(text));
        a->setCheckable(true);
        a->setData(action);
        actions_ << a;
        // The init-capture copies the bound name into the lambda.
        connect(a, &QAction::triggered, this, [this, action = action] { choose(action); });
    }
    // Takes the Email item by its third place in items above; reordering items would point mail_
    // at a different entry.
    mail_ = actions_[2];
    addSeparator();
    selectedArea_ = addAction(QStringLiteral("Capture the Selected Area"));
    entireScreen_ = addAction(QStringLiteral("Capture the Entire Screen"));
    for (QAction* a : {selectedArea_, entireScreen_}) {
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] {
            // A fullDesk of 1 means the entire screen; refresh ticks the selected area for any
            // other value.
            model_.set(&notel::MainSettings::fullDesk, a == entireScreen_ ? 1 : 0);
            writeSetting(pathB_, notel::b::fullDesk, settings_.fullDesk);
            refresh();
        });
    }
    addSeparator();
    addAction(QStringLiteral("Printer Setup"), this, [this] {
        if (hooks_.printerSetup)
            hooks_.printerSetup();
    });
    addAction(QStringLiteral("Configure Save Selection as Image"), this, [this] {
        if (hooks_.openQuickSaveSettings)
            hooks_.openQuickSaveSettings();
    });
    connect(this, &QMenu::aboutToShow, this, [this] {
        if (hooks_.hideStripAndPanel)
            hooks_.hideStripAndPanel();
        refresh();
    });
    connect(&model_, &notel::Model::changed, this, [this](notel::Aspect a) {
        if (a == notel::Aspect::Selection)
            refresh();
    });
    refresh();
}

// refresh disables the action items while Preview is on, and this guard also ignores any trigger
// that still arrives. Qt flips a checkable item's tick on click, so the refresh at the end
// restores the tick to state_, even when an already ticked item is clicked.
void TSelectionMenu::choose(int action)
{
    if (state_.preview)
        return;
    state_.ticked = action;
    // The choice stands even when the folder is missing: the warning says
    // what a save would meet.
    store();
    // The folder check runs only for Save, and only when the hook is set.
    if (action == notel::Save && hooks_.quickSaveFolderExists && !hooks_.quickSaveFolderExists())
        ui::ask({notel::kCaption, QStringLiteral("The destination directory does not exist or is not writable."),
                 QMessageBox::Warning});
    refresh();
}

void TSelectionMenu::store()
{
    // With Preview on, the file gets Preview, and the ticked action lives only in state_.
    model_.set(&notel::MainSettings::selectType, selectTypeOf(state_));
    writeSetting(pathB_, notel::b::selectType, settings_.selectType);
}

void TSelectionMenu::refresh()
{
    // Another path may have changed the stored action meanwhile.
    if (selectTypeOf(state_) != settings_.selectType)
        state_ = selectionStateFor(settings_.selectType, state_.ticked);
    preview_->setChecked(state_.preview);
    for (QAction* a : actions_) {
        // Ticks exactly the item whose code equals state_.ticked, and greys out every action item
        // while Preview is on.
        a->setChecked(a->data().toInt() == state_.ticked);
        a->setEnabled(!state_.preview);
    }
    // Hidden until the hook answers true; an unset hook keeps it hidden.
    mail_->setVisible(hooks_.mailAvailable && hooks_.mailAvailable());
    selectedArea_->setChecked(settings_.fullDesk != 1);
    // This pair always shows one tick, because the two tests are complementary.
    entireScreen_->setChecked(settings_.fullDesk == 1);
}

QAction* TSelectionMenu::item(const QString& text) const { return findItem(*this, text); }

} // namespace mirovex::annotate
