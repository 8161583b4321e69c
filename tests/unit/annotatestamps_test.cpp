// The stamps' pictures and sequences, without a window.
#include "annotate/board/boardmodel.h"
#include "annotate/board/stampplace.h"
#include "annotate/board/strokes.h"
#include "annotate/stamps/stampsource.h"
#include "tests/unit/testfolder.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

using namespace mirovex;
using namespace mirovex::annotate;

namespace {

// The box of non-background pixels.
QRect inked(const QImage& img)
{
    // The background is read at (1, 1), not (0, 0), so the image must be at least 2 by 2 and that
    // pixel must be background. The result is the union of each differing pixel, and is empty when
    // none differs.
    const QRgb bg = img.pixel(1, 1);
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != bg)
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace

TEST(AnnotateStamps, LetterSequences)
{
    // Normalises the start once, then emits count codes, stepping with nextLetter after each one.
    auto run = [](int start, int count) {
        QString out;
        int code = normaliseLetter(start);
        for (int i = 0; i < count; ++i, code = nextLetter(code))
            out += QChar(code);
        return out;
    };
    // From X the sequence goes to Y, skips Z to reach a, runs to y, then wraps to A: 2 + 25 + 1 =
    // 28 letters, with neither Z nor z produced.
    EXPECT_EQ(run('X', 28), QStringLiteral("XYabcdefghijklmnopqrstuvwxyA"));
    EXPECT_EQ(run('Z', 2), QStringLiteral("ab"));
    struct Case {
        int in, out;
    };
    // Codes below A, and 0, give A; Z and the codes from 90 to 97 give a; z gives A. Each result
    // is one of the letters the sequence uses.
    const Case edges[] = {{64, 'A'}, {65, 'A'}, {89, 'Y'}, {90, 'a'}, {96, 'a'}, {97, 'a'}, {121, 'y'}, {122, 'A'}, {0, 'A'}};
    for (const Case& c : edges)
        EXPECT_EQ(normaliseLetter(c.in), c.out) << c.in;
}

TEST(AnnotateStamps, TextStaysInsideTheSourceAndBisectionMatchesStepping)
{
    test::ensureGuiApp();
    for (const QString& text : {QStringLiteral("1"), QStringLiteral("98"), QStringLiteral("99"), QStringLiteral("100"),
                                QStringLiteral("999999"), QStringLiteral("W"), QStringLiteral("y")}) {
        int points = 0;
        // textSource fills the kSourceSize square and reports, through the pointer, the point size
        // it chose; that size must equal the one found by plain stepping.
        const QImage src = textSource(text, 0xFFFFFF, &points);
        ASSERT_EQ(src.size(), QSize(kSourceSize, kSourceSize));
        EXPECT_EQ(points, textPointSizeByStepping(text)) << qPrintable(text);
        const QRect ink = inked(src);
        EXPECT_FALSE(ink.isEmpty()) << qPrintable(text);
        EXPECT_TRUE(QRect(0, 0, kSourceSize, kSourceSize).contains(ink)) << qPrintable(text);
        // Only black on the background: recolouring finds every pixel.
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x)
                ASSERT_TRUE((src.pixel(x, y) & 0xFFFFFF) == 0 || (src.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF);
    }
    // More digits, smaller text.
    int two = 0, three = 0;
    textSource(QStringLiteral("99"), 0xFFFFFF, &two);
    textSource(QStringLiteral("100"), 0xFFFFFF, &three);
    EXPECT_LT(three, two);
}

TEST(AnnotateStamps, RecolouringMapsEachPixelOnce)
{
    QImage src(4, 4, QImage::Format_RGB32);
    src.fill(Qt::white);
    src.setPixel(2, 2, 0xFF000000);
    struct Case {
        QRgb background, stamp;
        QRgb atBackground, atSymbol;
    };
    const Case cases[] = {
        {0x0000FF, 0xFF0000, 0x0000FF, 0xFF0000},
        // A black background keeps the symbol in its own colour.
        {0x000000, 0xFF0000, 0x000000, 0xFF0000},
        // A stamp colour equal to the source's background.
        {0x00FF00, 0xFFFFFF, 0x00FF00, 0xFFFFFF},
    };
    // White maps to the background colour and black to the stamp colour in one pass, so a white
    // stamp colour is not then taken for the source's background.
    for (const Case& c : cases) {
        const QImage out = recolour(src, c.background, c.stamp);
        EXPECT_EQ(out.pixel(0, 0) & 0xFFFFFF, c.atBackground);
        EXPECT_EQ(out.pixel(2, 2) & 0xFFFFFF, c.atSymbol);
    }
    EXPECT_EQ(scaledStamp(symbolSource(0), 0xFFFFFF, 0, 20).size(), QSize(19, 19));
    EXPECT_EQ(scaledStamp(symbolSource(0), 0xFFFFFF, 0, 400).size(), QSize(249, 249));
    for (int i = 0; i < kSymbolCount; ++i)
        EXPECT_EQ(symbolSource(i).size(), QSize(kSourceSize, kSourceSize)) << i;
    // One past the last symbol index gives a null image.
    EXPECT_TRUE(symbolSource(kSymbolCount).isNull());
}

TEST(AnnotateStamps, RecentColours)
{
    std::array<std::uint32_t, 5> r{1, 2, 3, 4, 5};
    // A value already held moves to the front and the entries before it shift back by one. A new
    // value enters at the front and drops the last entry. The front value pushed again leaves the
    // array as it was.
    pushRecent(r, 3);
    EXPECT_EQ(r, (std::array<std::uint32_t, 5>{3, 1, 2, 4, 5}));
    pushRecent(r, 9);
    EXPECT_EQ(r, (std::array<std::uint32_t, 5>{9, 3, 1, 2, 4}));
    pushRecent(r, 9);
    EXPECT_EQ(r, (std::array<std::uint32_t, 5>{9, 3, 1, 2, 4}));
}

TEST(AnnotateStamps, PlacedWithItsBottomLeftAtThePress)
{
    BoardModel m({100, 100});
    BoardStamp s;
    s.image = QImage(10, 10, QImage::Format_ARGB32);
    s.image.fill(0xFF0000FF);
    s.background = 0x00FF00;
    // The press is the bottom-left pixel: the top is 50 − 10 + 1 = 41, so the stamp covers rows 41
    // to 50 and columns 20 to 29.
    const QRect r = placeStamp(m, {20, 50}, s);
    EXPECT_EQ(r, QRect(20, 41, 10, 10));
    EXPECT_EQ(m.drawing().pixel(25, 45) & 0xFFFFFF, 0x0000FFu);
    // Both the corner pixel and the one a step in diagonally carry the background colour, while
    // the centre at (25, 45) keeps the image's blue.
    EXPECT_EQ(m.drawing().pixel(20, 50) & 0xFFFFFF, 0x00FF00u); // the frame
    EXPECT_EQ(m.drawing().pixel(21, 42) & 0xFFFFFF, 0x00FF00u);
    // Just left of the stamp the board still holds the key colour.
    EXPECT_EQ(m.drawing().pixel(19, 45) & 0xFFFFFF, kKeyRgb);
    // A stamp in the key colour is not a hole; one off the board is nothing.
    s.image.fill(0xFF000000 | kKeyRgb);
    placeStamp(m, {60, 90}, s);
    // Key-coloured stamp pixels are written as the colour checked here, so they do not read back
    // as kKeyRgb.
    EXPECT_EQ(m.drawing().pixel(65, 85) & 0xFFFFFF, 0x484849u);
    // A press off the board draws nothing and returns an empty rectangle.
    EXPECT_TRUE(placeStamp(m, {500, 500}, s).isEmpty());
}
