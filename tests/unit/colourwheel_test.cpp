// The colour wheel: its integer HSV, where the hues lie, grey at the centre,
// full colour at the rim, the brightness, and the inside test of a press.

#include "common/paint/colourwheel.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace mirovex::paint;

namespace {

// One sample: a point, a brightness and the exact opaque colour expected there, or 0 outside the
// disc.
struct WheelPoint {
    const char* what;
    QPoint at;
    int brightness;
    QRgb colour; // opaque
};

class WheelPixels : public testing::TestWithParam<WheelPoint> {};

TEST_P(WheelPixels, ColourAtPoint)
{
    const WheelPoint& w = GetParam();
    const QImage wheel = colourWheel(kWheelSide, w.brightness);
    // kWheelSide gives a 133-pixel square, so the centre is (66, 66) and the rim touches 0 and
    // 132.
    ASSERT_EQ(wheel.size(), QSize(133, 133));
    EXPECT_EQ(wheel.pixel(w.at), w.colour) << w.what;
}

// Hue 0 is at the top and rises anticlockwise: 90 at the left, 180 at the bottom, 270 at the
// right. The centre is the grey of the brightness.
INSTANTIATE_TEST_SUITE_P(
    Wheel, WheelPixels,
    testing::Values(WheelPoint{"centre, grey of full brightness", {66, 66}, 255, qRgb(255, 255, 255)},
                    WheelPoint{"centre, grey of half brightness", {66, 66}, 128, qRgb(128, 128, 128)},
                    WheelPoint{"centre, brightness 1", {66, 66}, 1, qRgb(1, 1, 1)},
                    WheelPoint{"top: red", {66, 0}, 255, qRgb(255, 0, 0)},
                    WheelPoint{"left: hue 90", {0, 66}, 255, qRgb(128, 255, 0)},
                    WheelPoint{"bottom: hue 180", {66, 132}, 255, qRgb(0, 255, 255)},
                    WheelPoint{"right: hue 270", {132, 66}, 255, qRgb(128, 0, 255)},
                    WheelPoint{"top at half brightness", {66, 0}, 128, qRgb(128, 0, 0)},
                    WheelPoint{"corner: outside, transparent", {0, 0}, 255, 0u},
                    WheelPoint{"far corner: outside", {132, 132}, 255, 0u}),
    [](const testing::TestParamInfo<WheelPoint>& i) { return std::to_string(i.index); });

TEST(ColourWheel, IntegerHsvToTheDigit)
{
    struct Case {
        int h, s, v;
        QRgb rgb;
    } cases[] = {
        {0, 0, 77, qRgb(77, 77, 77)},      {0, 255, 255, qRgb(255, 0, 0)},   {360, 255, 255, qRgb(255, 0, 0)},
        {30, 255, 255, qRgb(255, 128, 0)}, {60, 255, 255, qRgb(255, 255, 0)}, {90, 255, 255, qRgb(128, 255, 0)},
        {120, 255, 255, qRgb(0, 255, 0)},  {240, 255, 255, qRgb(0, 0, 255)},  {300, 255, 255, qRgb(255, 0, 255)},
        {330, 255, 255, qRgb(255, 0, 128)}, {45, 100, 200, qRgb(200, 181, 122)},
    };
    // Hue 360 equals hue 0, and saturation 0 gives grey at the value. Half steps round up: hue 30
    // gives 255 × 30 / 60 = 127.5, so green is 128.
    for (const Case& c : cases)
        EXPECT_EQ(hsvColour(c.h, c.s, c.v), c.rgb) << c.h << "," << c.s << "," << c.v;
}

TEST(ColourWheel, InsideTestAtItsBoundary)
{
    // (66 − x)² + (66 − y)² ≤ 4346.
    EXPECT_TRUE(insideWheel({66, 66}));
    EXPECT_TRUE(insideWheel({1, 55}));   // 65² + 11² = 4346
    EXPECT_FALSE(insideWheel({0, 55}));  // 66² + 11²
    EXPECT_FALSE(insideWheel({0, 66}));  // drawn, but on the rim
    EXPECT_TRUE(insideWheel({2, 66}));   // 64² = 4096
    EXPECT_FALSE(insideWheel({0, 0}));
    EXPECT_FALSE(insideWheel({-5, 66}));
}

TEST(ColourWheel, BrightnessOneIsNearlyBlackEverywhere)
{
    const QImage wheel = colourWheel(kWheelSide, 1);
    for (int y = 0; y < wheel.height(); ++y)
        for (int x = 0; x < wheel.width(); ++x) {
            const QRgb c = wheel.pixel(x, y);
            // At brightness 1 no channel of any pixel, inside or outside, goes above 1.
            ASSERT_LE(std::max({qRed(c), qGreen(c), qBlue(c)}), 1) << x << "," << y;
        }
}

TEST(ColourWheel, RimFullySaturatedCentreGreyOutsideTransparent)
{
    const ColourWheel table;
    const QImage wheel = table.picture(255);
    int rim = 0;
    for (int y = 0; y < wheel.height(); ++y)
        for (int x = 0; x < wheel.width(); ++x) {
            const QRgb c = wheel.pixel(x, y);
            // at gives hue and saturation only inside the disc, with y flipped so that dy grows
            // upward; its presence must match dx² + dy² ≤ 66² pixel for pixel.
            const auto hs = table.at({x, y});
            const int dx = x - 66, dy = 66 - y;
            ASSERT_EQ(hs.has_value(), dx * dx + dy * dy <= 66 * 66) << x << "," << y;
            if (!hs) {
                ASSERT_EQ(qAlpha(c), 0);
                continue;
            }
            ASSERT_EQ(qAlpha(c), 255);
            // At brightness 255 each drawn pixel has its largest channel at 255, and a fully
            // saturated one also has a channel at 0.
            ASSERT_EQ(std::max({qRed(c), qGreen(c), qBlue(c)}), 255) << x << "," << y;
            if (hs->saturation == 255) {
                ++rim;
                ASSERT_EQ(std::min({qRed(c), qGreen(c), qBlue(c)}), 0) << x << "," << y;
            }
        }
    EXPECT_GE(rim, 4); // at least the four extremes
}

TEST(ColourWheel, RenderReusesItsPictureAndFollowsBrightness)
{
    const ColourWheel table;
    QImage into = table.picture(255);
    const uchar* bits = into.constBits();
    // render repaints the given image at brightness 40 without reallocating it, and the result
    // equals a fresh picture(40).
    table.render(40, into);
    EXPECT_EQ(into.constBits(), bits);
    EXPECT_EQ(into.pixel(66, 0), qRgb(40, 0, 0));
    EXPECT_EQ(into, table.picture(40));
}

TEST(ColourWheel, PixelOffThePictureIsNoSample)
{
    const QImage wheel = colourWheel(kWheelSide, 255);
    // wheelPixel gives a colour only for a point on a non-null picture; off the edge, or on a null
    // image, it gives nothing.
    EXPECT_EQ(wheelPixel(wheel, {66, 0}), qRgb(255, 0, 0));
    EXPECT_FALSE(wheelPixel(wheel, {-1, 66}));
    EXPECT_FALSE(wheelPixel(wheel, {66, 133}));
    EXPECT_FALSE(wheelPixel(QImage(), {0, 0}));
}

} // namespace
