/*
 * Checks the pieces that let a mirrored frame be redrawn only where the screen changed. inFrame
 * moves changed root rectangles into mirror coordinates, merge and mostOf condense them, and
 * scaledSpan turns a changed source part into the target span to rescale. Partial scaling and the
 * scaler's fixed-ratio paths are compared with full rescaling. Effects that report worksOnParts
 * are run on a view of one part and compared with the whole frame there. Seeded images keep every
 * run repeatable.
 */
#include "display/engine/effects.h"
#include "display/engine/framediff.h"
#include "display/engine/scaler.h"
#include "common/geometry/aspectfit.h"

#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

using namespace mirovex;

namespace {

// Sums the areas in 64 bits so that large rectangles cannot overflow an int. Overlaps are counted
// twice, so the sum equals the covered area only for disjoint sets, which is why the merge check
// below also asserts disjointness.
qint64 area(const QVector<QRect>& rects)
{
    qint64 a = 0;
    for (const QRect& r : rects)
        a += qint64(r.width()) * r.height();
    return a;
}

TEST(FrameDiff, ChangesInsideTheMirroredRectangle)
{
    // Results are in the mirror's own coordinates, clipped to 400x300. For "inside", (150,60) less
    // the origin (100,50) gives (50,10). The left-edge piece spans x 90 to 109 and keeps 100 to
    // 109, starting at 0. The piece (499,349,5,5) keeps only the mirror's last pixel. A piece at x
    // 500 starts one past the right edge and yields nothing.
    const QRect mirror(100, 50, 400, 300); // on the root
    const struct {
        const char* name;
        QVector<QRect> changed;
        QVector<QRect> want;
    } cases[] = {
        {"inside", {{150, 60, 20, 10}}, {{50, 10, 20, 10}}},
        {"across the left edge", {{90, 60, 20, 10}}, {{0, 10, 10, 10}}},
        {"outside", {{0, 0, 50, 50}, {600, 400, 10, 10}}, {}},
        {"covering it", {{0, 0, 2000, 2000}}, {{0, 0, 400, 300}}},
        {"touching the right edge from outside", {{500, 60, 10, 10}}, {}},
        {"one of two", {{0, 0, 10, 10}, {499, 349, 5, 5}}, {{399, 299, 1, 1}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(framediff::inFrame(c.changed, mirror), c.want) << c.name;
}

TEST(FrameDiff, MergingKeepsTheUnionOrItsBounds)
{
    const QSize frame(400, 300);
    // Overlapping pieces become disjoint ones of the same union.
    const QVector<QRect> overlapping{{0, 0, 100, 100}, {50, 50, 100, 100}};
    const QVector<QRect> merged = framediff::merge(overlapping, frame, 8);
    // Two 100x100 squares overlapping in a 50x50 corner cover 20000 - 2500 = 17500 pixels. With
    // disjoint pieces, any lost or doubled pixel changes the sum.
    EXPECT_EQ(area(merged), 100 * 100 * 2 - 50 * 50);
    for (int i = 0; i < merged.size(); ++i)
        for (int j = i + 1; j < merged.size(); ++j)
            EXPECT_FALSE(merged[i].intersects(merged[j]));

    // A storm of pieces becomes the one rectangle around them.
    QVector<QRect> storm;
    // The positions (i*7)%390 and (i*13)%290 keep every 2x2 piece inside the frame. 5000 of them,
    // with 12 as the third argument, must come back as one rectangle containing each.
    for (int i = 0; i < 5000; ++i)
        storm.append(QRect((i * 7) % 390, (i * 13) % 290, 2, 2));
    const QVector<QRect> one = framediff::merge(storm, frame, 12);
    ASSERT_EQ(one.size(), 1);
    for (const QRect& r : storm)
        EXPECT_TRUE(one.first().contains(r));

    // Empty pieces, and what lies beyond the frame, are dropped.
    EXPECT_TRUE(framediff::merge({QRect(), QRect(10, 10, 0, 5), QRect(500, 10, 5, 5)}, frame, 4).isEmpty());
    // A piece partly outside the frame is clipped, so (390,290,50,50) keeps its last 10x10 pixels.
    EXPECT_EQ(framediff::merge({QRect(390, 290, 50, 50)}, frame, 4), QVector<QRect>{QRect(390, 290, 10, 10)});

    // The boundary counts as enough: 400x180 = 72000 is exactly 60% of 120000, while 400x179 =
    // 71600 falls just short.
    EXPECT_TRUE(framediff::mostOf({QRect(0, 0, 400, 180)}, frame, 60));
    EXPECT_FALSE(framediff::mostOf({QRect(0, 0, 400, 179)}, frame, 60));
}

// Same size and seed always give the same opaque pixels. This lets a test rebuild an identical
// frame, and changed parts use other seeds so they differ from the base.
QImage pattern(QSize s, quint32 seed)
{
    QImage img(s, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < s.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < s.width(); ++x)
            line[x] = 0xFF000000u | random.generate();
    }
    return img;
}

// The strongest check of the filter's margin: a part of the source changed,
// scaled only where scaledSpan says, must give the target that scaling the
// whole frame gives, byte for byte, for both filters and every common shape
// of scaling.
TEST(FrameDiff, ScalingOnlyTheSpanEqualsScalingTheWhole)
{
    const struct {
        QSize source, target;
    } shapes[] = {
        {{1920, 1080}, {1280, 720}}, // 3:2 down
        {{400, 300}, {1280, 720}},   // up, with bands
        {{640, 480}, {640, 480}},    // 1:1
        {{1920, 1080}, {1920, 1080}},
        {{333, 777}, {1280, 720}}, // odd ratios
    };
    for (const FrameScaler::Filter filter : {FrameScaler::Filter::Bilinear, FrameScaler::Filter::Nearest}) {
        for (const auto& shape : shapes) {
            const QRect fitted = aspectFit(shape.source, shape.target);
            QImage source = pattern(shape.source, 1);
            QImage partial(shape.target, QImage::Format_RGB32);
            partial.fill(Qt::black);
            // The partial target starts as a full scaling of the base. Each round then rescales
            // only the span of one changed part, so a span that is too narrow leaves stale pixels
            // that the comparison counts.
            FrameScaler scaler;
            scaler.setFilter(filter);
            scaler.scale(source, partial, fitted);
            QRandomGenerator random(uint(shape.source.width() * 7 + shape.target.height()));
            for (int round = 0; round < 6; ++round) {
                // Each side is at least 1 and at most 200x120 or the source size. The origin is
                // drawn so that the part lies wholly inside the source.
                const int w = 1 + random.bounded(std::min(200, shape.source.width()));
                const int h = 1 + random.bounded(std::min(120, shape.source.height()));
                const QRect part(random.bounded(shape.source.width() - w + 1), random.bounded(shape.source.height() - h + 1),
                                 w, h);
                const QImage fresh = pattern(part.size(), uint(round + 2));
                for (int y = 0; y < h; ++y)
                    std::memcpy(source.scanLine(part.y() + y) + part.x() * 4, fresh.constScanLine(y), size_t(w) * 4);
                // Margin 0 is given, so the span itself must reach every target pixel the changed
                // part affects for the result to match a fresh full scaling.
                scaler.scale(source, partial, fitted, framediff::scaledSpan(part, shape.source, fitted, 0));

                QImage whole(shape.target, QImage::Format_RGB32);
                whole.fill(Qt::black);
                FrameScaler reference;
                reference.setFilter(filter);
                reference.scale(source, whole, fitted);
                int differ = 0;
                // Masking with 0xFFFFFF compares only the colour bytes. Each differing pixel
                // counts once.
                for (int y = 0; y < whole.height(); ++y)
                    for (int x = 0; x < whole.width(); ++x)
                        differ += (whole.pixel(x, y) ^ partial.pixel(x, y)) & 0xFFFFFF ? 1 : 0;
                EXPECT_EQ(differ, 0) << shape.source.width() << "x" << shape.source.height() << " -> "
                                     << shape.target.width() << "x" << shape.target.height() << " filter "
                                     << int(filter) << " part " << part.x() << "," << part.y() << " " << w << "x" << h;
            }
        }
    }
    EXPECT_TRUE(framediff::scaledSpan(QRect(), {100, 100}, {0, 0, 50, 50}, 1).isNull());
    // Never beyond the fitted rectangle, whatever the margin.
    EXPECT_EQ(framediff::scaledSpan(QRect(0, 0, 100, 100), {100, 100}, {10, 20, 50, 50}, 5), QRect(10, 20, 50, 50));
}

// A desktop-like picture: flat panels with hard edges, the program's own
// artwork at several sizes (antialiased rims, gradients), a smooth photo-like
// field and some fine noise, so every kind of neighbourhood is met.
QImage desktopLike(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // The waves give bases of 127 plus or minus at most 120, that is 7 to 247. bounded(17)
            // returns 0 to 16, so the noise n runs from -8 to 8, and the clamps keep each channel
            // within 0 to 255.
            const double fx = x / 97.0, fy = y / 61.0;
            const int base = int(127 + 60 * std::sin(fx + std::cos(fy)) + 60 * std::cos(fy * 1.3 - fx * 0.4));
            const int n = int(random.bounded(17)) - 8;
            line[x] = qRgb(std::clamp(base + n, 0, 255), std::clamp(255 - base + n, 0, 255), std::clamp(base / 2 + n, 0, 255));
        }
    }
    const QImage icon(QStringLiteral(ARTWORK_DIR "/icons/mirovex-256.png"));
    EXPECT_FALSE(icon.isNull());
    // Panels start at least 40 and 30 pixels from the right and bottom edges but can be up to
    // 319x209, so the loops clip them to the image. The top row and left column take the inverted
    // opaque colour as a hard rim.
    for (int i = 0; i < 12; ++i) {
        // Panels of one colour with a one-pixel rim, as windows and buttons.
        const QRect panel(random.bounded(size.width() - 40), random.bounded(size.height() - 30), 20 + random.bounded(300),
                          10 + random.bounded(200));
        const QRgb c = random.generate() | 0xFF000000u;
        for (int y = panel.top(); y <= std::min(panel.bottom(), size.height() - 1); ++y)
            for (int x = panel.left(); x <= std::min(panel.right(), size.width() - 1); ++x)
                img.setPixel(x, y, (y == panel.top() || x == panel.left()) ? ~c | 0xFF000000u : c);
        if (!icon.isNull()) {
            const int side = 16 + random.bounded(300);
            const QImage scaled = icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                      .convertToFormat(QImage::Format_ARGB32);
            // std::max(1, ...) keeps bounded's argument positive when an icon of up to 315 pixels
            // is larger than the picture.
            const QPoint at(random.bounded(std::max(1, size.width() - side)), random.bounded(std::max(1, size.height() - side)));
            for (int y = 0; y < scaled.height() && at.y() + y < size.height(); ++y)
                for (int x = 0; x < scaled.width() && at.x() + x < size.width(); ++x) {
                    const QRgb s = scaled.pixel(x, y), d = img.pixel(at.x() + x, at.y() + y);
                    const int a = qAlpha(s);
                    // Blends with straight alpha. a = 255 keeps the icon pixel, a = 0 keeps what
                    // lies beneath, and a = 128 gives about half of each after the integer
                    // division by 255.
                    img.setPixel(at.x() + x, at.y() + y,
                                 qRgb((qRed(s) * a + qRed(d) * (255 - a)) / 255, (qGreen(s) * a + qGreen(d) * (255 - a)) / 255,
                                      (qBlue(s) * a + qBlue(d) * (255 - a)) / 255));
                }
        }
    }
    return img;
}

// The fast paths of the common shapes (1:1 and 3:2 down) against pixman,
// which does every other shape: within 2 per channel everywhere, for the
// whole picture and for parts starting and ending on odd pixels.
TEST(FrameScaler, FixedRatiosMatchTheGeneralScaler)
{
    const struct {
        QSize source, target;
    } shapes[] = {
        {{1920, 1080}, {1280, 720}}, // the common case
        {{1500, 900}, {1000, 700}},  // with bands above and below
        {{999, 603}, {700, 402}},    // an odd offset and width
        {{1920, 1080}, {1920, 1080}},
        {{640, 480}, {800, 480}},
    };
    for (const auto& shape : shapes) {
        const QImage source = desktopLike(shape.source);
        const QRect fitted = aspectFit(shape.source, shape.target);
        // A default scaler keeps its fixed-ratio paths. The general one has them off, so both see
        // the same picture and the same parts by different routes.
        FrameScaler fast, general;
        general.setFixedRatios(false);
        QImage a(shape.target, QImage::Format_RGB32), b(shape.target, QImage::Format_RGB32);
        a.fill(Qt::black);
        b.fill(Qt::black);
        general.scale(source, b, fitted);
        fast.scale(source, a, fitted);
        // A second picture over the first, only in parts.
        const QRect parts[] = {{fitted.x() + 1, fitted.y() + 3, 7, 5}, {fitted.x() + 100, fitted.y() + 40, 333, 97},
                               {fitted.x() + 3, fitted.y() + 7, 101, 10}, {fitted.right() - 2, fitted.bottom() - 2, 3, 3}};
        // The second picture is the first mirrored left to right, so the parts get new content.
        // The parts, in target coordinates, start at odd offsets inside fitted, and the last one
        // is the 3x3 corner at its bottom right.
        const QImage second = desktopLike(shape.source).mirrored(true, false);
        for (const QRect& part : parts) {
            general.scale(second, b, fitted, part);
            fast.scale(second, a, fitted, part);
        }
        int worst = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                // This is the largest difference of any channel over the whole target. One pixel
                // off by 3 fails the shape.
                worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q))});
            }
        EXPECT_LE(worst, 2) << shape.source.width() << "x" << shape.source.height() << " -> " << shape.target.width()
                            << "x" << shape.target.height();
    }
}

