#include "common/effects/imageeffects.h"
#include "tests/unit/testpictures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mirovex::effects;

namespace {

using mirovex::test::Pixels;
using mirovex::test::filled;
using mirovex::test::picture;

// "(r,g,b)" per pixel, rows split by " / ", so that a failure shows where.
std::string show(const QImage& img)
{
    std::string s = std::to_string(img.width()) + "x" + std::to_string(img.height()) + ": ";
    for (int y = 0; y < img.height(); ++y) {
        if (y)
            s += " / ";
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = reinterpret_cast<const QRgb*>(img.constScanLine(y))[x];
            s += "(" + std::to_string(qRed(p)) + "," + std::to_string(qGreen(p)) + "," + std::to_string(qBlue(p)) + ")";
            if (qAlpha(p) != 255)
                s += "a" + std::to_string(qAlpha(p));
        }
    }
    return s;
}

// Channels that differ everywhere, so a sum spilling from one channel into
// the next, or a neighbour read from the wrong place, shows.
const Pixels kSixteen = {qRgb(10, 200, 30), qRgb(40, 90, 250),  qRgb(0, 255, 128),  qRgb(77, 3, 160),
                         qRgb(255, 0, 60),  qRgb(120, 130, 140), qRgb(33, 66, 99),  qRgb(200, 10, 5),
                         qRgb(5, 250, 180), qRgb(90, 45, 12),   qRgb(160, 160, 1), qRgb(12, 240, 70),
                         qRgb(66, 13, 200), qRgb(1, 99, 254),   qRgb(250, 128, 64), qRgb(31, 32, 33)};

QImage sixteen() { return picture(4, 4, kSixteen); }

QImage named(const QString& name, int p, QImage img)
{
    Rng rng(7);
    EXPECT_TRUE(applyEffect(img, name, p, rng)) << name.toStdString();
    return img;
}

} // namespace

TEST(ImageEffects, PointOperations)
{
    const struct {
        const char* name;
        const char* effect;
        int p;
        Pixels in, want;
    } cases[] = {
        // 400 kept in its low eight bits.
        {"keep red at 2", "Keep Red", 2, {qRgb(200, 50, 60)}, {qRgb(144, 0, 0)}},
        {"keep red at 1", "Keep Red", 1, {qRgb(200, 50, 60)}, {qRgb(200, 0, 0)}},
        {"keep green at 1", "Keep Green", 1, {qRgb(200, 50, 60)}, {qRgb(0, 50, 0)}},
        {"keep blue at 3", "Keep Blue", 3, {qRgb(200, 50, 60)}, {qRgb(0, 0, 180)}},
        // Step 20: 12.55 rounds to 13 and 260 wraps to 4; 12.5 and 0.5 go to
        // the even side, 1.5 up.
        {"posterize wraps and rounds to even", "Posterize", 2, {qRgb(251, 249, 250), qRgb(10, 30, 0)},
         {qRgb(4, 240, 240), qRgb(0, 40, 0)}},
        // Threshold 100: a mean of 100 (302 div 3) stays.
        {"solorize above the threshold", "Solorize", 10,
         {qRgb(120, 120, 120), qRgb(90, 90, 90), qRgb(101, 101, 101), qRgb(100, 100, 102)},
         {qRgb(135, 135, 135), qRgb(90, 90, 90), qRgb(154, 154, 154), qRgb(100, 100, 102)}},
        // 76.5 → 76 and 1.5 → 2 (halves to even), 150.45 → 150, 4.5 → 4.
        {"gray", "Gray", 1, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(5, 0, 0), qRgb(15, 0, 0), qRgb(100, 100, 100)},
         {qRgb(76, 76, 76), qRgb(150, 150, 150), qRgb(2, 2, 2), qRgb(4, 4, 4), qRgb(100, 100, 100)}},
        {"invert", "Invert", 1, {qRgb(0, 100, 255)}, {qRgb(255, 155, 0)}},
        // Amount 5: 100 + 775 div 255.
        {"lightness", "Lightness", 1, {qRgb(0, 100, 255)}, {qRgb(5, 103, 255)}},
        // Amount 1 pulls everything onto the mean (-30 div 255 is 0).
        {"saturation toward grey", "Saturation", 1, {qRgb(30, 60, 90)}, {qRgb(60, 60, 60)}},
        {"saturation 10", "Saturation", 10, {qRgb(0, 60, 255)}, {qRgb(101, 104, 110)}},
        {"split light", "Split Light", 1,
         {qRgb(0, 1, 64), qRgb(128, 200, 255)}, {qRgb(0, 2, 98), qRgb(181, 241, 255)}},
        {"split light twice", "Split Light", 2,
         {qRgb(0, 1, 64), qRgb(128, 200, 255)}, {qRgb(0, 3, 145), qRgb(229, 254, 255)}},
    };
    for (const auto& c : cases) {
        const int n = int(c.in.size());
        EXPECT_EQ(show(named(QString::fromLatin1(c.effect), c.p, picture(n, 1, c.in))), show(picture(n, 1, c.want)))
            << c.name;
    }
}

