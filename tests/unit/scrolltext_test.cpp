/*
 * Tests the scrolling-text display's arithmetic and files. They cover where the ticker text sits
 * as time passes, how text is cleaned and capped, and how its settings file is read, clamped and
 * rewritten. They also cover how plain text files are read and how a colour dialog's sixteen
 * custom colours become strings and back. Each file test works inside a TestFolder and checks both
 * the values read back and the raw bytes written, so any change to the file format shows here.
 */
#include "common/ui/colordialog.h"
#include "common/settings/settingsfile.h"
#include "display/scrolltext/scrolltextfile.h"

#include "tests/unit/testfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

using namespace mirovex;
using namespace mirovex::scrolltext;
using mirovex::test::TestFolder;

namespace {

TEST(Ticker, TextEntersAtOneEdgeAndLeavesAtTheOther)
{
    // Position follows travelled modulo (control + text): right-to-left is control minus that
    // remainder, and left-to-right is the remainder minus text. For 1000 and 300 the cycle is
    // 1300, so 1299 gives −299 and 1300 starts over at 1000. For 500 and 2000, 7510 mod 2500 = 10
    // gives 490.
    const struct {
        const char* name;
        Direction direction;
        int control, text;
        qint64 travelled;
        int left;
    } cases[] = {
        {"rtl starts past the right edge", Direction::RightToLeft, 1000, 300, 0, 1000},
        {"rtl moves left", Direction::RightToLeft, 1000, 300, 250, 750},
        {"rtl short text leaves fully", Direction::RightToLeft, 1000, 300, 1299, -299},
        {"rtl short text starts again", Direction::RightToLeft, 1000, 300, 1300, 1000},
        {"rtl long text", Direction::RightToLeft, 500, 2000, 2400, -1900},
        {"rtl long text starts again", Direction::RightToLeft, 500, 2000, 2500 * 3 + 10, 490},
        {"ltr starts before the left edge", Direction::LeftToRight, 1000, 300, 0, -300},
        {"ltr moves right", Direction::LeftToRight, 1000, 300, 250, -50},
        {"ltr short text leaves fully", Direction::LeftToRight, 1000, 300, 1299, 999},
        {"ltr short text starts again", Direction::LeftToRight, 1000, 300, 1300, -300},
        {"ltr long text", Direction::LeftToRight, 500, 2000, 2400, 400},
        {"no text", Direction::RightToLeft, 800, 0, 801, 799},
        {"no width at all", Direction::LeftToRight, 0, 0, 5, 0},
    };
    // With no text the cycle is the control width alone, so 801 mod 800 = 1 gives 799; with both
    // widths 0 there is no cycle and the result is 0.
    for (const auto& c : cases)
        EXPECT_EQ(textLeft(c.direction, c.control, c.text, c.travelled), c.left) << c.name;
}

TEST(Ticker, DistanceFollowsTheClock)
{
    // The expectations fit the first argument times the whole intervals elapsed: 2 × (1000 / 10) =
    // 200, and 49 ms of a 50 ms interval is 0.
    EXPECT_EQ(travelled(2, 10, 1000), 200);
    EXPECT_EQ(travelled(1, 50, 49), 0);
    EXPECT_EQ(travelled(300, 1, 1000), 300000);
    EXPECT_EQ(travelled(2, 0, 10), 20); // no interval counts as 1 ms
    EXPECT_EQ(travelled(2, 10, -5), 0);
    // Long runs do not overflow: a day at the fastest speed.
    EXPECT_EQ(travelled(300, 1, 86400000LL), 300LL * 86400000LL);
}

TEST(ScrollText, OneLineOfAtMost400Characters)
{
    // Each line break (CR, LF or the CRLF pair) and each tab becomes one space.
    EXPECT_EQ(cleanText(QStringLiteral("a\r\nb\nc\rd\te")), QStringLiteral("a b c d e"));
    EXPECT_EQ(cleanText(QString(500, u'x')).size(), kMaxTextLength);
    // A character outside the basic plane is never cut in half.
    const QString emoji = QString(399, u'x') + QString::fromUtf8("\xF0\x9F\x98\x80");
    // 399 units plus a two-unit surrogate pair would be cut between the pair's units, so the whole
    // pair is dropped.
    EXPECT_EQ(cleanText(emoji), QString(399, u'x'));
}

TEST(ScrollTextFile, RoundTripKeepsEveryValue)
{
    TestFolder folder;
    const QString path = folder.path(QStringLiteral("news.sct"));
    Settings s;
    s.text = QStringLiteral("  Dobrodošli  ");
    s.interval = 25;
    s.step = 3;
    s.backgroundHeight = 60;
    s.textHeight = 44;
    s.background = 0x123456;
    s.previewHeight = 60;
    s.transparent = true;
    s.direction = Direction::LeftToRight;
    s.floating = true;
    s.position = Position::Center;
    s.fontColour = 0x00FF00;
    s.fontName = QStringLiteral("DejaVu Serif");
    s.bold = true;
    s.italic = true;
    // The third argument is written under gb2, as the raw check below shows.
    ASSERT_TRUE(writeSettings(path, s, 2697513));
    const auto back = readSettings(path, 1080);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, s.text); // blanks and all
    EXPECT_EQ(back->interval, 25);
    EXPECT_EQ(back->step, 3);
    EXPECT_EQ(back->backgroundHeight, 60);
    EXPECT_EQ(back->textHeight, 44);
    EXPECT_EQ(back->background, 0x123456u);
    EXPECT_TRUE(back->transparent);
    EXPECT_EQ(back->direction, Direction::LeftToRight);
    EXPECT_TRUE(back->floating);
    EXPECT_EQ(back->position, Position::Center);
    EXPECT_EQ(back->fontColour, 0x00FF00u);
    EXPECT_EQ(back->fontName, QStringLiteral("DejaVu Serif"));
    // Bold with italic comes back as both.
    EXPECT_TRUE(back->bold);
    EXPECT_TRUE(back->italic);
    EXPECT_FALSE(back->underline);
    const QByteArray raw = TestFolder::readAll(path);
    // The text height goes out three ways (XiPos, fsize and a negated fheight), and the styles go
    // out as fs1, fs2 and fs3, here bold, italic and not underline.
    for (const char* line : {"XiPos=44", "fsize=44", "fheight=-44", "gb2=2697513", "fpitch=65280", "fs1=1", "fs2=1", "fs3=0"})
        EXPECT_TRUE(raw.contains(line)) << line;
}