TEST(FrameDiff, WhichEffectsWorkOnParts)
{
    const struct {
        int code;
        bool parts, byItself;
    } cases[] = {
        {fx::kNone, true, false},         {fx::kContrast, true, false},    {fx::kExtractRed, true, false},
        {fx::kSaturation, true, false},   {fx::kPosterize, true, false},   {fx::kSolarize, true, false},
        {fx::kSmoothing, false, false},   {fx::kEmboss, false, false},     {fx::kSharpen, false, false},
        {fx::kSplitBlur, false, false},   {fx::kTrace, false, false},      {fx::kSemiOpaque, false, false},
        {fx::kMonoNoise, false, true},    {fx::kWavy, false, true},        {13, true, false},
    };
    for (const auto& c : cases) {
        // A default state with only the code set, so each answer depends on the code alone.
        fx::EffectState e;
        e.code = c.code;
        EXPECT_EQ(e.worksOnParts(), c.parts) << c.code;
        EXPECT_EQ(e.changesByItself(), c.byItself) << c.code;
    }
}

// Wraps the parent's own pixel memory from the part's top-left corner with the parent's row
// stride, so writes through the view land in the parent. It assumes 4-byte pixels and must not
// outlive the parent.
QImage view(QImage& image, const QRect& part)
{
    return QImage(image.bits() + qsizetype(part.y()) * image.bytesPerLine() + part.x() * 4, part.width(), part.height(),
                  image.bytesPerLine(), QImage::Format_RGB32);
}

