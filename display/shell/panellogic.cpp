/*
 * The control panel's decisions as plain functions. Each takes stored numbers, rectangles, output
 * descriptions or a dialog's answer and returns what to store, where to place, what to show or
 * what to write, touching no widget or file itself.
 */
#include "display/shell/panellogic.h"

#include "common/geometry/displays.h"

namespace mirovex::panel {

// Checking a box replaces any stored choice, so at most one is kept. Clearing resets to 0 only
// when the cleared box is the stored one: with 3 stored, clearing box 2 keeps 3.
int autoStartAfter(int current, int box, bool checked)
{
    if (box < Desktop || box > Focus)
        return current;
    if (checked)
        return box;
    return current == box ? 0 : current;
}

QPoint keptOnDisplay(const QRect& panel, const QList<QRect>& displays)
{
    // With no displays known the panel stays where it is.
    if (displays.isEmpty())
        return panel.topLeft();
    const QRect d = displays[geometry::displayOf(panel, displays)];
    QPoint at = panel.topLeft();
    const int top = panel.top() - d.top();
    // On a 1080-high display the top is kept from 5 to 1000 below the display's top.
    if (top < 5 || top > d.height() - 80)
        at.setY(d.top() + (d.height() - panel.height()) / 2);
    // Measured from the display's own left, so a panel on a display right
    // of the primary stays where it was put.
    const int left = panel.left() - d.left();
    // Example: display at x 1920, 1920 wide, panel at x 1900, 400 wide: left is -20, so x becomes
    // 1920 + (1920 - 400) / 2 = 2680.
    if (left < 0 || left > d.width() - panel.width() / 2 - 10)
        at.setX(d.left() + (d.width() - panel.width()) / 2);
    return at;
}

QString availableDisplaysText(const QList<Output>& outputs)
{
    QString text;
    // Outputs are numbered from 1 in list order; an inactive one still lists its name and
    // description, but never its resolution or depth.
    for (int i = 0; i < outputs.size(); ++i) {
        const Output& o = outputs[i];
        text += QStringLiteral("Monitor %1\n").arg(i + 1);
        if (!o.active)
            text += QStringLiteral("Monitor isn't active\n");
        text += o.name + QLatin1Char('\n');
        if (!o.description.isEmpty())
            text += o.description + QLatin1Char('\n');
        if (o.active && !o.resolution.isEmpty())
            text += QStringLiteral("Resolution %1 x %2\n").arg(o.resolution.width()).arg(o.resolution.height());
        if (o.active && o.depth > 0)
            text += QStringLiteral("Bits per pixels %1\n").arg(o.depth);
        text += QLatin1Char('\n');
    }
    return text;
}

QString detectLabel(int index, int primary, int target)
{
    QString label = QString::number(index + 1);
    if (index == primary && index == target)
        label += QStringLiteral(" - Source/Target");
    else if (index == primary)
        label += QStringLiteral(" - Source");
    else if (index == target)
        label += QStringLiteral(" - Target");
    return label;
}

QString markerCaption(int sourceKind, int trayHint)
{
    switch (sourceKind) {
    case 2:
        // The whole desktop, a new selection, or the stored area.
        return trayHint == 1 ? QStringLiteral("Desktop")
                             : trayHint == 2 ? QStringLiteral("Select area") : QStringLiteral("Selected area");
    case 3: return QStringLiteral("Window area");
    case 4: return QStringLiteral("Clipboard");
    case 5: return QStringLiteral("Slide Show");
    case 8: return QStringLiteral("Focus");
    case 20: return QStringLiteral("Draw");
    case 1002: return QStringLiteral("Vidizizu");
    default: return QStringLiteral("Stop projection");
    }
}

ColourOutcome colourOutcome(ColourButton which, std::optional<quint32> chosen, quint32 button)
{
    ColourOutcome out;
    // For every button, Cancel leaves nothing to apply.
    out.apply = chosen;
    switch (which) {
    case ColourButton::Background:
        // Cancel changes nothing: refilling the page would throw away a
        // picture the presenter chose.
        if (chosen)
            out.writes.append({settings::key::panelImgColor, *chosen});
        break;
    case ColourButton::Dot:
        // Dot and Cross are written even on Cancel, falling back to the button's current colour.
        out.writes.append({settings::key::selectDotColor, chosen.value_or(button)});
        break;
    case ColourButton::Cross:
        out.writes.append({settings::key::selectCrossColor, chosen.value_or(button)});
        break;
    }
    return out;
}

} // namespace mirovex::panel