TEST(ScrollTextFile, MissingKeysGiveTheDefaults)
{
    TestFolder folder;
    const QString path = folder.path(QStringLiteral("empty.sct"));
    // xstep=abc is not a number, so step keeps its default of 1, like every key that is absent.
    TestFolder::write(path, "[scroll]\ntext=Hello\nxstep=abc\n");
    const auto s = readSettings(path, 1080);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->text, QStringLiteral("Hello"));
    EXPECT_EQ(s->direction, Direction::RightToLeft);
    EXPECT_EQ(s->position, Position::Top);
    EXPECT_EQ(s->interval, 10);
    EXPECT_EQ(s->step, 1);
    EXPECT_EQ(s->backgroundHeight, 180);
    EXPECT_EQ(s->textHeight, 30);
    EXPECT_EQ(s->background, 0xFFFFFFu);
    EXPECT_EQ(s->fontName, QStringLiteral("MS Sans Serif"));
    EXPECT_FALSE(s->bold);
}

TEST(ScrollTextFile, ValuesAreClamped)
{
    TestFolder folder;
    const QString path = folder.path(QStringLiteral("wild.sct"));
    TestFolder::write(path, "[scroll]\nxinterval=0\nxstep=9999\nxHeight=5000\nXiPos=1\nheight=-3\n"
                            "backcolor=-1\nfcolor=2147483647\nposition=7\ndirection=5\n"
                            "text=" + QByteArray(600, 'x') + "\n");
    const auto s = readSettings(path, 720);
    ASSERT_TRUE(s);
    // Out-of-range values are clamped, not rejected: interval to at least 1, step to at most 300,
    // background height to readSettings' second argument (720), and text and preview heights to at
    // least 6. The bad colours, position and direction fall back to 0xFFFFFF, Top and RightToLeft.
    EXPECT_EQ(s->interval, 1);
    EXPECT_EQ(s->step, 300);
    EXPECT_EQ(s->backgroundHeight, 720);
    EXPECT_EQ(s->textHeight, 6);
    EXPECT_EQ(s->previewHeight, 6);
    EXPECT_EQ(s->background, 0xFFFFFFu);
    EXPECT_EQ(s->fontColour, 0xFFFFFFu);
    EXPECT_EQ(s->position, Position::Top);
    EXPECT_EQ(s->direction, Direction::RightToLeft);
    EXPECT_EQ(s->text.size(), kMaxTextLength);
}

