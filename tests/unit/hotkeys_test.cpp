/*
 * Exercises the hotkey layer: the text form of shortcuts, the Registry that gives grabbed keys to
 * slots, the hotkey settings file, the printed list and the slot command names. The registry tests
 * use FakeGrabber, an in-memory Grabber that records held keys and can refuse a key as taken or
 * absent from the keyboard. It fails a test whenever a key is grabbed twice or released unheld.
 * The file tests work in a TestFolder and check the exact bytes written or left.
 */
#include "common/hotkeys/registry.h"
#include "common/hotkeys/shortcut.h"
#include "display/settings/hotkeyslots.h"
#include "common/settings/settingsfile.h"
#include "tests/unit/testfolder.h"

#include <QFile>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <gtest/gtest.h>

#include <set>

using namespace mirovex;
using namespace mirovex::hotkey;
using mirovex::test::TestFolder;

namespace {

// ---- the text form ----

TEST(ShortcutText, EveryNameReadsAsItsKeyAndWritesBackTheSame)
{
    // Each name must give a nonzero keysym that no other name gives, name it back, and survive
    // toText then parse with every modifiers value from 0 to 7.
    const QStringList names = keyNames();
    std::set<std::uint32_t> seen;
    for (const QString& name : names) {
        const std::uint32_t sym = keysymOf(name);
        ASSERT_NE(sym, 0u) << name.toStdString();
        EXPECT_TRUE(seen.insert(sym).second) << "two names for one key: " << name.toStdString();
        EXPECT_EQ(keyName(sym), name);
        for (std::uint8_t mods = 0; mods < 8; ++mods) {
            const Shortcut s{sym, mods};
            const QString text = toText(s);
            EXPECT_EQ(parse(text), std::optional<Shortcut>(s)) << text.toStdString();
        }
    }
    // The letters, the digits, F1-F12 and the named keys of a standard keyboard.
    EXPECT_EQ(names.size(), 26 + 10 + 12 + 18 + 11 + 16);
}

TEST(ShortcutText, ReadsTheStoredForms)
{
    const struct {
        const char* text;
        std::uint32_t keysym;
        std::uint8_t mods;
    } cases[] = {
        {"A", XKB_KEY_a, 0},
        {"Ctrl+A", XKB_KEY_a, Ctrl},
        {"Shift+Ctrl+Alt+F12", XKB_KEY_F12, Shift | Ctrl | Alt},
        {"Shift+1", XKB_KEY_1, Shift},
        {"Ctrl+Alt+PgDn", XKB_KEY_Next, Ctrl | Alt},
        {"Alt+PgUp", XKB_KEY_Prior, Alt},
        {"Ctrl+BkSp", XKB_KEY_BackSpace, Ctrl},
        {"Ctrl+Enter", XKB_KEY_Return, Ctrl},
        {"Shift+Space", XKB_KEY_space, Shift},
        {"Ctrl+Num +", XKB_KEY_KP_Add, Ctrl},
        {"Alt+=", XKB_KEY_equal, Alt},
        {"Ctrl+\\", XKB_KEY_backslash, Ctrl},
        {"Ins", XKB_KEY_Insert, 0},
        {"Del", XKB_KEY_Delete, 0},
        // Read leniently, written in the one order.
        {"ctrl+shift+a", XKB_KEY_a, Shift | Ctrl},
        {"Alt+Ctrl+Esc", XKB_KEY_Escape, Ctrl | Alt},
        {"  Ctrl+Home  ", XKB_KEY_Home, Ctrl},
    };
    // Letters give the lower-case keysym, and "Num +" keeps its plus inside the key name. The last
    // three cases show that lower case, any modifier order and surrounding spaces are read.
    for (const auto& c : cases) {
        const auto s = parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(s.has_value()) << c.text;
        EXPECT_EQ(s->keysym, c.keysym) << c.text;
        EXPECT_EQ(s->modifiers, c.mods) << c.text;
    }
    // Written back, modifiers always come as Shift, Ctrl, Alt and letters as capitals, whatever
    // the input.
    EXPECT_EQ(toText(*parse(QStringLiteral("alt+ctrl+shift+esc"))), QStringLiteral("Shift+Ctrl+Alt+Esc"));
    EXPECT_EQ(toText(*parse(QStringLiteral("ctrl+q"))), QStringLiteral("Ctrl+Q"));
}

TEST(ShortcutText, NoKeyForNoneEmptyAndWhatNamesNoKey)
{
    // Refused forms include a missing, trailing or repeated modifier, a key before a modifier,
    // unknown names, function keys outside F1 to F12, lock keys, a dash as separator, and "None",
    // which means no key.
    for (const char* text : {"", "None", "none", "Ctrl+", "Shift+Ctrl+", "Ctrl", "Foo", "Ctrl+Foo", "Ctrl+Ctrl+A",
                             "Shift+A+Ctrl", "Ctrl+Shift", "F13", "F0", "Num Lock", "CapsLock", "+", "Ctrl++",
                             "AB", "!", "Shift+!", "Ctrl-A", "\xc3\xa9", "Ctrl+None"})
        EXPECT_FALSE(parse(QString::fromUtf8(text)).has_value()) << text;
    // "None" is also written for a keysym without a name, such as the exclamation mark, so such a
    // shortcut cannot survive a round trip through text.
    EXPECT_EQ(toText(std::nullopt), QStringLiteral("None"));
    EXPECT_EQ(toText(Shortcut{XKB_KEY_exclam, Shift}), QStringLiteral("None"));
}

TEST(ShortcutText, BaseLevelSymbolsNameTheirKey)
{
    // Shifted and keypad variants name their base key: upper-case A gives "A", keypad Insert "Num
    // 0" and Left Tab "Tab". Unnamed symbols, modifier keys, lock keys and keysym 0 give the empty
    // string.
    const struct {
        std::uint32_t keysym;
        const char* name;
    } cases[] = {
        {XKB_KEY_A, "A"}, {XKB_KEY_z, "Z"}, {XKB_KEY_KP_Insert, "Num 0"}, {XKB_KEY_KP_Prior, "Num 9"},
        {XKB_KEY_KP_Delete, "Num ."}, {XKB_KEY_ISO_Left_Tab, "Tab"}, {XKB_KEY_Return, "Enter"},
        {XKB_KEY_exclam, ""}, {XKB_KEY_Shift_L, ""}, {XKB_KEY_Num_Lock, ""}, {0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyName(c.keysym), QString::fromLatin1(c.name)) << c.keysym;
}

// ---- ownership among our slots ----

struct FakeGrabber : Grabber {
    std::set<std::pair<std::uint32_t, std::uint8_t>> held;   // ours
    std::set<std::pair<std::uint32_t, std::uint8_t>> others; // another program's
    std::set<std::uint32_t> missing;                         // not on this keyboard
    int grabs = 0;
    GrabResult grab(const Shortcut& s) override
    {
        ++grabs;
        const auto k = std::make_pair(s.keysym, s.modifiers);
        // Missing keys match by keysym whatever the modifiers and are checked first, so a key in
        // both sets reports NotOnKeyboard.
        if (missing.count(s.keysym))
            return GrabResult::NotOnKeyboard;
        if (others.count(k))
            return GrabResult::Taken;
        // The server would take the same key twice from us without a word:
        // the registry must never ask for a key it holds.
        EXPECT_FALSE(held.count(k)) << "grabbed twice";
        held.insert(k);
        return GrabResult::Grabbed;
    }
    void ungrab(const Shortcut& s) override
    {
        // erase returns the count removed, so releasing a pair not held fails the test.
        EXPECT_TRUE(held.erase(std::make_pair(s.keysym, s.modifiers))) << "released a key not held";
    }
};

// All three use Ctrl and differ only in the function key.
const Shortcut kF1{XKB_KEY_F1, Ctrl};
const Shortcut kF2{XKB_KEY_F2, Ctrl};
const Shortcut kF3{XKB_KEY_F3, Ctrl};

TEST(HotkeyRegistry, FirstSlotWithAKeyKeepsIt)
{
    FakeGrabber g;
    Registry r(g);
    for (int i = 0; i < 3; ++i)
        r.addSlot(true);
    // Slot 1 repeats slot 0's key. Only slot 0 grabs it, and slot 1 reports TakenBySlot with owner
    // 0 instead of a second grab.
    r.setKeys({kF1, kF1, kF2});
    EXPECT_EQ(r.status(0), Status::Registered);
    EXPECT_EQ(r.status(1), Status::TakenBySlot);
    EXPECT_EQ(r.owner(1), 0);
    EXPECT_EQ(r.status(2), Status::Registered);
    EXPECT_EQ(r.slotFor(kF1), 0);
    EXPECT_EQ(r.slotFor(kF2), 2);
    EXPECT_EQ(r.slotFor(kF3), std::nullopt);
    // The first lets go: the second gets the key.
    r.setKey(0, std::nullopt);
    EXPECT_EQ(r.status(0), Status::NoKey);
    EXPECT_EQ(r.status(1), Status::Registered);
    EXPECT_EQ(r.slotFor(kF1), 1);
}

TEST(HotkeyRegistry, SwappedKeysWorkForBothSlots)
{
    FakeGrabber g;
    Registry r(g);
    r.addSlot(true);
    r.addSlot(true);
    r.setKeys({kF1, kF2});
    // Swapping may not grab either key again, which the grabber would flag. The same two keys stay
    // held, now owned the other way round.
    r.setKeys({kF2, kF1});
    EXPECT_EQ(r.status(0), Status::Registered);
    EXPECT_EQ(r.status(1), Status::Registered);
    EXPECT_EQ(r.slotFor(kF2), 0);
    EXPECT_EQ(r.slotFor(kF1), 1);
    EXPECT_EQ(g.held.size(), 2u);
}

TEST(HotkeyRegistry, RefusedKeysAndSlotsWithoutCommand)
{
    FakeGrabber g;
    g.others.insert({kF1.keysym, kF1.modifiers});
    g.missing.insert(kF3.keysym);
    Registry r(g);
    r.addSlot(true);
    // The slot added with false reports NoCommand. Its free key Ctrl+F2 is not grabbed, as the
    // empty held set shows.
    r.addSlot(false);
    r.addSlot(true);
    r.addSlot(true);
    r.setKeys({kF1, kF2, kF3, std::nullopt});
    EXPECT_EQ(r.status(0), Status::TakenByProgram);
    EXPECT_EQ(r.status(1), Status::NoCommand);
    EXPECT_EQ(r.status(2), Status::NotOnKeyboard);
    EXPECT_EQ(r.status(3), Status::NoKey);
    EXPECT_TRUE(g.held.empty());
    EXPECT_EQ(r.slotFor(kF1), std::nullopt);
    EXPECT_EQ(r.slotFor(kF2), std::nullopt);
    EXPECT_EQ(r.key(1), kF2); // kept, to be written back
    // A key that another program holds does not block a later slot of ours
    // with the same key from trying: it is refused too.
    r.setKey(3, kF1);
    EXPECT_EQ(r.status(3), Status::TakenByProgram);
    // The other program let go: the next attempt gets it, first slot first.
    g.others.clear();
    // regrabAll retries every slot. Slot 3 is now blocked by slot 0 instead of by the other
    // program.
    r.regrabAll();
    EXPECT_EQ(r.status(0), Status::Registered);
    EXPECT_EQ(r.status(3), Status::TakenBySlot);
}

TEST(HotkeyRegistry, SuspendReleasesEverythingAndResumeTakesItBack)
{
    FakeGrabber g;
    Registry r(g);
    r.addSlot(true);
    r.addSlot(true);
    r.setKeys({kF1, kF2});
    r.setSuspended(true);
    // Suspending releases every grab and makes slotFor find nothing. Keys set meanwhile are stored
    // without grabbing and are taken when resumed.
    EXPECT_TRUE(g.held.empty());
    EXPECT_EQ(r.status(0), Status::Suspended);
    EXPECT_EQ(r.slotFor(kF1), std::nullopt);
    r.setKeys({kF2, kF3}); // confirmed while recording
    EXPECT_TRUE(g.held.empty());
    r.setSuspended(false);
    EXPECT_EQ(r.slotFor(kF2), 0);
    EXPECT_EQ(r.slotFor(kF3), 1);
}

TEST(HotkeyRegistry, ReleasesEverythingWhenDestroyed)
{
    FakeGrabber g;
    {
        Registry r(g);
        r.addSlot(true);
        r.addSlot(true);
        r.setKeys({kF1, kF2});
        // Calling regrabAll on keys already held must not grab them again. Destroying the registry
        // then releases both.
        r.regrabAll();
        EXPECT_EQ(g.held.size(), 2u);
    }
    EXPECT_TRUE(g.held.empty());
}

// ---- "MirovexHOT.cfg" ----

TEST(HotkeyFile, MissingFileGivesNoKeys)
{
    TestFolder t;
    const hotkeys::Keys keys = hotkeys::load(t.path("MirovexHOT.cfg"));
    for (const auto& k : keys)
        EXPECT_FALSE(k.has_value());
}

TEST(HotkeyFile, WritesEveryKeyAndReadsThemBack)
{
    TestFolder t;
    const QString path = t.path("MirovexHOT.cfg");
    // A default Keys has every slot empty. Slots are indexed by the Slot enumeration's value.
    hotkeys::Keys keys;
    keys[0] = parse(QStringLiteral("Ctrl+Alt+1"));
    keys[std::size_t(hotkeys::Slot::ShowPreview)] = parse(QStringLiteral("Shift+F5"));
    keys[std::size_t(hotkeys::Slot::HideCursor)] = parse(QStringLiteral("Ctrl+Num 7"));
    ASSERT_TRUE(hotkeys::save(path, keys));
    EXPECT_EQ(hotkeys::load(path), keys);
    const SettingsFile f(path);
    // Slot 0 is stored as HotKey1, ShowPreview as HotKey1x1 and HideCursor as HotKey302. Empty
    // slots are still written.
    EXPECT_EQ(f.raw("Options", "HotKey1"), QStringLiteral("Ctrl+Alt+1"));
    EXPECT_EQ(f.raw("Options", "HotKey1x1"), QStringLiteral("Shift+F5"));
    EXPECT_EQ(f.raw("Options", "HotKey302"), QStringLiteral("Ctrl+Num 7"));
    // A slot without a key is written, as the empty text.
    for (const char* key : {"HotKey2", "HotKey11", "HotKey1x2", "HotKey101", "HotKey104", "HotKey301"})
        EXPECT_EQ(f.raw("Options", key), QString()) << key;
}

TEST(HotkeyFile, BadContentGivesNoKeyForThatSlotOnly)
{
    TestFolder t;
    const QString path = t.path("MirovexHOT.cfg");
    // Section and key names match in any case, and CRLF line ends are read. An unknown key name,
    // an empty value, "None", a line without "=", a trailing plus and a key in another section
    // each leave only their own slot empty. The stray lines in between do not stop HotKey7 from
    // being read.
    const QByteArray body = "[options]\r\nhotkey1=Ctrl+Q\r\nHotKey2=Ctrl+Blah\r\nHotKey3=\r\nHotKey4=None\r\n"
                            "HotKey5\r\n\x01\xff garbage\r\nHotKey6=Shift+Ctrl+\r\nHotKey7=Alt+Shift+X\r\n"
                            "[Other]\r\nHotKey8=Ctrl+W\r\n[Options\r\nHotKey9=Ctrl+R";
    TestFolder::write(path, body);
    const hotkeys::Keys keys = hotkeys::load(path);
    EXPECT_EQ(keys[0], parse(QStringLiteral("Ctrl+Q")));
    // Modifiers stored in any order read as the same shortcut.
    EXPECT_EQ(keys[6], parse(QStringLiteral("Shift+Alt+X")));
    for (int i : {1, 2, 3, 4, 5, 7})
        EXPECT_FALSE(keys[std::size_t(i)].has_value()) << i;
    // Loading left the file byte for byte as it was, bad lines included.
    EXPECT_EQ(TestFolder::readAll(path), body); // reading changes nothing
}

TEST(HotkeyFile, TruncatedFileReadsWhatIsThere)
{
    TestFolder t;
    const QString path = t.path("MirovexHOT.cfg");
    // The last value has no line end and is still read. "Ctrl+F" is the letter F with Ctrl.
    TestFolder::write(path, "[Options]\nHotKey1=Ctrl+F1\nHotKey2=Ctrl+F");
    const hotkeys::Keys keys = hotkeys::load(path);
    EXPECT_EQ(keys[0], parse(QStringLiteral("Ctrl+F1")));
    EXPECT_EQ(keys[1], parse(QStringLiteral("Ctrl+F")));
    // A file cut inside its section header has no Options section, so every slot is empty.
    TestFolder::write(path, "[Opti");
    for (const auto& k : hotkeys::load(path))
        EXPECT_FALSE(k.has_value());
}

TEST(HotkeyFile, AFileThatCannotBeRewrittenIsLeftAsItWas)
{
    TestFolder t;
    const QString path = t.path("MirovexHOT.cfg");
    // The file is larger than kSettingsFileCap, so save fails and the bytes on disk stay as they
    // were.
    QByteArray big = "[Options]\nHotKey1=Ctrl+F1\n";
    big += QByteArray(int(kSettingsFileCap) + 10, 'x');
    TestFolder::write(path, big);
    hotkeys::Keys keys;
    keys[0] = parse(QStringLiteral("Ctrl+F2"));
    EXPECT_FALSE(hotkeys::save(path, keys));
    EXPECT_EQ(TestFolder::readAll(path), big);
}

// ---- the printed list ----

TEST(HotkeyPrint, ListsBothProgramsInTheirOrder)
{
    TestFolder t;
    hotkeys::Keys keys;
    keys[std::size_t(hotkeys::Slot::RunStop)] = parse(QStringLiteral("Ctrl+Alt+R"));
    keys[std::size_t(hotkeys::Slot::CopyDisplayed)] = parse(QStringLiteral("Ctrl+C"));
    keys[std::size_t(hotkeys::Slot::ShowPreview)] = parse(QStringLiteral("Ctrl+P"));
    const QString annotation = t.path("NotelHOT.cfg");
    // The second program's file gives lower-case text, a value naming no key, and an empty value.
    // Only the first of these shows as a key in the printed list.
    TestFolder::write(annotation, "[Options]\nHotKey6=shift+ctrl+p\nHotKey18=Garbage\nHotKey5=\n");
    // The date text is passed in and printed in the header.
    const QStringList lines = hotkeys::printLines(keys, annotation, QStringLiteral("10.12.2026 19:00"));

    const QStringList head{QStringLiteral(" "), QStringLiteral("Mirovex - Hotkeys    ( 10.12.2026 19:00 )"),
                           QStringLiteral("________________________________________________________"), QStringLiteral(" ")};
    EXPECT_EQ(lines.mid(0, 4), head);
    // An entry is two spaces, the label, " :  " and the key text, with "None" for an empty slot.
    EXPECT_EQ(lines[4], QStringLiteral("  Send to target display :  None"));
    EXPECT_EQ(lines[5], QStringLiteral(" "));
    EXPECT_EQ(lines[6], QStringLiteral("  Run / Stop :  Ctrl+Alt+R"));
    // Every entry is followed by a line holding one space.
    for (int i = 4; i + 1 < int(lines.size()) - 2; i += 2) {
        if (lines[i] == QLatin1String(" "))
            break;
        EXPECT_EQ(lines[i + 1], QStringLiteral(" ")) << i;
    }
    // True only if both lines exist and the first b comes after the first a.
    const auto after = [&](const QString& a, const QString& b) {
        const qsizetype ia = lines.indexOf(a), ib = lines.indexOf(b);
        return ia >= 0 && ib > ia;
    };
    // These checks fix the grouping: the dashed divider precedes Copy Displayed, and Quick Start
    // entries come before Window Area, which precedes the second program's heading.
    EXPECT_TRUE(after(QStringLiteral("- - - - - - - - - - - - - - - "), QStringLiteral("  Copy Displayed to Clipboard :  Ctrl+C")));
    EXPECT_TRUE(after(QStringLiteral("  Copy Displayed to Clipboard :  Ctrl+C"), QStringLiteral("  Show Preview :  Ctrl+P")));
    EXPECT_TRUE(after(QStringLiteral("  Show Preview :  Ctrl+P"), QStringLiteral("  Show cursor On/Off :  None")));
    EXPECT_TRUE(after(QStringLiteral("[ Quick Start showing ]"), QStringLiteral("  Window Area :  None")));
    EXPECT_TRUE(after(QStringLiteral("  Window Area :  None"), QStringLiteral("Mirovex - Vidizizu - Hotkeys")));
    // Annotation entries have one leading space, and "shift+ctrl+p" from that file is printed in
    // the written form.
    EXPECT_TRUE(lines.contains(QStringLiteral(" Pen :  Shift+Ctrl+P")));
    EXPECT_TRUE(lines.contains(QStringLiteral(" Desktop :  None")));
    EXPECT_TRUE(lines.contains(QStringLiteral(" Screenshoot :  None")));
    EXPECT_TRUE(after(QStringLiteral(" Screenshoot :  None"), QStringLiteral(" Show Toolbar :  None")));
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")}));
}

TEST(HotkeyPrint, MissingAnnotationFilePrintsNoneForEach)
{
    TestFolder t;
    // With no keys and no annotation file, each non-blank line from three lines past the second
    // heading must end in "None". There must be 20 such lines.
    const QStringList lines = hotkeys::printLines({}, t.path("NotelHOT.cfg"), QStringLiteral("x"));
    const qsizetype start = lines.indexOf(QStringLiteral("Mirovex - Vidizizu - Hotkeys"));
    ASSERT_GE(start, 0);
    int entries = 0;
    for (qsizetype i = start + 3; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        EXPECT_TRUE(lines[i].endsWith(QLatin1String(":  None"))) << lines[i].toStdString();
        ++entries;
    }
    EXPECT_EQ(entries, 20);
}

// Every slot can be run from a desktop shortcut by a name of its own.
TEST(HotkeyCommands, EverySlotHasItsOwnName)
{
    std::set<std::string> names;
    // Each slotTable entry needs a non-null command name that no other slot uses, and
    // slotOfCommand must map that name back to the slot.
    for (const auto& info : mirovex::hotkeys::slotTable()) {
        SCOPED_TRACE(info.key);
        ASSERT_NE(info.command, nullptr);
        EXPECT_TRUE(names.insert(info.command).second) << info.command;
        EXPECT_EQ(mirovex::hotkeys::slotOfCommand(QLatin1String(info.command)), info.slot);
    }
    EXPECT_EQ(mirovex::hotkeys::slotOfCommand(QStringLiteral("run-stop")), mirovex::hotkeys::Slot::RunStop);
    // Only command names are looked up: an empty name or a settings key such as HotKey2 gives no
    // slot.
    EXPECT_FALSE(mirovex::hotkeys::slotOfCommand(QStringLiteral("")));
    EXPECT_FALSE(mirovex::hotkeys::slotOfCommand(QStringLiteral("HotKey2")));
}

} // namespace