TEST(ImageEffects, SaturationAmountsOfThePreview)
{
    // 360 × -30 div 255 = -42; the preview's large amounts take the exact path
    // where the multiply would not match the division.
    for (int amount : {360, 2400, 100000}) {
        QImage img = picture(2, 1, {qRgb(30, 60, 90), qRgb(77, 77, 77)});
        saturation(img, amount);
        const int d = int(std::int64_t(amount) * 30 / 255);
        EXPECT_EQ(show(img), show(picture(2, 1, {qRgb(std::max(0, 60 - d), 60, std::min(255, 60 + d)), qRgb(77, 77, 77)})))
            << amount;
    }
}

TEST(ImageEffects, NeighbourhoodsInPlace)
{
    const Pixels& a = kSixteen;
    const QRgb A = qRgb(0x20, 0x40, 0x00), B = qRgb(0x40, 0x40, 0x00), X = qRgb(200, 200, 200), K = qRgb(0, 0, 0);
    const Pixels traceIn = {A, A, A, A, A, B, A, A, A, A, A, X, A, A, A, A};
    const struct {
        const char* name;
        const char* effect;
        int p;
        Pixels in, want;
    } cases[] = {
        // (2,1) averages the already smoothed (1,1) on its left, (1,2) the
        // smoothed (1,1) above.
        {"anti alias is recursive", "Anti Alias", 1, a,
         {a[0], a[1], a[2], a[3], a[4], qRgb(104, 50, 105), qRgb(116, 118, 59), a[7], a[8], qRgb(67, 139, 135),
          qRgb(111, 156, 82), a[11], a[12], a[13], a[14], a[15]}},
        {"emboss", "Emboss", 1, a,
         {qRgb(32, 222, 140), a[1], a[2], a[3], qRgb(249, 7, 122), a[5], a[6], a[7], qRgb(114, 236, 201), a[9], a[10],
          a[11], a[12], a[13], a[14], a[15]}},
        // Amount 2: rows 0 and 1 have no row two above and use themselves;
        // rows 2 and 3 read rows 0 and 1 already blurred.
        {"split blur two away", "Split Blur", 2, a,
         {qRgb(43, 216, 84), qRgb(54, 94, 123), qRgb(52, 220, 98), qRgb(58, 95, 91), qRgb(151, 51, 105),
          qRgb(88, 67, 108), qRgb(125, 64, 117), qRgb(80, 52, 100), qRgb(65, 211, 90), qRgb(53, 118, 74),
          qRgb(80, 201, 68), qRgb(44, 136, 89), qRgb(148, 64, 121), qRgb(50, 62, 123), qRgb(168, 76, 101),
          qRgb(62, 53, 91)}},
        {"mosaic of two", "Mosaic", 2, a,
         {a[0], a[0], a[2], a[2], a[0], a[0], a[2], a[2], a[8], a[8], a[10], a[10], a[8], a[8], a[10], a[10]}},
        {"mosaic at 1", "Mosaic", 1, a, a},
        // One pass is the forward scan only; the first difference, (1,0)
        // against B below it, fixes B as the first index.
        {"trace, one pass", "Trace", 0, traceIn, {A, K, A, A, K, B, K, A, A, K, A, X, A, A, A, A}},
        // Value 1 is five passes: the backward scans also paint the X and the
        // pixel below it, which the forward scan stops short of.
        {"trace, five passes", "Trace", 1, traceIn, {A, K, A, A, K, B, K, A, A, K, A, K, A, A, A, K}},
    };
    for (const auto& c : cases) {
        QImage img = picture(4, 4, c.in);
        if (QString::fromLatin1(c.effect) == QLatin1String("Trace") && c.p == 0)
            trace(img, 1);
        else
            img = named(QString::fromLatin1(c.effect), c.p, img);
        EXPECT_EQ(show(img), show(picture(4, 4, c.want))) << c.name;
    }
}

