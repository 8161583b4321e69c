/*
 * Tests the text dialog's saved state, dialog placement on the primary display and the new
 * document title. The state is compared byte for byte with hand-built streams, written and read
 * back through a TestFolder, and read from missing, cut or foreign files, whose fields keep their
 * earlier values. snappedLeft is checked at the edge of its allowance, and newDocumentTitle with a
 * scripted random source and a scripted test for taken titles.
 */
#include "common/ui/adjustdialogs.h"
#include "common/ui/textdialog.h"
#include "display/editor/newdocument.h"

#include "tests/unit/testfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

using namespace mirovex;
using namespace mirovex::ui;
using mirovex::test::TestFolder;

namespace {

std::string bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int c : b)
        s += char(c);
    return s;
}

// A stream is the four-byte header, the class and the object name each after a one-byte length,
// the properties, then two zero bytes closing the object; "TMemo" gets the length byte 5.
std::string stream(const std::string& cls, const std::string& obj, const std::string& props)
{
    return "TPF0" + bytes({int(cls.size())}) + cls + bytes({int(obj.size())}) + obj + props + bytes({0, 0});
}

QString folderOf(const TestFolder& f)
{
    // The folder ends in a slash because the state functions take it as a prefix; file names such
    // as txt502.obj are joined straight onto it.
    QDir().mkpath(f.path(QStringLiteral("state")));
    return f.path(QStringLiteral("state")) + QLatin1Char('/');
}

} // namespace

TEST(TextDialogState, GoldenBytes)
{
    TextDialogState s;
    s.lines = {"Hi"};
    s.alignment = "taCenter";
    s.fontStyle = {"fsBold"};
    s.frame = true;
    s.frameWidth = 25;
    // Defaults are left out: the font name and height, the colours, wrapping.
    EXPECT_EQ(textStateBytes(0, s),
              stream("TMemo", "Memo1",
                     bytes({13}) + "Lines.Strings" + bytes({1, 6, 2}) + "Hi" + bytes({0}) + bytes({10}) + "Font.Style" +
                         bytes({11, 6}) + "fsBold" + bytes({0}) + bytes({9}) + "Alignment" + bytes({7, 8}) + "taCenter"));
    EXPECT_EQ(textStateBytes(3, s), stream("TCheckBox", "cbFrame", bytes({7}) + "Checked" + bytes({9})));
    // No properties at all: transparent is false, a default, and defaults are left out.
    EXPECT_EQ(textStateBytes(4, s), stream("TCheckBox", "CBTrans", ""));
    EXPECT_EQ(textStateBytes(5, s), stream("TSpinEdit", "SpinFrame", bytes({5}) + "Value" + bytes({2, 25})));
}

TEST(TextDialogState, RoundTripThroughTheFiles)
{
    TestFolder home;
    const QString folder = folderOf(home);
    TextDialogState s;
    // A non-Latin line, 300 x's plus an accented letter, and a trailing empty line; the third line
    // counts 301 characters once read back.
    s.lines = {"Žrebička gre v šolo", "日本語のテキスト", std::string(300, 'x') + "é", ""};
    s.fontName = "DejaVu Sans";
    s.fontHeight = -40;
    s.fontColour = 0x0000FF;
    s.colour = 0x123456;
    s.fontStyle = {"fsItalic", "fsUnderline"};
    s.alignment = "taRightJustify";
    s.wordWrap = false;
    s.fontList = "DejaVu Sans";
    s.frameColour = 0x00FF00;
    s.frame = true;
    s.transparent = true;
    s.frameWidth = 77;
    ASSERT_TRUE(writeTextDialogState(folder, s));
    for (const char* name : kTextStateFiles)
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1String(name))) << name;

    TextDialogState back;
    // The count is of the files applied; with no files it is zero and the state is left as it was.
    EXPECT_EQ(readTextDialogState(folder, back), 5);
    // The font list's file is written for the other program but never read.
    EXPECT_EQ(back.fontList, TextDialogState().fontList);
    back.fontList = s.fontList;
    EXPECT_EQ(back, s);
    EXPECT_EQ(textOf(back).split(QLatin1Char('\n')).at(2).size(), 301);
}

