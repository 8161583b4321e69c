// The editor's documents without a display: zoom units and board sizes,
// the New proposal, the print fit, the bar layout, picture files by
// extension, and icons written and read back through real files.

#include "common/picture/icofile.h"
#include "common/picture/picturefile.h"
#include "display/editor/boardgeometry.h"
#include "display/editor/documents.h"
#include "display/editor/fullview.h"
#include "tests/unit/testfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

using namespace mirovex;
using namespace mirovex::editor;

namespace {

// Fills a w x h RGB32 picture whose three channels each vary with position, so a pixel in the
// wrong place shows. Blue is 40 + ((x + y) & 127), at most 167, so no pixel is ever white. After
// an icon round trip, any white can only come from the transparent colour.
QImage pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7) & 255, (y * 11) & 255, 40 + ((x + y) & 127)));
    return img;
}

} // namespace

// Units are tenths of the picture's size, and a board is its units times the zoom level: 137 x 78
// units at level 10 give 1370 x 780, and 20 x 10 at level 2 give 40 x 20. Start and the other ways
// of getting a picture can give different units for the same picture, as the two 1366 x 768 rows
// show. A picture under ten pixels still gets at least one unit each way.
TEST(EditorDocuments, ZoomUnitsAndBoardSizes)
{
    struct Case {
        const char* name;
        QSize picture;
        bool fromStart;
        int level;
        QSize units, board;
    } cases[] = {
        {"1366 from Start rounds", {1366, 768}, true, 10, {137, 78}, {1370, 780}},
        {"1366 from New, Open, Paste cuts the width", {1366, 768}, false, 10, {136, 77}, {1360, 770}},
        {"80 x 126 opened", {80, 126}, false, 10, {8, 13}, {80, 130}},
        {"a multiple of ten at 100 %", {1920, 1080}, false, 10, {192, 108}, {1920, 1080}},
        {"1000 % on 200 x 100", {200, 100}, false, 100, {20, 10}, {2000, 1000}},
        {"20 %", {200, 100}, false, 2, {20, 10}, {40, 20}},
        {"under ten pixels, opened", {7, 3}, false, 10, {1, 1}, {10, 10}},
        {"under ten pixels, from Start", {4, 9}, true, 10, {1, 3}, {10, 30}}, // tall: its height kept
    };
    for (const Case& c : cases) {
        const QSize units = c.fromStart ? startUnits(c.picture) : documentUnits(c.picture);
        EXPECT_EQ(units, c.units) << c.name;
        EXPECT_EQ(boardSize(units, c.level), c.board) << c.name;
    }
    // Whatever the sizes, the board holds the whole picture: its last rows
    // can be seen and drawn on.
    for (int w = 1; w <= 420; w += 7)
        for (int h = 1; h <= 420; h += 3)
            for (const QSize units : {documentUnits({w, h}), startUnits({w, h})}) {
                const QSize board = boardSize(units, 10);
                // viewScale gives picture pixels per board pixel, so the board's height times it
                // must reach the picture's height. The 1e-9 allows for floating-point rounding.
                // Steps of 7 and 3 reach many remainders modulo ten.
                ASSERT_GE(board.height() * viewScale({w, h}, board), h - 1e-9) << w << "x" << h;
            }
    // The view resamples unless the board is exactly the picture's size.
    EXPECT_EQ(viewScale({1920, 1080}, boardSize(documentUnits({1920, 1080}), 10)), 1.0);
    // 1366 on a board of 1360 needs more than one picture pixel per board pixel. On the Start
    // board of 1370 it needs fewer.
    EXPECT_GT(viewScale({1366, 768}, boardSize(documentUnits({1366, 768}), 10)), 1.0);
    EXPECT_LT(viewScale({1366, 768}, boardSize(startUnits({1366, 768}), 10)), 1.0);
}

