// The control panel's own rules as plain functions: the start-up choice,
// keeping the panel on its display, the displays' list, the label of each
// display when they are detected, the button under the active-source marker
// and what a colour button changes.
#pragma once

#include "display/settings/mirovexsettings.h"
#include "platform/displayoutputs.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <utility>

namespace mirovex::panel {

// The boxes of "Show On Start" as "AutoStartMirror" numbers them.
enum StartBox { Desktop = 1, PreviousArea = 2, Clipboard = 3, Slideshow = 4, Focus = 5 };

// The stored choice after `box` was checked or cleared while `current` was
// stored: one box at most, 0 for none.
int autoStartAfter(int current, int box, bool checked);

// Where the panel goes so that it stays on its display (the display of its
// centre, by the shared rule; the primary when it is on none): re-centred
// vertically when its top is less than 5 pixels below the display's top or
// more than the display's height - 80 below it, horizontally when its left
// is left of the display or further right than the display's width - half
// the panel - 10, both measured from the display's own edges.
QPoint keptOnDisplay(const QRect& panel, const QList<QRect>& displays);

// "Available Displays": each output of the graphics card, in order.
using Output = platform::DisplayOutput;
QString availableDisplaysText(const QList<Output>& outputs);

// "1 - Source", "2 - Target", "1 - Source/Target", "3".
QString detectLabel(int index, int primary, int target);

// The caption of the home-page button under the active-source marker for
// the session's source kind and tray hint.
QString markerCaption(int sourceKind, int trayHint);

// The three "Select Color" buttons.
enum class ColourButton { Background, Dot, Cross };
struct ColourOutcome {
    // The colour the button's target takes (home page, dot or cross).
    std::optional<quint32> apply;
    // Written to "MirovexA.cfg" at once.
    QList<std::pair<ColourKey, quint32>> writes;
};
// `chosen` is the dialog's colour on OK, nothing on Cancel; `button` the
// colour the button shows now.
ColourOutcome colourOutcome(ColourButton which, std::optional<quint32> chosen, quint32 button);

} // namespace mirovex::panel