TEST(TextDialogState, MissingAndDamagedFilesKeepWhatTheControlHad)
{
    TestFolder home;
    const QString folder = folderOf(home);
    TextDialogState before;
    before.lines = {"kept"};
    before.frameWidth = 33;
    TextDialogState s = before;
    EXPECT_EQ(readTextDialogState(folder, s), 0);
    EXPECT_EQ(s, before);

    TextDialogState written;
    written.lines = {"new"};
    written.frame = true;
    written.transparent = true;
    written.frameWidth = 12;
    ASSERT_TRUE(writeTextDialogState(folder, written));
    // txt502 cut short, txt506 garbage, txt507 a stream of another class.
    const QString memo = folder + QStringLiteral("txt502.obj");
    TestFolder::write(memo, TestFolder::readAll(memo).left(20));
    // The explicit length 10 keeps the embedded zero bytes, which a plain C string would end at.
    TestFolder::write(folder + QStringLiteral("txt506.obj"), QByteArray("garbage\0\1\2", 10));
    TestFolder::write(folder + QStringLiteral("txt507.obj"), TestFolder::readAll(folder + QStringLiteral("txt505.obj")));
    s = before;
    // Only two files are applied: lines, transparent and frame width keep their earlier values as
    // their files are damaged, while frame comes from an intact file.
    EXPECT_EQ(readTextDialogState(folder, s), 2);
    EXPECT_EQ(s.lines, before.lines);
    EXPECT_FALSE(s.transparent);
    EXPECT_EQ(s.frameWidth, 33);
    EXPECT_TRUE(s.frame);

    // A width outside the control's range comes back inside it.
    TextDialogState wide;
    wide.frameWidth = 5000;
    ASSERT_TRUE(writeTextDialogState(folder, wide));
    // The 5000 that was written is read back clamped to 100.
    EXPECT_GE(readTextDialogState(folder, s), 1);
    EXPECT_EQ(s.frameWidth, 100);

    // An unwritable folder: false, nothing thrown.
    EXPECT_FALSE(writeTextDialogState(folder + QStringLiteral("missing/"), written));
}

TEST(DialogPlacement, SnapsBackOntoThePrimaryDisplay)
{
    const QRect primary(0, 0, 1920, 1080), primaryRight(1280, 0, 1920, 1080);
    // The left edge may pass primary width minus frame width by one pixel: 1920 - 400 + 1 = 1521
    // stays, 1522 comes back to 1520 less the gap, so a gap of 20 gives 1500; nullopt means no
    // move. With one display and needsTwo set nothing snaps; a primary at 1280 ends at 3200, so
    // 3000 comes back to 2800.
    const struct {
        const char* name;
        QRect frame, primary;
        int displays;
        bool needsTwo;
        int gap;
        std::optional<int> want;
    } cases[] = {
        {"inside", {100, 100, 400, 300}, primary, 2, true, 0, std::nullopt},
        {"right edge on the edge", {1520, 100, 400, 300}, primary, 2, true, 0, std::nullopt},
        // Beyond (primary width - width + 1) only.
        {"at the allowance", {1521, 100, 400, 300}, primary, 2, true, 0, std::nullopt},
        {"one past the allowance", {1522, 100, 400, 300}, primary, 2, true, 0, 1520},
        {"on the second display", {2500, 100, 400, 300}, primary, 2, true, 0, 1520},
        {"one display", {2500, 100, 400, 300}, primary, 1, true, 0, std::nullopt},
        {"arrows: any count, 20 away", {2500, 100, 400, 300}, primary, 1, false, 20, 1500},
        // The primary display right of another: its right edge is 3200.
        {"primary on the right, window left of it", {100, 100, 400, 300}, primaryRight, 2, true, 0, std::nullopt},
        {"primary on the right, window past it", {3000, 100, 400, 300}, primaryRight, 2, true, 0, 2800},
    };
    for (const auto& c : cases)
        EXPECT_EQ(snappedLeft(c.frame, c.primary, c.displays, c.needsTwo, c.gap), c.want) << c.name;
}

TEST(NewDocument, Title)
{
    int calls = 0;
    std::vector<QString> seen;
    // The random source returns (calls * 7) % n, so each draw differs; the taken test rejects the
    // first two titles, so the third is returned.
    const QString title = editor::newDocumentTitle([&](int n) { return (calls++ * 7) % n; },
                                                   [&](const QString& t) {
                                                       seen.push_back(t);
                                                       return seen.size() < 3; // the first two are taken
                                                   });
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(title, seen.back());
    EXPECT_NE(seen[0], seen[2]);
    // Four groups of four with three dashes make 19 characters.
    EXPECT_EQ(title.size(), 19);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-Y]{4}(-[0-9A-Y]{4}){3}$")).match(title).hasMatch())
        << title.toStdString();
    // The last character of the set can come up; Z never.
    const QString last = editor::newDocumentTitle([](int n) { return n - 1; }, nullptr);
    EXPECT_EQ(last, QStringLiteral("YYYY-YYYY-YYYY-YYYY"));
}
