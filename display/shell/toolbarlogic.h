// The toolbar's rules as plain functions: its layout, where it may stand,
// how it snaps, when it comes back to full opacity and what the tray hint
// says. The toolbar window only applies them.
#pragma once

#include "display/settings/hotkeyslots.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

namespace mirovex::toolbar {

struct Layout {
    QSize client;
    int panelWidth;
    int menuLeft;
    int sendLeft; // -1: the send button is hidden
    int quickLeft;
    int runLeft;
};
inline constexpr QSize kButtonSize{50, 29};
inline constexpr int kButtonTop = 5;

Layout layout(bool showSendButton);

// Where a toolbar stored at `stored` (programs' frame) is shown. A toolbar
// further right than every display but 100 pixels goes to (450, 450), and
// one that meets no display at all is moved onto the primary, so it is
// never out of reach.
QPoint restoredPosition(QPoint stored, QSize size, const QList<QRect>& displays);

// Whether the pointer brings a faded toolbar back to full opacity: over the
// toolbar itself, or in the top-left corner of the toolbar's display.
bool restoresOpacity(QPoint pointer, const QRect& toolbar, int opacity, const QRect& display);

// "Auto Hide Toolbar": every kFadeMs the pointer brings the toolbar back
// (the rule above) or it fades one step. A toolbar left alone stays whole
// for 55 ticks, then settles at an alpha of 4 to 6.
inline constexpr int kFadeMs = 500;
int fadeStep(int opacity);
int autoHideTick(QPoint pointer, const QRect& toolbar, int opacity, const QRect& display);
// The alpha the toolbar is drawn with: whole from 200 up.
inline constexpr int kWholeFrom = 200;
constexpr int drawnAlpha(int opacity) { return opacity >= kWholeFrom ? 255 : opacity; }

// "Move Toolbar to the Next Display": the same place relative to the next
// display (after the last, the first), kept inside it on every side.
// `displays` primary first; the toolbar's own display is the one of its
// centre point.
QPoint nextDisplayPosition(const QRect& toolbar, const QList<QRect>& displays);
inline constexpr QPoint kDefaultPosition{300, 600};

// "Find Toolbar": 4-pixel strips at the top and bottom, whose colours swap
// every kFindStepMs, five times, before they go.
inline constexpr int kFindStepMs = 250;
inline constexpr int kFindSwaps = 5;
inline constexpr int kFindStrip = 4;
inline constexpr std::uint32_t kFindLight = 16756825;
inline constexpr std::uint32_t kFindDark = 16345090;
struct FindStrips {
    std::uint32_t top, bottom;
};
// The strips at step 0 ... kFindSwaps; none after that.
std::optional<FindStrips> findStrips(int step);

// The tray hint for a hint code; none for the codes that leave it as it is.
std::optional<QString> trayHintText(int code);

// Menu items whose hotkey is shown beside them, after a tab in the text (a
// text, not a live shortcut: the hotkey is the desktop's grab). The caption
// is the text before the tab, by which items are looked up.
std::optional<hotkeys::Slot> shortcutSlot(const QString& caption);
QString captionOf(const QString& text);
QString withShortcutText(const QString& caption, const std::optional<hotkey::Shortcut>& key);

// The keep-in-front rule: the toolbar comes to the front unless the window
// in front is the one that was active when a toolbar menu last opened.
bool bringsToFront(bool visible, bool allowed, std::uint32_t foreground, std::optional<std::uint32_t> atMenu);

} // namespace mirovex::toolbar