TEST(ScrollTextFile, TextHeightFromEachStyleOfFile)
{
    TestFolder folder;
    const struct {
        const char* name;
        QByteArray keys;
        int textHeight;
    } cases[] = {
        // The older form: the text height beside a font size in points.
        {"text height beside font size", "XiPos=30\nfsize=8\nfheight=-11\n", 30},
        {"font size only", "fsize=25\nfheight=-25\n", 25},
        {"font height only", "fheight=-19\n", 19},
        {"font height of the lowest integer", "fheight=-2147483648\n", 1080},
        {"nothing", "", 30},
        {"styles read all", "fs1=1\nfs4=1\n", 30},
    };
    // XiPos wins over fsize and fheight; without it fsize is used, else fheight negated, and with
    // none the default is 30. fheight at INT_MIN cannot be negated in int, and that row expects
    // the display height, 1080.
    for (const auto& c : cases) {
        const QString path = folder.path(QStringLiteral("h.sct"));
        TestFolder::write(path, "[scroll]\n" + c.keys);
        const auto s = readSettings(path, 1080);
        ASSERT_TRUE(s) << c.name;
        EXPECT_EQ(s->textHeight, c.textHeight) << c.name;
    }
    // Reads the file the last loop pass left, the fs1 and fs4 row, showing fs1 as bold and fs4 as
    // strike-out; this check depends on that row staying last.
    const auto styled = readSettings(folder.path(QStringLiteral("h.sct")), 1080);
    EXPECT_TRUE(styled->bold);
    EXPECT_TRUE(styled->strikeOut);
    EXPECT_FALSE(styled->italic);
}

TEST(ScrollTextFile, UnreadableFilesChangeNothing)
{
    TestFolder folder;
    EXPECT_FALSE(readSettings(folder.path(QStringLiteral("missing.sct")), 1080));
    // A missing file, a folder and an unreadable file each give an empty result.
    EXPECT_FALSE(readSettings(folder.path(), 1080)); // a folder
    const QString locked = folder.path(QStringLiteral("locked.sct"));
    TestFolder::write(locked, "[scroll]\ntext=x\n");
    // Write-only permission; the open check below skips the case when the process can read the
    // file anyway.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    if (!QFile(locked).open(QIODevice::ReadOnly)) { // root reads anything
        EXPECT_FALSE(readSettings(locked, 1080));
    }
    // A save into a folder that is not there fails and makes nothing.
    EXPECT_FALSE(writeSettings(folder.path(QStringLiteral("none/x.sct")), Settings{}, 0));
}

TEST(ScrollTextFile, ASaveOverAnotherFileKeepsItsOtherLines)
{
    TestFolder folder;
    const QString path = folder.path(QStringLiteral("old.sct"));
    TestFolder::write(path, "; by hand\r\n[other]\r\nkey=1\r\n[scroll]\r\ntext=before\r\nextra=kept\r\n");
    Settings s;
    s.text = QStringLiteral("after");
    ASSERT_TRUE(writeSettings(path, s, 0));
    const QByteArray raw = TestFolder::readAll(path);
    // The section's text line is replaced in place, and every other line stays as it was: the
    // comment, the other section, the unknown key and the CRLF endings.
    EXPECT_TRUE(raw.startsWith("; by hand\r\n[other]\r\nkey=1\r\n[scroll]\r\ntext=after\r\nextra=kept\r\n")) << raw.constData();
    EXPECT_EQ(readSettings(path, 1080)->text, QStringLiteral("after"));
    // Saved again unchanged: the same bytes.
    ASSERT_TRUE(writeSettings(path, s, 0));
    // Rewriting unchanged settings gives identical bytes, so the output depends only on the
    // settings and the old file.
    EXPECT_EQ(TestFolder::readAll(path), raw);
}