TEST(ImageEffects, TraceTwoPassesAddTheBackwardScan)
{
    const QRgb A = qRgb(0x20, 0x40, 0x00), B = qRgb(0x40, 0x40, 0x00), X = qRgb(200, 200, 200), K = qRgb(0, 0, 0);
    QImage img = picture(4, 4, {A, A, A, A, A, B, A, A, A, A, A, X, A, A, A, A});
    trace(img, 2);
    EXPECT_EQ(show(img), show(picture(4, 4, {A, K, A, A, K, B, K, A, A, K, A, K, A, A, A, K})));
}

TEST(ImageEffects, GaussianBlurIsSplitBlurByThree)
{
    for (int p : {1, 2}) {
        QImage want = QImage(sixteen()).scaled(11, 9);
        for (int i = 0; i <= p; ++i)
            splitBlur(want, 3);
        EXPECT_EQ(show(named(QStringLiteral("Gaussian Blur"), p, QImage(sixteen()).scaled(11, 9))), show(want)) << p;
    }
}

TEST(ImageEffects, Shadows)
{
    // A dark pixel four away casts its colour plus one (255 wraps to 0); the
    // pixel it changes casts nothing further: every comparison sees the
    // picture as it was.
    const QRgb plain = qRgb(50, 60, 100), dark = qRgb(255, 7, 10), cast = qRgb(0, 8, 11);
    const struct {
        Shadow direction;
        QPoint source, shaded, notTwice;
    } cases[] = {
        {Shadow::UpLeft, {8, 8}, {4, 4}, {0, 0}},
        {Shadow::UpRight, {0, 8}, {4, 4}, {8, 0}},
        {Shadow::DownLeft, {8, 0}, {4, 4}, {0, 8}},
        {Shadow::DownRight, {0, 0}, {4, 4}, {8, 8}},
    };
    for (const auto& c : cases) {
        QImage img = filled(9, 9, plain);
        img.setPixel(c.source, dark);
        QImage want = filled(9, 9, plain);
        want.setPixel(c.source, dark);
        want.setPixel(c.shaded, cast);
        shadow(img, c.direction);
        EXPECT_EQ(show(img), show(want)) << int(c.direction);

        // Lower or narrower than five: nothing.
        QImage small = picture(4, 4, kSixteen);
        shadow(small, c.direction);
        EXPECT_EQ(show(small), show(sixteen())) << int(c.direction);
    }
}

