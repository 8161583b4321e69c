/*
 * Makes stamp pictures as 135 × 135 black-on-plain-ground sources, then recolours and scales them.
 * Symbols load from compiled-in resources, while numbers and letters are drawn bold at the largest
 * point size that fits, found by bisection. recolour, then scaledStamp for the preview and
 * stampImage for the board, turn a source into the placed picture. No state is kept between calls.
 */
#include "annotate/stamps/stampsource.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

// Q_INIT_RESOURCE cannot sit inside a namespace, so this wrapper stays at file scope.
static void loadStampResources() { Q_INIT_RESOURCE(stamps); }

namespace mirovex::annotate {

namespace {
constexpr int kLargestPoint = 125;
// Sources are drawn at 96 dots per inch, whatever the screen.
constexpr int kDotsPerMetre = 3780;

const char* const kSymbolFiles[kSymbolCount] = {
    "check", "cross", "star", "arrowright", "arrowup", "circle", "dot", "exclamation", "heart", "diamond",
};

// Used both to measure and to paint, so the size found to fit is the size drawn.
QFont stampFont(int points)
{
    // fontconfig gives its closest match for the family.
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    // Pure black on the ground: recolouring then finds every pixel.
    f.setStyleStrategy(QFont::NoAntialias);
    f.setPointSize(points);
    return f;
}

QImage blankSource(QRgb background)
{
    QImage img(kSourceSize, kSourceSize, QImage::Format_RGB32);
    // At these densities a 125-point font is about 167 pixels.
    img.setDotsPerMeterX(kDotsPerMetre);
    img.setDotsPerMeterY(kDotsPerMetre);
    img.fill(QColor::fromRgb(background));
    return img;
}

QSize textSize(const QString& text, int points, const QImage& device)
{
    const QFontMetrics m(stampFont(points), &device);
    return {m.horizontalAdvance(text), m.height()};
}

bool fits(const QString& text, int points, const QImage& device)
{
    const QSize s = textSize(text, points, device);
    return s.width() <= kSourceSize && s.height() <= kSourceSize;
}
} // namespace

QImage symbolSource(int index)
{
    // The static runs the registration once, on the first call.
    static const bool loaded = (loadStampResources(), true);
    (void)loaded;
    if (index < 0 || index >= kSymbolCount)
        return {};
    QImage img(QStringLiteral(":/stamps/%1.png").arg(QLatin1String(kSymbolFiles[index])));
    return img.convertToFormat(QImage::Format_RGB32);
}

int normaliseLetter(int code)
{
    // For example, "Z" (90) through "`" (96) give "a" and "z" (122) gives "A", so nextLetter("Y")
    // is "a".
    if (code < 'A')
        return 'A';
    if (code >= 'Z' && code <= '`')
        return 'a';
    if (code > 'y')
        return 'A';
    return code;
}

int textPointSizeByStepping(const QString& text)
{
    const QImage device = blankSource(0xFFFFFF);
    int points = kLargestPoint;
    while (points > 1 && !fits(text, points, device))
        --points;
    return points;
}

QImage textSource(const QString& text, QRgb background, int* pointSize)
{
    QImage img = blankSource(background);
    // Fitting grows with the size: the largest that fits is found by
    // bisection, the same as stepping down from the top.
    int lo = 1, hi = kLargestPoint;
    // lo always fits (or is 1), and mid rounds up so lo = mid always moves; the first probe of
    // 1…125 is 63.
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (fits(text, mid, img))
            lo = mid;
        else
            hi = mid - 1;
    }
    if (pointSize)
        *pointSize = lo;
    const QSize size = textSize(text, lo, img);
    QPainter p(&img);
    // Only pure black and the ground end up in the image, as recolour needs.
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(stampFont(lo));
    p.setPen(Qt::black);
    const QFontMetrics m(p.font(), &img);
    const int x = std::max(0, (kSourceSize - size.width()) / 2);
    const int y = std::max(0, (kSourceSize - size.height()) / 2);
    // drawText takes a baseline, so the ascent is added to the top of the centred box.
    p.drawText(x, y + m.ascent(), text);
    return img;
}

QImage recolour(const QImage& source, QRgb background, QRgb stamp)
{
    QImage out = source.convertToFormat(QImage::Format_RGB32);
    // Colours are compared without alpha; images smaller than 2 × 2 have no pixel (1, 1) and come
    // back only converted.
    if (out.width() < 2 || out.height() < 2)
        return out;
    const QRgb from = out.pixel(1, 1) & 0xFFFFFFu;
    const QRgb bg = 0xFF000000u | background;
    const QRgb fg = 0xFF000000u | stamp;
    for (int y = 0; y < out.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = row[x] & 0xFFFFFFu;
            // Pixels matching neither colour keep their own.
            if (c == from)
                row[x] = bg;
            else if (c == 0)
                row[x] = fg;
        }
    }
    return out;
}

QImage scaledStamp(const QImage& source, QRgb background, QRgb stamp, int size)
{
    // For example, size 250 gives 249 × 249, and size 3 is clamped to 5, giving 4 × 4.
    const int side = std::clamp(size, kMinStampSize, kMaxStampSize) - 1;
    return recolour(source, background, stamp)
        .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

QImage stampImage(const QImage& scaled, QRgb background)
{
    QImage out = scaled.convertToFormat(QImage::Format_ARGB32);
    if (out.width() < 2 || out.height() < 2)
        return out;
    // Only exact ARGB matches are replaced, so the blended edges from smooth scaling stay as they
    // are.
    const QRgb from = out.pixel(1, 1);
    const QRgb bg = 0xFF000000u | background;
    for (int y = 0; y < out.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (row[x] == from)
                row[x] = bg;
    }
    return out;
}

void pushRecent(std::array<std::uint32_t, 5>& recent, std::uint32_t colour)
{
    // For example, pushing C onto {A,B,C,D,E} rotates C to the front, giving {C,A,B,D,E}; pushing
    // F rotates E to the front and overwrites it, giving {F,A,B,C,D}.
    auto at = std::find(recent.begin(), recent.end(), colour);
    if (at == recent.end())
        at = recent.end() - 1;
    std::rotate(recent.begin(), at, at + 1);
    recent[0] = colour;
}

} // namespace mirovex::annotate
