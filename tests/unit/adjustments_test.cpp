#include "common/effects/adjustments.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace mirovex::effects;

namespace {

QImage row(std::initializer_list<QRgb> px)
{
    QImage img(int(px.size()), 1, QImage::Format_RGB32);
    int x = 0;
    for (QRgb p : px)
        img.setPixel(x++, 0, p);
    return img;
}

// Four flat quarters, so that smooth resampling inside each keeps its colour.
QImage quarters(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor(255, 0, 0));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(0, 255, 0));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(0, 0, 255));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(255, 255, 0));
    return img;
}

} // namespace

TEST(Adjustments, BrightnessAndContrastOrder)
{
    // At 200 with brightness 100 and contrast 100: contrast first gives 228,
    // then 228 + 100 × 27 div 255 = 238; brightness first gives 221, then
    // 221 + 94 × 100 div 255 = 257, held at 255.
    EXPECT_EQ(brightnessContrastTable(100, 100, LastMoved::Brightness)[200], 238);
    EXPECT_EQ(brightnessContrastTable(100, 100, LastMoved::Contrast)[200], 255);
    const struct {
        int b, c;
        int want0, want127, want255;
    } cases[] = {{255, 0, 255, 255, 255}, {-255, 0, 0, 0, 0}, {0, -255, 127, 127, 127}, {0, 0, 0, 127, 255}};
    for (const auto& k : cases)
        for (LastMoved last : {LastMoved::Brightness, LastMoved::Contrast}) {
            QImage img = row({qRgb(0, 127, 255)});
            brightnessContrast(img, k.b, k.c, last);
            EXPECT_EQ(img.pixel(0, 0), qRgb(k.want0, k.want127, k.want255)) << k.b << " " << k.c;
        }
}

TEST(Adjustments, SwapButtons)
{
    const QRgb want[] = {qRgb(1, 3, 2), qRgb(3, 2, 1), qRgb(2, 3, 1), qRgb(2, 1, 3), qRgb(3, 1, 2)};
    for (int mode = 0; mode < 5; ++mode) {
        QImage img = row({qRgb(1, 2, 3)});
        swapChannels(img, mode);
        EXPECT_EQ(img.pixel(0, 0), want[mode]) << mode;
    }
    // "   RGB - > BGR" twice gives the picture back.
    const QImage in = quarters(7, 5);
    QImage img = in;
    swapChannels(img, 1);
    EXPECT_NE(img, in);
    swapChannels(img, 1);
    EXPECT_EQ(img, in);
}

TEST(Adjustments, Splash)
{
    const struct {
        const char* name;
        QRgb key;
        QRgb in, want;
    } cases[] = {
        // Pure red tests green and blue: red does not matter.
        {"red key keeps low green and blue", qRgb(255, 0, 0), qRgb(0, 5, 9), qRgb(0, 5, 9)},
        {"whatever the red", qRgb(255, 0, 0), qRgb(200, 9, 0), qRgb(200, 9, 0)},
        // 76.5 + 5.9 = 82.4.
        {"ten is not below ten", qRgb(255, 0, 0), qRgb(255, 10, 0), qRgb(82, 82, 82)},
        {"blue out of range", qRgb(255, 0, 0), qRgb(10, 5, 20), qRgb(8, 8, 8)},
        // Green below blue: green and red are tested.
        {"green and red", qRgb(100, 50, 200), qRgb(105, 45, 0), qRgb(105, 45, 0)},
        {"red at the edge", qRgb(100, 50, 200), qRgb(110, 50, 200), qRgb(84, 84, 84)},
        // Green the largest: red and blue.
        {"red and blue", qRgb(50, 200, 100), qRgb(55, 0, 95), qRgb(55, 0, 95)},
    };
    for (const auto& c : cases) {
        QImage img = row({c.in});
        splash(img, c.key, 10);
        EXPECT_EQ(img.pixel(0, 0), c.want) << c.name;
    }
}

TEST(Adjustments, SplashPreviewSize)
{
    EXPECT_EQ(splashPreviewSize({4000, 3000}), QSize(300, 225));
    EXPECT_EQ(splashPreviewSize({3000, 4000}), QSize(225, 300));
    EXPECT_EQ(splashPreviewSize({600, 600}), QSize(300, 300));
    EXPECT_EQ(splashPreviewSize({10000, 1}), QSize(300, 1));
    EXPECT_EQ(splashPreviewSize({1, 10000}), QSize(1, 300));
}

TEST(Adjustments, Rotate)
{
    const QImage in = quarters(200, 100);
    const QRgb bg = qRgb(9, 9, 9);
    // A quarter turn with "Adjust Size": 100 × 200, every quarter kept and
    // turned clockwise (the red top-left quarter goes to the top right).
    std::optional<QImage> r = rotated(in, 90, true, bg, 1 << 20);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->size(), QSize(100, 200));
    EXPECT_EQ(r->pixel(89, 10), in.pixel(10, 10));
    EXPECT_EQ(r->pixel(75, 25), qRgb(255, 0, 0));
    EXPECT_EQ(r->pixel(75, 175), qRgb(0, 255, 0));
    EXPECT_EQ(r->pixel(25, 25), qRgb(0, 0, 255));
    EXPECT_EQ(r->pixel(25, 175), qRgb(255, 255, 0));
    EXPECT_EQ(r->pixel(0, 0), qRgb(0, 0, 255)) << "nothing cut off";
    // Without it: 200 × 100, the corners in the background colour.
    r = rotated(in, 90, false, bg, 1 << 20);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->size(), QSize(200, 100));
    EXPECT_EQ(r->pixel(0, 0), bg);
    EXPECT_EQ(r->pixel(199, 99), bg);
    EXPECT_EQ(r->pixel(0, 50), bg);
    EXPECT_EQ(r->pixel(125, 10), qRgb(255, 0, 0));
    // Zero changes nothing.
    r = rotated(in, 0, true, bg, 1 << 20);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, in);
    // 45 degrees: round(200 × 0.7071 + 100 × 0.7071) both ways.
    EXPECT_EQ(rotatedSize({200, 100}, 45, true), QSize(212, 212));
    EXPECT_EQ(rotatedSize({200, 100}, -30, true), QSize(223, 187));
    // Over the budget, or nothing to turn: no picture.
    EXPECT_FALSE(rotated(in, 45, true, bg, 200 * 100));
    EXPECT_TRUE(rotated(in, 45, false, bg, 200 * 100));
    EXPECT_FALSE(rotated(QImage(), 10, true, bg, 1 << 20));
}

TEST(Adjustments, NewDocumentSize)
{
    EXPECT_EQ(digitsOnly(QStringLiteral("8a0")), QStringLiteral("80"));
    EXPECT_EQ(digitsOnly(QStringLiteral(" -1.5e3\u0663")), QStringLiteral("153"));
    const qint64 budget = 8192ll * 8192;
    EXPECT_FALSE(documentSizeAllowed(9, 100, budget));
    EXPECT_FALSE(documentSizeAllowed(100, 9, budget));
    EXPECT_TRUE(documentSizeAllowed(10, 10, budget));
    EXPECT_TRUE(documentSizeAllowed(8192, 8192, budget));
    EXPECT_FALSE(documentSizeAllowed(16385, 10, budget));
    EXPECT_FALSE(documentSizeAllowed(10000, 10000, budget));
    EXPECT_FALSE(documentSizeAllowed(99999999, 99999999, budget));
}