// Padding is how a presenter spaces a ticker: it survives a save, written in
// quotes; files written without quotes read as they always did.
TEST(ScrollTextFile, BlanksAroundTheTextSurviveASave)
{
    TestFolder folder;
    const QString path = folder.path(QStringLiteral("ticker.sct"));
    // Leading and trailing blanks, lone and paired quotes, inner quotes and the empty text must
    // all round-trip.
    for (const char* text : {"  News  ", "News", "  News", "News  ", "\"quoted\"", "\"", " \"", "\"\"", "a \"b\" c", ""}) {
        Settings s;
        s.text = QString::fromUtf8(text);
        ASSERT_TRUE(writeSettings(path, s, 0)) << text;
        EXPECT_EQ(readSettings(path, 1080)->text, s.text) << text;
    }
    Settings s;
    s.text = QStringLiteral("  News  ");
    ASSERT_TRUE(writeSettings(path, s, 0));
    EXPECT_TRUE(TestFolder::readAll(path).contains("text=\"  News  \"\n"));
    TestFolder::write(path, "[scroll]\ntext=  Older file  \n");
    // An unquoted value from an older file is trimmed, so only quoted values keep their blanks.
    EXPECT_EQ(readSettings(path, 1080)->text, QStringLiteral("Older file"));
}

// "Text Height" in pixels and a font dialog's points are one height.
TEST(ScrollTextFile, PixelsAndPointsAreOneHeight)
{
    // Pixels to points and back returns the same pixel count for every height from 6 to 1080 at
    // five densities; 32 px at 96 dpi is 32 × 72 / 96 = 24 pt.
    for (const double dpi : {72.0, 96.0, 120.0, 144.0, 192.0})
        for (int px = 6; px <= 1080; ++px)
            ASSERT_EQ(pixelsOfPoints(pointsOfPixels(px, dpi), dpi), px) << px << " at " << dpi;
    EXPECT_DOUBLE_EQ(pointsOfPixels(32, 96.0), 24.0);
}

TEST(ScrollTextFile, ASaveThatCannotBeMadeSaysWhyAndChangesNothing)
{
    TestFolder home;
    const QString saves = home.path(QStringLiteral("saves"));
    QDir().mkpath(saves + QStringLiteral("/a folder.sct"));
    const QByteArray old("[scroll]\ntext=old\n");
    Settings nul;
    nul.text = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    Settings blankFont;
    blankFont.fontName = QStringLiteral(" Serif");
    const struct {
        const char* name;
        QString file;
        QByteArray before; // empty: no file there
        Settings settings;
        QString why;
    } cases[] = {
        {"a folder that is not there", QStringLiteral("none/x.sct"), {}, Settings{}, QString::fromLocal8Bit(std::strerror(ENOENT))},
        {"a folder under the name", QStringLiteral("a folder.sct"), {}, Settings{}, QString::fromLocal8Bit(std::strerror(EISDIR))},
        {"a file too large to be ours", QStringLiteral("large.sct"), "[scroll]\n" + QByteArray(kSettingsFileCap, 'x'), Settings{},
         QStringLiteral("the file there is too large to be rewritten")},
        {"a text with a NUL", QStringLiteral("nul.sct"), old, nul, QStringLiteral("a value holds a character the file cannot keep")},
        {"a font with a blank first", QStringLiteral("font.sct"), old, blankFont,
         QStringLiteral("a value holds a character the file cannot keep")},
    };
    // Each case gives its reason text: the system error text for a missing folder or a folder
    // under the name, and fixed text for an over-cap file or a NUL or leading blank in a value. A
    // file already there keeps its bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = saves + QLatin1Char('/') + c.file;
        if (!c.before.isEmpty())
            TestFolder::write(path, c.before);
        QString why;
        EXPECT_FALSE(writeSettings(path, c.settings, 0, &why));
        EXPECT_EQ(why, c.why);
        if (!c.before.isEmpty())
            EXPECT_EQ(TestFolder::readAll(path), c.before);
    }
    // Only the four names the cases made are left: no side file from a refused save, and no folder
    // named none.
    const QStringList left = QDir(saves).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(left, (QStringList{QStringLiteral("a folder.sct"), QStringLiteral("font.sct"), QStringLiteral("large.sct"),
                                 QStringLiteral("nul.sct")}));
    QString why;
    EXPECT_FALSE(writeTextFile(saves + QStringLiteral("/none/x.txt"), QStringLiteral("x"), &why));
    // writeTextFile reports a missing folder with the same system error text.
    EXPECT_EQ(why, QString::fromLocal8Bit(std::strerror(ENOENT)));
}

