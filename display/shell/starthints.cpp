/*
 * Produces what the presenter reads at start: a fixed two-part display hint, one sentence per
 * desktop limit found in an Environment, a single log line naming the same limits, and a modal
 * message with a "Don't show me again." box. The limit sentences and the log line read the same
 * four flags in the same order (Wayland, then compositor, then tray), so both report the same
 * limits. The dialog is placed with fixed pixel positions rather than layouts, and only its OK
 * button accepts it.
 */
#include "display/shell/starthints.h"

#include "common/ui/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace mirovex::hints {

QString displayHintText()
{
    return QStringLiteral(
        "1 - For correct usage, you need to extend the computer display across to all connected displays.\n"
        "To do this, open your desktop's display settings\n"
        "and choose to extend the displays (not to mirror them).\n"
        "\n"
        " ----------------------------------------\n"
        "\n"
        "2 - To show or hide the \"Send to Target Display\" button in the toolbar,\n"
        " open the Control Panel and select \"Show 'Send to Target Display' Button\" in the Toolbar tab.");
}

QStringList environmentLimits(const Environment& env)
{
    QStringList out;
    // The two Wayland sentences exclude each other: portal only counts inside a Wayland session,
    // and a portal without Wayland adds nothing. The compositor and tray checks below are
    // independent, so up to three sentences result.
    if (env.wayland && env.portal)
        out << QStringLiteral(
            "This is a Wayland session. Mirovex asks the desktop to share the screen when mirroring starts; the "
            "desktop's dialog comes once and remembers the choice. Desktop, areas, windows and Focus mirror through "
            "it. The window list holds only the windows of X11 programs. Hotkeys work only while an X11 program has the keyboard: bind desktop "
            "shortcuts to \"Mirovex --command NAME\" instead (\"Mirovex --help\" lists the names). The "
            "annotation board is an X11 window above the desktop.");
    else if (env.wayland)
        out << QStringLiteral(
            "This is a Wayland session. Mirovex runs through XWayland: it can mirror only the windows of X11 "
            "programs (the rest shows black), and its hotkeys work only while an X11 program has the keyboard.");
    if (!env.compositor)
        out << QStringLiteral(
            "No compositor is running. The see-through toolbar is cut down to its pictures, a mirrored area is "
            "marked with a frame instead of darkening the rest, and selecting an area works on a still picture of "
            "the screen.");
    if (!env.tray)
        out << QStringLiteral(
            "The desktop has no notification area. The toolbar stays shown, and the tray menu is in the small "
            "\"Mirovex\" window.");
    return out;
}

QString environmentLogLine(const Environment& env)
{
    QStringList parts;
    if (env.wayland)
        parts << (env.portal ? QStringLiteral("Wayland session (the screen through the desktop's portal)")
                             : QStringLiteral("Wayland session (through XWayland)"));
    if (!env.compositor)
        parts << QStringLiteral("no compositor");
    if (!env.tray)
        parts << QStringLiteral("no notification area");
    // Nothing limited gives an empty string rather than a bare prefix; XWayland without a tray
    // gives "Mirovex: limited desktop: Wayland session (through XWayland), no notification area".
    return parts.isEmpty() ? QString() : QStringLiteral("Mirovex: limited desktop: ") + parts.join(QStringLiteral(", "));
}

bool showWithDontShowAgain(const QString& text, QSize size, QPoint okAt, bool& stored)
{
    // On top of every window, ours too (its level is a dialog's): a toolbar
    // brought forward never hides it.
    QDialog d(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    d.setObjectName(QStringLiteral("HintDialog"));
    d.setWindowTitle(QStringLiteral("Mirovex"));
    auto* icon = new QLabel(&d);
    icon->setPixmap(d.style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icon->setGeometry(20, 20, 32, 32);
    auto* label = new QLabel(text, &d);
    label->setObjectName(QStringLiteral("text"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The text column starts at x 66, right of the 32-pixel icon at x 20, and leaves a 20-pixel
    // right margin: a width of 400 gives 314.
    const int textWidth = size.width() - 86;
    // No height given: as tall as the text needs.
    if (size.height() <= 0) {
        // The button goes 30 pixels under the text, and the dialog ends 48 below the button's top;
        // text 60 pixels tall gives okAt.y 110 and a height of 158. The caller's okAt.x is kept.
        okAt.setY(20 + label->heightForWidth(textWidth) + 30);
        size.setHeight(okAt.y() + 48);
    }
    d.setFixedSize(size);
    // The label stops 10 pixels above the button, where the rule is drawn.
    label->setGeometry(66, 20, textWidth, okAt.y() - 30);
    auto* ok = new QPushButton(QStringLiteral("OK"), &d);
    ok->setObjectName(QStringLiteral("ok"));
    // Clipped to the dialog, so a position near the edge cannot push the button outside it.
    ok->setGeometry(QRect(okAt, QSize(100, 28)).intersected(QRect(QPoint(0, 0), size)));
    ok->setDefault(true);
    auto* line = new QFrame(&d);
    line->setFrameShape(QFrame::HLine);
    // Starts left of the dialog and runs 100 pixels past its width, so the rule spans the whole
    // window from edge to edge.
    line->setGeometry(-20, okAt.y() - 10, size.width() + 100, 2);
    auto* box = new QCheckBox(QStringLiteral("Don't show me again."), &d);
    box->setObjectName(QStringLiteral("dontShow"));
    box->move(25, okAt.y());
    // Sized from the caption's width plus room for the tick box, at about the button's height.
    box->resize(box->fontMetrics().horizontalAdvance(box->text()) + 30, 24);
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    // Only OK is wired to accept, so closing through the window frame or Escape returns false
    // without touching stored.
    if (ui::runModal(d) != QDialog::Accepted)
        return false;
    stored = box->isChecked();
    return true;
}

} // namespace mirovex::hints
