// The annotation program's settings while it runs: the one place each value
// of "NotelB.cfg" lives in memory. The board, the toolbar, the tool panel,
// the menus and the settings window read here and follow changed(); none
// keeps a copy of its own to write back, so a choice made in one window
// (the settings window's grid, a menu's tick) is what every other window
// shows at once. Which keys are written when stays with the window that
// changes them: most at once, the settings window's on "OK" and close.
#pragma once

#include "annotate/settings/notelsettings.h"

#include <QObject>

#include <functional>
#include <vector>

namespace mirovex::notel {

// The groups of values a window follows; a change announces each group
// that differs afterwards, once.
enum class Aspect {
    QuickSave, // folder, name, counter, format
    Selection, // the action after a selection, the capture mode
    Look,      // theme, toolbar and icon colours
    Layout,    // "Minimalistic"
    Smooth,    // "Smooth Dropdown ToolBar"
    Curved,    // "Curved Lines"
    Grid,      // spacing and line colour
    ClearOn,   // "Hide Drawing on Toolbar Minimize"
    AutoHide,  // the three auto-hide modes
    Mouse,     // the board's right click
    Panel,     // the tool panel's place and recent colours
    Stamps,    // the Stamps window's colours, size and place
};

// The groups in which `before` and `after` differ, in the order above.
std::vector<Aspect> differences(const MainSettings& before, const MainSettings& after);

class Model : public QObject {
    Q_OBJECT
public:
    explicit Model(const MainSettings& initial = {});

    // The values; the reference stays valid for the model's life, so a
    // window may keep it to read from.
    const MainSettings& get() const { return values_; }

    // Changes the held values in place and announces what differs.
    void edit(const std::function<void(MainSettings&)>& change);
    // One value: model.set(&MainSettings::mrezaX, 100).
    template <class T, class V>
    void set(T MainSettings::*field, const V& v)
    {
        edit([&](MainSettings& s) { s.*field = T(v); });
    }
    // All values at once (a dismissed settings window puts back what it
    // found).
    void replace(const MainSettings& next);

    // The values the Stamps window alone shows and keeps (its colours,
    // size and place): it changes them in place, as nobody follows them.
    MainSettings& stampValues() { return values_; }

signals:
    void changed(mirovex::notel::Aspect aspect);

private:
    MainSettings values_;
};

} // namespace mirovex::notel