TEST(ScrollTextFile, TextFilesAreReadUpToABound)
{
    TestFolder folder;
    const QString path = folder.path(QStringLiteral("long.txt"));
    TestFolder::write(path, "\xEF\xBB\xBFline one\r\nline two\n" + QByteArray(1 << 20, 'z'));
    const auto text = readTextFile(path);
    ASSERT_TRUE(text);
    // The byte-order mark is dropped, line breaks become spaces, and the megabyte of z is cut to
    // kMaxTextLength.
    EXPECT_TRUE(text->startsWith(QStringLiteral("line one line two zz")));
    EXPECT_EQ(text->size(), kMaxTextLength);

    TestFolder::write(path, "Caf\xE9");
    // Bytes that are not UTF-8 are read as Latin-1.
    EXPECT_EQ(readTextFile(path), QStringLiteral("Café"));
    // A two-byte letter cut by the bound is no reason to read Latin-1.
    TestFolder::write(path, QByteArray(kMaxTextLength * 4 + 63, 'a') + "\xC4\x8D" + "tail");
    // Both layouts put byte 4K + 64 (K being kMaxTextLength) inside a letter. Here that is 4K + 63
    // a's and then one byte of a two-byte letter; below it is 2 + (4K + 58) + 2 bytes and then two
    // bytes of a three-byte letter. The partial letter is dropped and the rest still reads as
    // UTF-8.
    const auto cut = readTextFile(path);
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, QString(kMaxTextLength, u'a'));
    // Nor is a three-byte one cut after two bytes, behind a two-byte letter:
    // only the cut letter's bytes go.
    TestFolder::write(path, "\xC3\xA9" + QByteArray(kMaxTextLength * 4 + 58, 'a') + "\xC3\xA9\xE2\x82\xAC" + "tail");
    // The leading two-byte letter survives, and the text is then capped at kMaxTextLength units.
    EXPECT_EQ(readTextFile(path), QStringLiteral("é") + QString(kMaxTextLength - 1, u'a'));
    EXPECT_FALSE(readTextFile(folder.path(QStringLiteral("missing.txt"))));

    ASSERT_TRUE(writeTextFile(path, QStringLiteral("Živjo")));
    // The text is written as UTF-8 with no byte-order mark.
    EXPECT_EQ(TestFolder::readAll(path), QByteArray("\xC5\xBDivjo"));
}

TEST(ColourDialogState, CustomColoursAsSixteenStrings)
{
    ui::CustomColours colours;
    colours.fill(0xFFFFFF);
    // All sixteen colours white means there is nothing to store, so the list is empty.
    EXPECT_TRUE(ui::customColourStrings(colours).empty());
    colours[2] = 0x0000FF;
    const auto strings = ui::customColourStrings(colours);
    ASSERT_EQ(strings.size(), 16u);
    // Once any colour is not white, all sixteen are listed, lettered A to P, each with six
    // upper-case hex digits.
    EXPECT_EQ(strings[0], "ColorA=FFFFFF");
    EXPECT_EQ(strings[2], "ColorC=0000FF");
    EXPECT_EQ(ui::customColoursFrom(strings), colours);

    // Malformed entries leave their place white; the letter decides the place.
    const auto read = ui::customColoursFrom({"ColorP=123456", "colorB=00ff00", "ColorQ=000000", "ColorA=GG", "ColorC=", "junk"});
    // The letter after Color picks the place, so P is 15. A lower-case key and lower-case hex are
    // accepted, while Q lies past P and is ignored; bad or empty hex and a line without a letter
    // leave white.
    EXPECT_EQ(read[15], 0x123456u);
    EXPECT_EQ(read[1], 0x00FF00u);
    EXPECT_EQ(read[0], 0xFFFFFFu);
    EXPECT_EQ(read[2], 0xFFFFFFu);
}

} // namespace