// Levels run from 1 to 100 in steps of one and stop at both ends. A level shows as ten times
// itself with a percent sign, so 10 is "100 %". Each of the ten menu entries must carry the text
// of its own level, and the last entry is level 100.
TEST(EditorDocuments, ZoomLevelsAndTheirTexts)
{
    EXPECT_EQ(zoomPlus(100), 100);
    EXPECT_EQ(zoomMinus(1), 1);
    EXPECT_EQ(zoomPlus(10), 11);
    EXPECT_EQ(zoomMinus(10), 9);
    EXPECT_EQ(zoomText(10), QStringLiteral("100 %"));
    EXPECT_EQ(zoomText(1), QStringLiteral("10 %"));
    const std::vector<ZoomItem>& menu = zoomMenu();
    ASSERT_EQ(menu.size(), 10u);
    for (const ZoomItem& item : menu)
        EXPECT_EQ(zoomText(item.level), QLatin1String(item.caption));
    EXPECT_EQ(menu.back().level, 100);
}

// Each side is first cut to whole tens and then loses thirty: 709 x 505 becomes 700 x 500, then
// 670 x 470.
TEST(EditorDocuments, NewProposesTheBoardAreaInTensLessThirty)
{
    EXPECT_EQ(newProposal({700, 500}), QSize(670, 470));
    EXPECT_EQ(newProposal({709, 505}), QSize(670, 470));
}

