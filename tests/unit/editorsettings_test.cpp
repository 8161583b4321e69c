// The paint editor's settings: the one model of tool sizes and arrowhead the
// board draws with, the strip of last-used colours, and "progset.cfg" read
// back from real files, damaged ones included.

#include "display/editor/board.h"
#include "display/editor/lastcolours.h"
#include "display/editor/progset.h"
#include "display/editor/toolsettings.h"
#include "tests/unit/testfolder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace mirovex::editor;
using mirovex::test::TestFolder;

namespace {

// Defaults are size 1, arrow length 1 and arrow width 4. Each setter clamps its own range: a tool
// size to 1..20, the arrow length to 1..7, the arrow width to 1..30, so 21 gives 20, 7 and 21.
// Zero, negative values and 1 << 30 are clamped as well, with no overflow.
TEST(ToolSettings, DefaultsAndClamps)
{
    ToolSettings s;
    EXPECT_EQ(s.size(ToolId::Pencil), 1);
    EXPECT_EQ(s.arrowLength(), 1);
    EXPECT_EQ(s.arrowWidth(), 4);

    struct Case {
        int given, size, length, width;
    } cases[] = {{0, 1, 1, 1}, {-7, 1, 1, 1}, {5, 5, 5, 5}, {7, 7, 7, 7}, {8, 8, 7, 8}, {20, 20, 7, 20}, {21, 20, 7, 21},
                 {30, 20, 7, 30}, {31, 20, 7, 30}, {1 << 30, 20, 7, 30}};
    for (const Case& c : cases) {
        s.setSize(ToolId::Marker, c.given);
        s.setArrowLength(c.given);
        s.setArrowWidth(c.given);
        EXPECT_EQ(s.size(ToolId::Marker), c.size) << c.given;
        EXPECT_EQ(s.arrowLength(), c.length) << c.given;
        EXPECT_EQ(s.arrowWidth(), c.width) << c.given;
    }
    // Tools without a size have none to keep.
    s.setSize(ToolId::Fill, 9);
    // Fill's size reads as 1, whatever was set.
    EXPECT_EQ(s.size(ToolId::Fill), 1);
    // The loop ended on 1 << 30, leaving Marker at 20, length 7 and width 30. Comparing the whole
    // model with one built from only those values shows that setSize on Fill stored nothing.
    EXPECT_EQ(s, [] {
        ToolSettings t;
        t.setSize(ToolId::Marker, 20);
        t.setArrowLength(7);
        t.setArrowWidth(30);
        return t;
    }());
}

// The board keeps no copy of its own. setSize writes into the model under the chosen tool, and
// edits made through toolSettings() show in arrowStyle(). setToolSettings replaces the model, so
// the size shown follows whichever tool is chosen.
TEST(ToolSettings, BoardDrawsWithTheSharedModel)
{
    Board board;
    board.chooseTool(ToolId::Line);
    board.setSize(6);
    EXPECT_EQ(board.toolSettings().size(ToolId::Line), 6);

    // Edited from outside (the arrow settings, a settings file read): the
    // board's head and the slider follow.
    board.toolSettings().setArrowLength(3);
    board.toolSettings().setArrowWidth(9);
    EXPECT_EQ(board.arrowStyle().length, 3);
    EXPECT_EQ(board.arrowStyle().width, 9);

    ToolSettings read;
    read.setSize(ToolId::Line, 11);
    read.setSize(ToolId::Ellipse, 4);
    board.setToolSettings(read);
    // Line is still the chosen tool, so the size shown is Line's 11. Choosing Ellipse then shows
    // its 4.
    EXPECT_EQ(board.size(), 11);
    board.chooseTool(ToolId::Ellipse);
    EXPECT_EQ(board.size(), 4);

    // A tool without a size keeps the slider where it was and stores nothing.
    board.chooseTool(ToolId::Fill);
    // With Fill chosen, the model must compare equal to the one set before.
    board.setSize(15);
    EXPECT_EQ(board.toolSettings(), read);
}

// --- the strip of last-used colours

QRgb nth(int i) { return qRgb(i, 255 - i, 7); } // none of them in the defaults

// The strip holds 24 colours, newest at index 0. pushIfNew returns true for a colour not yet
// there, puts it in front and drops the last one. After 25 new colours nth(0) is gone and nth(i)
// sits at 24 - i, so nth(24) is at 0 and nth(1) at 23.
TEST(LastColours, TwentyFiveNewColoursPushTheFirstOut)
{
    LastColours strip = LastColours::defaults();
    EXPECT_EQ(strip.colours[0], qRgb(255, 0, 0));
    EXPECT_EQ(strip.colours[1], qRgb(255, 128, 0));
    EXPECT_EQ(strip.colours[23], qRgb(255, 245, 102)); // 6747647
    for (int i = 0; i < 25; ++i)
        EXPECT_TRUE(strip.pushIfNew(nth(i)));
    EXPECT_FALSE(strip.contains(nth(0)));
    for (int i = 1; i < 25; ++i)
        EXPECT_EQ(strip.colours[std::size_t(24 - i)], nth(i)) << i;
}

// A colour already in the strip is refused, and the strip stays exactly as it was.
TEST(LastColours, AColourAlreadyThereIsNotPushedAgain)
{
    LastColours strip = LastColours::defaults();
    const LastColours before = strip;
    EXPECT_TRUE(strip.contains(qRgb(255, 128, 0)));
    EXPECT_FALSE(strip.pushIfNew(qRgb(255, 128, 0)));
    // Alpha is no part of a colour here.
    EXPECT_FALSE(strip.pushIfNew(qRgba(255, 128, 0, 12)));
    EXPECT_EQ(strip, before);
}

// Swatch 7 is index 6. A left click makes it primary and moves it to the front. A right click
// makes it secondary, removes it and puts the old primary in front. Either way, entries 0 to 5
// move one place back. click returns the new primary and secondary.
TEST(LastColours, ClickOnTheSeventhSwatch)
{
    LastColours strip;
    for (int i = 0; i < kLastColourCount; ++i)
        strip.colours[std::size_t(i)] = nth(i);
    const QRgb primary = qRgb(1, 2, 3), secondary = qRgb(4, 5, 6);

    // Left: B7 becomes primary and moves to the front; B1 … B6 shift on.
    LastColours left = strip;
    const auto l = left.click(6, false, {primary, secondary});
    EXPECT_EQ(l.primary, nth(6));
    EXPECT_EQ(l.secondary, secondary);
    EXPECT_EQ(left.colours[0], nth(6));
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(left.colours[std::size_t(i)], nth(i - 1)) << i;
    for (int i = 7; i < kLastColourCount; ++i)
        EXPECT_EQ(left.colours[std::size_t(i)], nth(i)) << i;

    // Right: B7 becomes secondary and leaves the strip; the primary goes in
    // front.
    LastColours right = strip;
    const auto r = right.click(6, true, {primary, secondary});
    EXPECT_EQ(r.primary, primary);
    EXPECT_EQ(r.secondary, nth(6));
    EXPECT_EQ(right.colours[0], primary);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(right.colours[std::size_t(i)], nth(i - 1)) << i;
    EXPECT_FALSE(right.contains(nth(6)));

    // B1 itself: nothing moves.
    LastColours first = strip;
    // A left click on index 0 changes only the primary. The strip compares equal to its copy.
    EXPECT_EQ(first.click(0, false, {primary, secondary}).primary, nth(0));
    EXPECT_EQ(first, strip);
    // The hint gives red, green and blue in decimal, in that order.
    EXPECT_EQ(swatchHint(qRgb(255, 128, 0)), QStringLiteral("RGB [255:128:0]"));
}

// --- "progset.cfg"

const QRect kOwn(100, 80, 1100, 760);

// With no file, every reader returns its defaults. The window gets the rect passed in, status 0
// and stored false, so the caller can tell that nothing was read.
TEST(Progset, FreshFolderGivesTheDefaults)
{
    TestFolder t;
    const QString path = t.path("progset.cfg");
    EXPECT_EQ(readToolSettings(path), ToolSettings());
    EXPECT_EQ(readLastColours(path), LastColours::defaults());
    const WindowPlace p = readWindowPlace(path, kOwn);
    EXPECT_EQ(p.normal, kOwn);
    EXPECT_EQ(p.status, 0);
    EXPECT_FALSE(p.stored);
}

TEST(Progset, RoundTripWritesEveryKey)
{
    TestFolder t;
    const QString path = t.path("progset.cfg");
    Progset s;
    s.place = {QRect(-300, 40, 900, 700), 2};
    const ToolId sized[] = {ToolId::Arrow, ToolId::CurvedArrow, ToolId::Pencil, ToolId::Line, ToolId::Airbrush,
                            ToolId::Rectangle, ToolId::RoundRect, ToolId::Ellipse, ToolId::Marker};
    int n = 2;
    // Sizes 2 to 10 go to the nine sized tools in order, so each key's expected value shows which
    // tool it holds: XarrowSize=2 for Arrow, XBezit=3 for CurvedArrow, and so on up to Xmark=10
    // for Marker.
    for (ToolId id : sized)
        s.tools.setSize(id, n++);
    s.tools.setArrowLength(6);
    s.tools.setArrowWidth(23);
    for (int i = 0; i < kLastColourCount; ++i)
        s.colours.colours[std::size_t(i)] = nth(i * 10);
    // X1 to X24 hold the strip. X25 holds this secondary colour with red in the low byte: 0x12 +
    // 0x34 * 256 + 0x56 * 65536 = 5649426.
    s.secondary = qRgb(0x12, 0x34, 0x56);
    ASSERT_TRUE(writeProgset(path, s));

    EXPECT_EQ(readToolSettings(path), s.tools);
    EXPECT_EQ(readLastColours(path), s.colours);
    const WindowPlace p = readWindowPlace(path, kOwn);
    EXPECT_EQ(p.normal, s.place.normal);
    EXPECT_EQ(p.status, 2);
    // stored becomes true once a place has been read from the file, and the negative left edge of
    // -300 is kept.
    EXPECT_TRUE(p.stored);

    const QByteArray text = TestFolder::readAll(path);
    for (const char* key : {"[Velikost]", "Sirina=900", "Visina=700", "Levo=-300", "Gor=40", "Status=2", "[Pensize]",
                            "XarrowSize=2", "XarrowLength=6", "XarrowWidth=23", "XBezit=3", "Xsvincnik=4", "XLine=5",
                            "xSpraj=6", "Xkvadrat=7", "Xoglat=8", "Xkrog=9", "Xmark=10", "[LastColor]", "X1=",
                            "X24=", "X25=5649426"})
        EXPECT_TRUE(text.contains(key)) << key << "\n" << text.constData();
}

// Each bad value falls back on its own. A width that is not a number keeps kOwn's width while
// Levo=12 still moves the left edge, and Status=7 reads as 0. Numbers out of range are clamped (99
// to 7, -4 to 1, 21 to 20). Text, an empty value, 1e3 and a number too large for an int all read
// as the default 1, not as 20.
TEST(Progset, DamagedValuesGiveDefaultsAndClamps)
{
    TestFolder t;
    const QString path = t.path("progset.cfg");
    TestFolder::write(path, "[Velikost]\nSirina=abc\nVisina=\nLevo=12\nStatus=7\n"
                            "[Pensize]\nXarrowSize=0\nXarrowLength=99\nXarrowWidth=-4\nXBezit=21\nXsvincnik=20\n"
                            "XLine=1e3\nxSpraj= 5 \nXkrog=99999999999999\nXmark=\n"
                            "[LastColor]\nX1=16777471\nX2=-16777201\nX3=garbage\nX4=\nX25=banana\n");
    const ToolSettings tools = readToolSettings(path);
    EXPECT_EQ(tools.size(ToolId::Arrow), 1);
    EXPECT_EQ(tools.arrowLength(), 7);
    EXPECT_EQ(tools.arrowWidth(), 1);
    EXPECT_EQ(tools.size(ToolId::CurvedArrow), 20);
    EXPECT_EQ(tools.size(ToolId::Pencil), 20);
    EXPECT_EQ(tools.size(ToolId::Line), 1);
    EXPECT_EQ(tools.size(ToolId::Ellipse), 1);
    EXPECT_EQ(tools.size(ToolId::Marker), 1);

    const LastColours colours = readLastColours(path);
    const LastColours defaults = LastColours::defaults();
    // Colours keep only their low 24 bits. Unreadable or empty entries keep the default colour at
    // their index.
    EXPECT_EQ(colours.colours[0], qRgb(255, 0, 0)); // 0x10000FF masked
    EXPECT_EQ(colours.colours[1], qRgb(15, 0, 0));  // a system colour constant, masked
    EXPECT_EQ(colours.colours[2], defaults.colours[2]);
    EXPECT_EQ(colours.colours[3], defaults.colours[3]);

    const WindowPlace p = readWindowPlace(path, kOwn);
    EXPECT_EQ(p.normal, QRect(12, kOwn.top(), kOwn.width(), kOwn.height()));
    EXPECT_EQ(p.status, 0);
}

TEST(Progset, TruncatedAndGarbageFilesReadAsDefaults)
{
    TestFolder t;
    const QString path = t.path("progset.cfg");
    // A file cut mid-key, binary junk containing a zero byte, 4096 bytes of 0xff and an empty file
    // must each read as defaults without failing.
    const QByteArray files[] = {
        QByteArray("[Pensize]\nXarrowLength=3\nXsvin"), // cut mid-key
        QByteArray("\x00\xff\xfe[[[=\n\x01\x02", 11),
        QByteArray(4096, '\xff'),
        QByteArray(),
    };
    for (const QByteArray& bytes : files) {
        TestFolder::write(path, bytes);
        const ToolSettings tools = readToolSettings(path);
        EXPECT_EQ(tools.size(ToolId::Pencil), 1);
        EXPECT_EQ(tools.arrowWidth(), 4);
        EXPECT_EQ(readLastColours(path), LastColours::defaults());
        EXPECT_EQ(readWindowPlace(path, kOwn).normal, kOwn);
    }
    // What was read before the cut counts.
    TestFolder::write(path, files[0]);
    // Values read before the cut still count: the cut file gives XarrowLength 3.
    EXPECT_EQ(readToolSettings(path).arrowLength(), 3);
}

// The arrow length and width live in the same model the board saves. A save after only a pencil
// size change therefore writes back the 5 and 17 read from the file.
TEST(Progset, HeadLengthSurvivesASaveBeforeTheArrowSettingsWereShown)
{
    TestFolder t;
    const QString path = t.path("progset.cfg");
    TestFolder::write(path, "[Pensize]\nXarrowLength=5\nXarrowWidth=17\n");
    // A board that read the file, a size changed, the file saved: the
    // arrow settings window never opened.
    Board board;
    board.setToolSettings(readToolSettings(path));
    board.chooseTool(ToolId::Pencil);
    board.setSize(9);
    Progset s;
    s.tools = board.toolSettings();
    ASSERT_TRUE(writeProgset(path, s));
    const ToolSettings back = readToolSettings(path);
    EXPECT_EQ(back.arrowLength(), 5);
    EXPECT_EQ(back.arrowWidth(), 17);
    EXPECT_EQ(back.size(ToolId::Pencil), 9);
}

// With a folder at the file's path, writeProgset returns false and leaves the folder in place.
// With the parent folders missing it also fails, and makes none of them.
TEST(Progset, UnwritableFileIsRefusedAndKept)
{
    TestFolder t;
    // A folder where the file should be.
    const QString path = t.path("progset.cfg");
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(writeProgset(path, Progset()));
    EXPECT_TRUE(QFileInfo(path).isDir());
    // A missing folder.
    EXPECT_FALSE(writeProgset(t.path("gone/deeper/progset.cfg"), Progset()));
}

// A stored rect is kept when enough of it lies on some display, even if it spans two displays or
// is partly off the top-left (100 x 100 left showing). It is not kept when it has no width, has a
// negative height, lies on no display, or shows only 10 pixels. The editor then opens at kOwn's
// size centred on home: x = 1920 + (1280 - 1100) / 2 = 2010, y = (1024 - 760) / 2 = 132.
TEST(Progset, PlacementOnNoDisplayOpensCentredOnTheToolbarsDisplay)
{
    const QList<QRect> displays = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const QRect home = displays[1];
    const QRect centred(QPoint(1920 + (1280 - 1100) / 2, (1024 - 760) / 2), QSize(1100, 760));
    const struct {
        const char* what;
        QRect stored, want;
    } cases[] = {
        {"on the first display", QRect(50, 60, 800, 600), QRect(50, 60, 800, 600)},
        {"across both", QRect(1500, 60, 800, 600), QRect(1500, 60, 800, 600)},
        {"partly off, enough seen", QRect(-700, -500, 800, 600), QRect(-700, -500, 800, 600)},
        {"no width", QRect(50, 60, 0, 600), centred},
        {"negative height", QRect(50, 60, 800, -5), centred},
        {"on a display gone", QRect(4000, 100, 800, 600), centred},
        {"a sliver left", QRect(-790, 100, 800, 600), centred},
    };
    for (const auto& c : cases)
        EXPECT_EQ(editorPlacement(c.stored, kOwn, displays, home), c.want) << c.what;
}

} // namespace