TEST(ImageEffects, Seamless)
{
    // Band 2 on 4 × 4: the bottom row copies the top row, the right column
    // the left one, fading to no change two away.
    const Pixels& a = kSixteen;
    EXPECT_EQ(show(named(QStringLiteral("Seamless"), 2, sixteen())),
              show(picture(4, 4,
                           {a[0], a[1], a[2], a[0], a[4], a[5], qRgb(98, 114, 130), a[4], a[8], qRgb(105, 88, 76),
                            qRgb(102, 94, 70), a[8], a[0], a[1], a[2], a[0]})));
    // Any band, also one past the picture's size: the edges tile.
    for (QSize size : {QSize(1, 1), QSize(2, 2), QSize(3, 5), QSize(7, 3), QSize(16, 16)})
        for (int k : {1, 2, 3, 10}) {
            QImage img = sixteen().scaled(size);
            seamless(img, k);
            const QString where = QStringLiteral("%1x%2 band %3").arg(size.width()).arg(size.height()).arg(k);
            for (int x = 0; x < img.width(); ++x)
                EXPECT_EQ(img.pixel(x, img.height() - 1), img.pixel(x, 0)) << where.toStdString() << " column " << x;
            for (int y = 0; y < img.height(); ++y)
                EXPECT_EQ(img.pixel(img.width() - 1, y), img.pixel(0, y)) << where.toStdString() << " row " << y;
        }
}

TEST(ImageEffects, SmoothResize)
{
    const QRgb r = qRgb(100, 0, 0), g = qRgb(0, 100, 0), b = qRgb(0, 0, 100), m = qRgb(51, 51, 51);
    EXPECT_EQ(show(named(QStringLiteral("Smooth Resize"), 1, picture(2, 2, {r, g, b, m}))),
              show(picture(2, 2, {r, qRgb(50, 50, 0), qRgb(50, 0, 50), qRgb(37, 37, 37)})));
    // One pixel wide or high: the pixel is its own right or lower neighbour.
    const QRgb w = qRgb(255, 255, 255), k = qRgb(0, 0, 0);
    EXPECT_EQ(show(named(QStringLiteral("Smooth Resize"), 1, picture(1, 3, {k, w, k}))),
              show(picture(1, 3, {k, qRgb(169, 169, 169), qRgb(170, 170, 170)})));
    EXPECT_EQ(show(named(QStringLiteral("Smooth Resize"), 1, picture(3, 1, {k, w, k}))),
              show(picture(3, 1, {k, qRgb(169, 169, 169), qRgb(170, 170, 170)})));
    EXPECT_EQ(show(named(QStringLiteral("Smooth Resize"), 1, picture(1, 1, {m}))), show(picture(1, 1, {m})));
}

TEST(ImageEffects, BilinearSampleFolds)
{
    const QRgb A = qRgb(100, 0, 1), B = qRgb(0, 100, 2), C = qRgb(40, 40, 3);
    const QImage two = picture(2, 1, {A, B}), three = picture(3, 1, {A, B, C});
    const struct {
        const char* name;
        const QImage& img;
        float x, y;
        QRgb want;
    } cases[] = {
        {"inside", two, 0.25f, 0.0f, qRgb(75, 25, 1)},
        // Truncation toward zero keeps column 0; the weights swap sides.
        {"just left of the picture", two, -0.25f, 0.0f, qRgb(25, 75, 2)},
        // -1 folds to column W - 2, its neighbour is the last column.
        {"folded from the left", three, -1.5f, 0.0f, qRgb(20, 70, 2)},
        // The neighbour past the last column is column 0.
        {"last column wraps", three, 2.5f, 0.0f, qRgb(70, 20, 2)},
        {"folded from the right", three, 5.0f, 0.0f, C},
        // Halves to even: 1.5 → 2 and 2.5 → 2.
        {"halves", two, 0.5f, 0.0f, qRgb(50, 50, 2)},
        // Held at 2^30 and folded: column 2^30 mod 3 = 1, row 0.
        {"far outside stays inside", three, 1e20f, -1e20f, B},
    };
    for (const auto& c : cases) {
        const QRgb got = bilinear(c.img, c.x, c.y);
        EXPECT_EQ(show(picture(1, 1, {got})), show(picture(1, 1, {c.want}))) << c.name;
    }
}