// The picture is scaled to fit the page with its shape kept, placed at (0, 0): 1000 x 500 on a
// page 4800 wide gets 4800 * 500 / 1000 = 2400 high. In the large case 70000 * 50000 is 3.5e9,
// past a 32-bit int, and 3.5e9 / 60000 = 58333.3 is cut to 58333. A picture with no width gives an
// empty rect.
TEST(EditorDocuments, PrintFitsAtTheTopLeftCorner)
{
    struct Case {
        QSize picture, page;
        QRect want;
    } cases[] = {
        {{1000, 500}, {4800, 6600}, {0, 0, 4800, 2400}},
        {{500, 1000}, {4800, 6600}, {0, 0, 3300, 6600}},
        {{4800, 6600}, {4800, 6600}, {0, 0, 4800, 6600}},
        // Large enough that a 32-bit product would overflow.
        {{60000, 50000}, {70000, 90000}, {0, 0, 70000, 58333}},
        {{0, 10}, {4800, 6600}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printFit(c.picture, c.page), c.want) << c.picture.width() << "x" << c.picture.height();
}

// The argument is the left edge of the close panel. Above 1370 both bars stay on the top bar and
// the zoom moves. From 1340 to 1370 barLayout returns nothing, so the current layout stays. From
// 1339 down to 891 the effects go to the second bar. At 890 and below both go there, each with its
// own left offset.
TEST(EditorDocuments, BarLayoutByTheClosePanelsEdge)
{
    struct Case {
        int left;
        bool changes;
        Bar size, effects;
        int sizeLeft, effectsLeft;
        bool zoomMoved, second;
    } cases[] = {
        {1500, true, Bar::Top, Bar::Top, 772, 1005, true, false},
        {1371, true, Bar::Top, Bar::Top, 772, 1005, true, false},
        {1370, false, Bar::Top, Bar::Top, 0, 0, false, false},
        {1340, false, Bar::Top, Bar::Top, 0, 0, false, false},
        {1339, true, Bar::Top, Bar::Second, 772, 6, false, true},
        {891, true, Bar::Top, Bar::Second, 772, 6, false, true},
        {890, true, Bar::Second, Bar::Second, 6, 239, false, true},
        {300, true, Bar::Second, Bar::Second, 6, 239, false, true},
    };
    for (const Case& c : cases) {
        const std::optional<BarLayout> l = barLayout(c.left);
        ASSERT_EQ(l.has_value(), c.changes) << c.left;
        if (!l)
            continue;
        EXPECT_EQ(l->size.bar, c.size) << c.left;
        EXPECT_EQ(l->size.left, c.sizeLeft) << c.left;
        EXPECT_EQ(l->effects.bar, c.effects) << c.left;
        EXPECT_EQ(l->effects.left, c.effectsLeft) << c.left;
        EXPECT_EQ(l->zoom.has_value(), c.zoomMoved) << c.left;
        EXPECT_EQ(l->secondShown, c.second) << c.left;
    }
}

// Only the extension after the last dot of the file name counts, in any letter case. A dot in a
// folder's name gives no type, and .gif and names with no extension have none.
TEST(EditorDocuments, TypeByExtensionInAnyCase)
{
    struct Case {
        const char* name;
        std::optional<DocumentType> type;
    } cases[] = {
        {"photo.JPEG", DocumentType::Jpeg}, {"a.jpg", DocumentType::Jpeg}, {"b.Png", DocumentType::Png},
        {"c.BMP", DocumentType::Bmp},       {"d.ico", DocumentType::Ico},  {"picture.gif", std::nullopt},
        {"noextension", std::nullopt},      {"dir.png/file", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(documentType(QLatin1String(c.name)), c.type) << c.name;
}

// Each supported extension is written and read back. JPEG is lossy, so only its size is checked.
// PNG and BMP must return the same pixels, and ICO returns the same pixels except that its
// transparent colour comes back white.
TEST(EditorDocuments, FilesRoundTripAndBadFilesChangeNothing)
{
    test::TestFolder folder;
    const QImage original = pattern(37, 23);
    for (const char* name : {"a.png", "b.BMP", "c.jpg", "d.ico"}) {
        const QString path = folder.path(QLatin1String(name));
        QString error;
        // The writer's error text goes into the failure message, so a failed write shows its
        // reason.
        ASSERT_TRUE(writeDocument(path, original, &error)) << name << error.toStdString();
        const QImage back = readDocument(path);
        ASSERT_EQ(back.size(), original.size()) << name;
        if (QByteArray(name).endsWith("jpg"))
            continue;
        // The icon's bottom-left colour is its transparent colour: white.
        QImage want = original.copy();
        if (QByteArray(name).endsWith("ico")) {
            // The key is read from the original before any pixel changes, and every pixel of that
            // colour is expected back as white.
            const QRgb key = original.pixel(0, original.height() - 1);
            for (int y = 0; y < want.height(); ++y)
                for (int x = 0; x < want.width(); ++x)
                    if (want.pixel(x, y) == key)
                        want.setPixel(x, y, qRgb(255, 255, 255));
        }
        EXPECT_EQ(back, want) << name;
    }
    // Saved under another extension: nothing is written.
    EXPECT_FALSE(writeDocument(folder.path(QStringLiteral("picture.gif")), original));
    EXPECT_FALSE(QFile::exists(folder.path(QStringLiteral("picture.gif"))));
    // Decoded by content: a PNG named .jpg opens.
    QFile::copy(folder.path(QStringLiteral("a.png")), folder.path(QStringLiteral("png.JPG")));
    // The match must be exact, unlike the .jpg round trip above, because the bytes are really a
    // lossless PNG.
    EXPECT_EQ(readDocument(folder.path(QStringLiteral("png.JPG"))), original);
    // What does not open: another extension, garbage, a truncated file, a
    // folder, a missing file.
    QFile::copy(folder.path(QStringLiteral("a.png")), folder.path(QStringLiteral("a.gif")));
    test::TestFolder::write(folder.path(QStringLiteral("garbage.png")), QByteArray(300, 'x'));
    QByteArray png = test::TestFolder::readAll(folder.path(QStringLiteral("a.png")));
    test::TestFolder::write(folder.path(QStringLiteral("short.png")), png.left(png.size() / 2));
    QByteArray ico = test::TestFolder::readAll(folder.path(QStringLiteral("d.ico")));
    test::TestFolder::write(folder.path(QStringLiteral("short.ico")), ico.left(60));
    QDir(folder.path()).mkdir(QStringLiteral("folder.png"));
    // Each of these must give a null image, not part of a picture, including half a PNG or only
    // the first 60 bytes of an icon.
    for (const char* name : {"a.gif", "garbage.png", "short.png", "short.ico", "folder.png", "missing.bmp"})
        EXPECT_TRUE(readDocument(folder.path(QLatin1String(name))).isNull()) << name;
    // A save into a folder that is a file fails and says why.
    QString error;
    // a.png is a file, so a path through it fails with ENOTDIR. The error must be the system's
    // text for that code, taken in the local 8-bit encoding.
    EXPECT_FALSE(writeDocument(folder.path(QStringLiteral("a.png/x.png")), original, &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOTDIR)));
}

// iconSize brings the longer side down to 256 and rounds the other side in proportion: 100 x 1000
// gives 100 * 256 / 1000 = 25.6, so 26 x 256, and 257 x 100 gives 99.6, so 100. Sizes up to 256
// are kept.
TEST(EditorDocuments, IconsRoundTripAndLargePicturesAreFitted)
{
    struct Case {
        QSize picture, written;
    } cases[] = {
        {{16, 16}, {16, 16}}, {{256, 256}, {256, 256}}, {{257, 100}, {256, 100}}, {{100, 1000}, {26, 256}}, {{1, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        QImage img = pattern(c.picture.width(), c.picture.height());
        // One colour that is not the bottom-left one stays as it is.
        img.setPixel(0, 0, qRgb(1, 2, 3));
        EXPECT_EQ(picture::iconSize(c.picture), c.written);
        const QByteArray bytes = picture::encodeIcon(img);
        ASSERT_FALSE(bytes.isEmpty());
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
        // Bytes 6 and 7 are the width and height in the first directory entry, right after the
        // six-byte header. 256 does not fit in a byte and is written as 0.
        EXPECT_EQ(p[6], c.written.width() == 256 ? 0 : c.written.width());
        EXPECT_EQ(p[7], c.written.height() == 256 ? 0 : c.written.height());
        const QImage back = picture::decodeIcon(bytes);
        ASSERT_EQ(back.size(), c.written);
        if (c.written == c.picture) {
            // The top-right pixel keeps its colour, except in a 1 x 1 picture, where it is also
            // the bottom-left, transparent pixel and comes back white.
            EXPECT_EQ(back.pixel(back.width() - 1, 0) == img.pixel(img.width() - 1, 0) || c.picture == QSize(1, 1), true);
            EXPECT_EQ(back.pixel(0, back.height() - 1), qRgb(255, 255, 255)); // the transparent colour
            // With a single row, (0, 0) is itself the bottom-left pixel and would come back white.
            if (c.picture.height() > 1) {
                EXPECT_EQ(back.pixel(0, 0), qRgb(1, 2, 3));
            }
        }
    }
    // A null picture encodes to no bytes at all.
    EXPECT_TRUE(picture::encodeIcon(QImage()).isEmpty());
    // Damaged directories: offsets past the end, no entries, a huge size.
    QByteArray bytes = picture::encodeIcon(pattern(16, 16));
    QByteArray past = bytes;
    // Bytes 18 and 19 are the low bytes of the first entry's data offset, and 0x7f7f points past
    // the end of a 16 x 16 icon.
    past[18] = char(0x7f);
    past[19] = char(0x7f);
    EXPECT_TRUE(picture::decodeIcon(past).isNull());
    // Only the six-byte header is left, with no entry to read.
    QByteArray none = bytes.left(6);
    EXPECT_TRUE(picture::decodeIcon(none).isNull());
    QByteArray huge = bytes;
    // 22 is 6 + 16, the first byte after the header and one entry, where the image data starts.
    // These writes are expected to give that image a size too large to decode.
    huge[22 + 4] = char(0xff);
    huge[22 + 5] = char(0xff);
    huge[22 + 8] = char(0xff);
    huge[22 + 9] = char(0xff);
    EXPECT_TRUE(picture::decodeIcon(huge).isNull());
}

TEST(EditorDocuments, FullViewReducesButNeverEnlarges)
{
    // A picture smaller than the screen is centred at its own size: (1920 - 800) / 2 = 560 and
    // (1080 - 600) / 2 = 240. A larger one is scaled by 1920 / 4000 to 1920 x 480 and centred at
    // (1080 - 480) / 2 = 300. An empty picture gives an empty rect.
    EXPECT_EQ(fullViewRect({800, 600}, {1920, 1080}), QRect(560, 240, 800, 600));
    EXPECT_EQ(fullViewRect({3840, 2160}, {1920, 1080}), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(fullViewRect({4000, 1000}, {1920, 1080}), QRect(0, 300, 1920, 480));
    EXPECT_TRUE(fullViewRect({}, {1920, 1080}).isEmpty());
}
