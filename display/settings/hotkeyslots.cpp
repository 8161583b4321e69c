/*
 * Holds the display program's hotkey slot table and turns it into the settings file, the command
 * lookup and the printed list. slotTable lists the slots in the order of the Slot enum. So index
 * size_t(slot) of the table, of Keys and of every loop here refers to the same slot, and load and
 * save walk that index using the table's key names. printLines formats this program's keys from a
 * Keys array, then reads the annotation program's file itself, in the same section, for its own
 * part.
 */
#include "display/settings/hotkeyslots.h"

#include "common/settings/settingsfile.h"
#include "common/settings/settingsfolder.h"

namespace mirovex::hotkeys {

const std::array<SlotInfo, kSlotCount>& slotTable()
{
    // Built once on first call. The entries must stay in Slot order, because load, save and
    // printLines index the table by the slot's number rather than searching it.
    static const std::array<SlotInfo, kSlotCount> table{{
        {Slot::SendToTarget, "HotKey1", "Send to Target Display", "send"},
        {Slot::RunStop, "HotKey2", "Run / Stop", "run-stop"},
        {Slot::ShowToolbar, "HotKey3", "Show Toolbar", "show-toolbar"},
        {Slot::WindowGrid, "HotKey4", "Window Management", "window-grid"},
        {Slot::Annotate, "HotKey5", "Vidizizu", "vidizizu"},
        {Slot::StopAll, "HotKey6", "Stop All", "stop-all"},
        {Slot::FocusLarger, "HotKey7", "Increase Focus Area Size", "focus-larger"},
        {Slot::FocusSmaller, "HotKey8", "Decrease Focus Area Size", "focus-smaller"},
        {Slot::FindToolbar, "HotKey9", "Find Toolbar", "find-toolbar"},
        {Slot::LockMouse, "HotKey10", "Lock Mouse On Primary Display", "lock-mouse"},
        {Slot::Focus, "HotKey11", "Focus", "focus"},
        {Slot::ShowPreview, "HotKey1x1", "Show Preview", "preview"},
        {Slot::TransparentBar, "HotKey1x2", "Transparent Toolbar", "transparent-toolbar"},
        {Slot::Desktop, "HotKey101", "Desktop", "desktop"},
        {Slot::CopyDisplayed, "HotKey102", "Copy Displayed to Clipboard", "copy-displayed"},
        {Slot::WindowArea, "HotKey103", "Windov Area", "window-area"},
        {Slot::PreviousArea, "HotKey104", "Previously Selected Desktop Area", "previous-area"},
        {Slot::SelectArea, "HotKey301", "Select Desktop Area", "select-area"},
        {Slot::HideCursor, "HotKey302", "Show Cursor On/Off", "cursor"},
    }};
    return table;
}

std::optional<Slot> slotOfCommand(const QString& name)
{
    // A linear, case-sensitive search of the command names; a name that matches none, the empty
    // one included, gives nullopt.
    for (const SlotInfo& info : slotTable())
        if (name == QLatin1String(info.command))
            return info.slot;
    return std::nullopt;
}

QString filePath() { return settingsPath(kHotkeyFile); }

Keys load(const QString& path)
{
    const SettingsFile file(path);
    Keys keys;
    // A missing file or key reads as the text None, which goes through parse like any other text;
    // the result lands at the slot's index.
    for (int i = 0; i < kSlotCount; ++i)
        keys[std::size_t(i)] = hotkey::parse(file.readString(kSection, slotTable()[std::size_t(i)].key, QStringLiteral("None")));
    return keys;
}

bool save(const QString& path, const Keys& keys)
{
    SettingsEdit edit(path);
    // Every slot is written, a slot without a key as empty text, and the file changes only if
    // commit() succeeds.
    for (int i = 0; i < kSlotCount; ++i) {
        const auto& k = keys[std::size_t(i)];
        edit.setString(kSection, slotTable()[std::size_t(i)].key, k ? hotkey::toText(*k) : QString());
    }
    return edit.commit();
}

namespace {

// The text of one slot's key, looked up by the slot's index in Keys.
QString text(const Keys& keys, Slot slot) { return hotkey::toText(keys[std::size_t(slot)]); }

} // namespace

QStringList printLines(const Keys& keys, const QString& annotationPath, const QString& stamp)
{
    static const QString kUnderline = QStringLiteral("________________________________________________________");
    QStringList out;
    // Each line is followed by a one-space line, so every entry takes two lines of the output.
    const auto entry = [&out](const QString& line) { out << line << QStringLiteral(" "); };
    // A heading takes four lines: a blank, the title, the underline and another blank.
    const auto heading = [&out](const QString& title) {
        out << QStringLiteral(" ") << title << kUnderline << QStringLiteral(" ");
    };

    heading(QStringLiteral("Mirovex - Hotkeys    ( %1 )").arg(stamp));
    const struct {
        const char* label;
        std::optional<Slot> slot; // none: a line of its own
    } ours[] = {
        {"  Send to target display :  ", Slot::SendToTarget},
        {"  Run / Stop :  ", Slot::RunStop},
        {"  Stop all :  ", Slot::StopAll},
        {"  Increase Focus Area Size:  ", Slot::FocusLarger},
        {"  Decrease Focus Area Size:  ", Slot::FocusSmaller},
        {"  Vidizizu :  ", Slot::Annotate},
        {"- - - - - - - - - - - - - - - ", std::nullopt},
        // Each under the name of the command it runs.
        {"  Copy Displayed to Clipboard :  ", Slot::CopyDisplayed},
        {"  Show Preview :  ", Slot::ShowPreview},
        {"  Show cursor On/Off :  ", Slot::HideCursor},
        {"  Lock the mouse on primary display :  ", Slot::LockMouse},
        {"  Window Management  :  ", Slot::WindowGrid},
        {"  Show Toolbar :  ", Slot::ShowToolbar},
        {"  Find Toolbar :  ", Slot::FindToolbar},
        {"  Transparent Toolbar :  ", Slot::TransparentBar},
        {"[ Quick Start showing ]", std::nullopt},
        {"  Select desktop area :  ", Slot::SelectArea},
        {"  Previously selected desktop area :  ", Slot::PreviousArea},
        {"  Focus :  ", Slot::Focus},
        {"  Desktop :  ", Slot::Desktop},
        {"  Window Area :  ", Slot::WindowArea},
    };
    // A label with no slot, such as the dashed line, is printed on its own. For example, the Run /
    // Stop line is its label followed by the text of keys[1].
    for (const auto& line : ours)
        entry(QString::fromLatin1(line.label) + (line.slot ? text(keys, *line.slot) : QString()));

    heading(QStringLiteral("Mirovex - Vidizizu - Hotkeys"));
    // Read at print time: a missing annotation file gives None for each key, just as load does for
    // this program.
    const SettingsFile annotation(annotationPath);
    const struct {
        const char* label;
        const char* key;
    } theirs[] = {
        {" Desktop :  ", "HotKey18"}, {" Pen :  ", "HotKey6"}, {" Highlighter :  ", "HotKey9"},
        {" Arrow :  ", "HotKey13"}, {" Spray :  ", "HotKey8"}, {" Flood Fill :  ", "HotKey210"},
        {" Rectangle :  ", "HotKey10"}, {" Ellipse :  ", "HotKey11"}, {" Line :  ", "HotKey12"},
        {" Freehand Arrow :  ", "HotKey7"}, {" Grid :  ", "HotKey17"}, {" Text :  ", "HotKey14"},
        {" Stamp :  ", "HotKey1"}, {" Eraser :  ", "HotKey15"}, {" Undo :  ", "HotKey3"},
        {" Clear all :  ", "HotKey2"}, {" Draw once :  ", "HotKey4"}, {" Settings :  ", "HotKey220"},
        {" Screenshoot :  ", "HotKey5"}, {" Show Toolbar :  ", "HotKey16"},
    };
    for (const auto& line : theirs) {
        // Through the one reading of shortcut texts: what the other program
        // would not take as a key is printed as no key, not as it stands.
        const auto key = hotkey::parse(annotation.readString(kSection, line.key, QStringLiteral("None")));
        entry(QString::fromLatin1(line.label) + hotkey::toText(key));
    }
    // Two closing blank lines end the list.
    out << QStringLiteral(" ") << QStringLiteral(" ");
    return out;
}

} // namespace mirovex::hotkeys