TEST(ImageEffects, TurnsAndFlips)
{
    const QRgb a = qRgb(1, 0, 0), b = qRgb(2, 0, 0), c = qRgb(3, 0, 0), d = qRgb(4, 0, 0), e = qRgb(5, 0, 0),
               f = qRgb(6, 0, 0);
    const QImage in = picture(3, 2, {a, b, c, d, e, f});
    QImage img = in;
    EXPECT_TRUE(turnLeft(img));
    EXPECT_EQ(show(img), show(picture(2, 3, {c, f, b, e, a, d})));
    img = in;
    EXPECT_TRUE(turnRight(img));
    EXPECT_EQ(show(img), show(picture(2, 3, {d, a, e, b, f, c})));
    img = in;
    flipHorizontally(img);
    EXPECT_EQ(show(img), show(picture(3, 2, {c, b, a, f, e, d})));
    img = in;
    flipVertically(img);
    EXPECT_EQ(show(img), show(picture(3, 2, {d, e, f, a, b, c})));
    EXPECT_EQ(in.pixel(0, 0), a) << "the source is never changed";

    EXPECT_EQ(named(QStringLiteral("Turn"), 1, filled(300, 200, a)).size(), QSize(200, 300));
    // Larger than a tile, so the tiles' edges are crossed.
    QImage big = QImage(sixteen()).scaled(150, 70);
    QImage back = big;
    ASSERT_TRUE(turnLeft(back));
    ASSERT_TRUE(turnRight(back));
    EXPECT_EQ(back, big);
}

TEST(ImageEffects, FishEyeAndTwistKeepSizeAndCentre)
{
    for (const char* name : {"Fish Eye", "Twist"}) {
        for (QSize size : {QSize(1, 1), QSize(2, 3), QSize(9, 9), QSize(40, 17)}) {
            // A single colour stays that colour wherever the samples come from.
            const QImage out = named(QString::fromLatin1(name), 10, filled(size.width(), size.height(), qRgb(9, 80, 200)));
            EXPECT_EQ(out.size(), size) << name;
            EXPECT_EQ(show(out), show(filled(size.width(), size.height(), qRgb(9, 80, 200)))) << name;
        }
    }
    // Twist's centre pixel samples the centre itself.
    QImage img = QImage(sixteen()).scaled(9, 9);
    const QRgb centre = img.pixel(4, 4);
    img = named(QStringLiteral("Twist"), 1, img);
    EXPECT_EQ(img.pixel(4, 4), centre);
    // Near the centre it turns by a quarter: (5,4) takes from (4,5).
    QImage marked = filled(9, 9, qRgb(0, 0, 0));
    marked.setPixel(4, 5, qRgb(255, 255, 255));
    twist(marked, 100000);
    EXPECT_EQ(qRed(marked.pixel(5, 4)), 255);
}

TEST(ImageEffects, NoiseAndSprayWithAFixedSeed)
{
    const QImage in = QImage(sixteen()).scaled(20, 10);
    for (const char* name : {"Color Noise", "Mono Noise", "Spray"}) {
        // The same seed gives the same picture; another seed another one.
        Rng one(42), two(42), other(43);
        QImage a = in, b = in, c = in;
        applyEffect(a, QString::fromLatin1(name), 3, one);
        applyEffect(b, QString::fromLatin1(name), 3, two);
        applyEffect(c, QString::fromLatin1(name), 3, other);
        EXPECT_EQ(a, b) << name;
        EXPECT_NE(a, c) << name;
    }
    // Mono noise moves all three channels by one draw in -15 .. 14; colour
    // noise each by its own.
    Rng rng(5);
    QImage mono = filled(50, 20, qRgb(100, 100, 100)), colour = mono;
    monoNoise(mono, 30, rng);
    colourNoise(colour, 30, rng);
    bool channelsDiffer = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 50; ++x) {
            const QRgb m = mono.pixel(x, y), c = colour.pixel(x, y);
            EXPECT_TRUE(qRed(m) == qGreen(m) && qGreen(m) == qBlue(m));
            EXPECT_GE(qRed(m), 85);
            EXPECT_LE(qRed(m), 114);
            channelsDiffer |= qRed(c) != qGreen(c) || qGreen(c) != qBlue(c);
        }
    EXPECT_TRUE(channelsDiffer);
    // Spray takes only colours the picture has.
    QImage sprayed = in;
    spray(sprayed, 10, rng);
    for (int y = 0; y < sprayed.height(); ++y)
        for (int x = 0; x < sprayed.width(); ++x) {
            bool found = false;
            for (int v = 0; v < in.height() && !found; ++v)
                for (int u = 0; u < in.width() && !found; ++u)
                    found = in.pixel(u, v) == sprayed.pixel(x, y);
            EXPECT_TRUE(found) << x << "," << y;
        }
    // Amount 1 draws only zeros: nothing moves.
    QImage still = in;
    spray(still, 1, rng);
    EXPECT_EQ(still, in);
}