// What the loop relies on when it works a changed part on its own: the
// effects that say so give that part exactly what the whole frame gives it.
TEST(FrameDiff, EffectsOnAPartEqualTheWholeThere)
{
    std::vector<fx::EffectState> states;
    // A failing ASSERT returns from the lambda before push_back. That state is then left out while
    // the others still run.
    const auto add = [&](auto change) {
        fx::EffectState e;
        change(e);
        ASSERT_TRUE(e.worksOnParts());
        states.push_back(e);
    };
    add([](fx::EffectState& e) { e.greyscale = true; });
    // The part spans x 97 to 216 and y 41 to 130 around the mouse at (150,100). A radius of 70
    // reaches x 80 and y 30, past the part's edges, while a radius of 20 stays wholly inside it.
    add([](fx::EffectState& e) { e.spotlight = true, e.spotRadius = 70; });
    add([](fx::EffectState& e) { e.spotlight = true, e.spotRadius = 20; });
    add([](fx::EffectState& e) { e.tint = fx::Tint::Night; });
    add([](fx::EffectState& e) { e.swap = true, e.swapMode = 3; });
    add([](fx::EffectState& e) { e.isolation = true; });
    for (const int code : {fx::kContrast, fx::kExtractXGreen, fx::kSaturation, fx::kPosterize, fx::kSolarize})
        add([code](fx::EffectState& e) { e.code = code; });
    const QPoint mouse(150, 100);
    const QRect part(97, 41, 120, 90);
    for (const fx::EffectState& state : states) {
        QImage whole = pattern({300, 200}, 9);
        const QImage raw = whole.copy();
        fx::Frame f{&whole, &raw, mouse, raw.pixel(mouse)};
        fx::Rng rng;
        fx::Scratch scratch;
        fx::applyEffects(state, f, rng, scratch);

        // Seed 9 again, so the part starts with the same pixels as the whole frame did.
        QImage pieces = pattern({300, 200}, 9);
        QImage rawPieces = pieces.copy();
        QImage sub = view(pieces, part);
        const QImage rawSub = view(rawPieces, part);
        // The mouse moves into the part's coordinates, here (53,59), but the colour under it is
        // still read from the full raw image.
        fx::Frame g{&sub, &rawSub, mouse - part.topLeft(), raw.pixel(mouse)};
        fx::applyEffects(state, g, rng, scratch);
        // Only the part is compared. The pixels of pieces outside it are out of reach of the view.
        EXPECT_EQ(whole.copy(part), pieces.copy(part))
            << "greyscale " << state.greyscale << " spotlight " << state.spotlight << " code " << state.code;
    }
}

} // namespace
