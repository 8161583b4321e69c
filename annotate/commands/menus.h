// The toolbar's two menus: the toolbar menu behind "Settings" and the
// selection menu behind "Select Area". Each takes what it works on as hooks,
// so whichever window opens it (the toolbar, the board, the tray) only says
// where.
#pragma once

#include "annotate/settings/notelsettings.h"
#include "annotate/settings/settingsmodel.h"

#include <QMenu>

#include <functional>

namespace mirovex::annotate {

class BoardCommands;
class TfBoard;

// "SelectType" as the selection menu shows it: the ticked action, and
// whether "Preview" is on.
struct SelectionState {
    int ticked = notel::Clipboard;
    bool preview = false;
};
// The state for a stored "SelectType"; with preview stored, the action
// ticked before (copy to the clipboard when there was none).
SelectionState selectionStateFor(int selectType, int tickedBefore = 0);
// The "SelectType" a state stores.
int selectTypeOf(const SelectionState& s);


// What the menus work on besides the board and its commands.
struct MenuHooks {
    std::function<void()> openSettings;
    std::function<void()> openQuickSaveSettings;
    std::function<void()> putAway;
    std::function<void()> closeProgram;
    // Opening a menu hides the minimal strip and the tool panel.
    std::function<void()> hideStripAndPanel;
    // The key of a hotkey slot as the settings show it ("HotKey220").
    std::function<QString(const char* slot)> hotkeyText;
    // The notice shown when an auto-hide mode is switched on.
    std::function<void()> autoHideNotice;
    // A number or letter stamp is chosen, and its restart.
    std::function<bool()> sequenceChosen;
    std::function<void()> restartSequence;
    // Whether a mail program was found; asked without waiting, so false
    // while the answer is not in yet.
    std::function<bool()> mailAvailable;
    std::function<bool()> quickSaveFolderExists;
    // The system's printer set-up on the program's one printer.
    std::function<void()> printerSetup;
    std::function<void(const QUrl&)> openUrl;
};

// `PopupMenu1`.
class TToolbarMenu : public QMenu {
    Q_OBJECT
public:
    TToolbarMenu(TfBoard& board, BoardCommands& commands, notel::Model& settings, QString pathB, MenuHooks hooks);
    // Ticks, hotkey texts and what shows, as they stand now.
    void refresh();
    QAction* item(const QString& text) const;
    // Export Sketch waits for the preview window: hidden and disabled until
    // it exists.
    QAction* exportSketchItem() const { return exportSketch_; }

private:
    void storeAutoHide(QAction* a, const IntKey* intKey, const BoolKey* boolKey, bool on);
    TfBoard& board_;
    BoardCommands& commands_;
    notel::Model& model_;
    const notel::MainSettings& settings_;
    QString pathB_;
    MenuHooks hooks_;
    QAction* settingsItem_;
    QAction* afterSeconds_;
    QAction* untilFocus_;
    QAction* onMouseDown_;
    QAction* closePage_;
    QAction* freeze_;
    QAction* clearAll_;
    QAction* clearOn_;
    QAction* exportSketch_;
    QAction* grid_;
    QAction* restart_;
};

// `PopupMenu2`.
class TSelectionMenu : public QMenu {
    Q_OBJECT
public:
    TSelectionMenu(notel::Model& settings, QString pathB, MenuHooks hooks);
    void refresh();
    QAction* item(const QString& text) const;
    const SelectionState& state() const { return state_; }

private:
    void choose(int action);
    void store();
    notel::Model& model_;
    const notel::MainSettings& settings_;
    QString pathB_;
    MenuHooks hooks_;
    SelectionState state_;
    QAction* preview_;
    QList<QAction*> actions_;
    QAction* mail_;
    QAction* selectedArea_;
    QAction* entireScreen_;
};

} // namespace mirovex::annotate