TEST(ImageEffects, TinyPicturesAndBadInput)
{
    // Every effect at every value on pictures of 1 × 1 to 4 × 4: nothing
    // read outside (the sanitizer build checks), the size kept except by Turn.
    for (int w = 1; w <= 4; ++w)
        for (int h = 1; h <= 4; ++h)
            for (const QString& name : effectNames())
                for (int p : {1, 10}) {
                    QImage img = QImage(sixteen()).scaled(w, h);
                    Rng rng(1);
                    EXPECT_TRUE(applyEffect(img, name, p, rng)) << name.toStdString();
                    EXPECT_EQ(img.size(), name == QLatin1String("Turn") ? QSize(h, w) : QSize(w, h)) << name.toStdString();
                }
    // Amounts at and past the picture's size read the picture itself.
    QImage img = sixteen().scaled(2, 2);
    const QImage before = img;
    splitBlur(img, 5);
    EXPECT_EQ(img, before);

    Rng rng;
    QImage none;
    EXPECT_FALSE(applyEffect(none, QStringLiteral("Invert"), 1, rng));
    QImage some = sixteen();
    EXPECT_FALSE(applyEffect(some, QStringLiteral("Sharpen"), 1, rng));
    EXPECT_EQ(some, sixteen());
}

TEST(ImageEffects, TheList)
{
    const QStringList& names = effectNames();
    ASSERT_EQ(names.size(), 28);
    EXPECT_EQ(names.first(), QStringLiteral("Anti Alias"));
    EXPECT_EQ(names.last(), QStringLiteral("Twist"));
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, sorted);
    // A value below 1 counts as 1.
    EXPECT_EQ(named(QStringLiteral("Keep Red"), 0, picture(1, 1, {qRgb(200, 1, 1)})).pixel(0, 0), qRgb(200, 0, 0));
}

TEST(ImageEffects, BrightnessAndContrastValues)
{
    for (int v : {0, 1, 100, 127, 128, 200, 255}) {
        EXPECT_EQ(brightnessValue(v, 255), 255) << v;
        EXPECT_EQ(brightnessValue(v, -255), 0) << v;
        EXPECT_EQ(brightnessValue(v, 0), v) << v;
        EXPECT_EQ(contrastValue(v, -255), 127) << v;
        EXPECT_EQ(contrastValue(v, 0), v) << v;
    }
    // 100 + 100 × 155 div 255 = 160; 100 - 50 × 100 div 255 = 81;
    // contrast 100 at 200: d = 73 × 100 div 255 = 28.
    EXPECT_EQ(brightnessValue(100, 100), 160);
    EXPECT_EQ(brightnessValue(100, -50), 81);
    EXPECT_EQ(contrastValue(200, 100), 228);
    EXPECT_EQ(contrastValue(60, 100), 34);
    EXPECT_EQ(contrastValue(27, 100), 0);
}
