/*
 * Pure helpers for the preview window, with no shared state except the static icon writer. Zoom is
 * kept as a divisor, so the shown size is the picture size divided by it. The zoom and fit
 * functions, the pointer-anchoring scroll and the crop mapping all convert between picture and
 * shown pixels through that divisor. The save helpers pick a format from the extension and route
 * icons through their own preparation and writer. The settings helpers read and write the printer
 * memory, window placement and effects-column width.
 */
#include "annotate/preview/previewmodel.h"

#include "common/atomicfile.h"
#include "common/picture/icofile.h"
#include "common/picture/picturefile.h"
#include "common/settings/settingsfile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <algorithm>
#include <cmath>

namespace mirovex::annotate::preview {

// Truncates toward zero, so a 1000x600 picture at divisor 2 shows as 500x300; a divisor of zero or
// less leaves the size unchanged.
QSize shownSize(QSize picture, double z)
{
    if (z <= 0)
        return picture;
    return {int(std::trunc(picture.width() / z)), int(std::trunc(picture.height() / z))};
}

// An empty picture or a view of 20 pixels or less keeps `z`. A picture already smaller than the
// view minus 20 on both sides is enlarged: its taller-shown side decides. For example, 400x300 in
// an 800x600 view at divisor 1 returns 400/780, about 0.513.
double fitDivisor(QSize picture, QSize view, double z)
{
    const int W = view.width(), H = view.height();
    if (picture.isEmpty() || W <= 20 || H <= 20)
        return z;
    QSize shown = shownSize(picture, z);
    if (shown.width() < W - 20 && shown.height() < H - 20)
        return shown.width() < shown.height() ? double(picture.height()) / (H - 20)
                                              : double(picture.width()) / (W - 20);
    // Shrinks while the shown size touches either view edge, for at most 101 passes. For example,
    // 2000x1000 in 800x600 sets z=2.5 from the width, tracks 790x395, stops, and returns 2.5.
    // 1000x2000 goes to 1.25, then 2000/600, about 3.33, with 295x590 tracked.
    for (int i = 0; i < 101 && (shown.width() >= W || shown.height() >= H); ++i) {
        if (shown.width() >= W) {
            z = double(picture.width()) / W;
            shown = QSize(W - 10, int(std::trunc(double(picture.height()) * (W - 10) / picture.width())));
        }
        if (shown.height() > H) {
            z = double(picture.height()) / H;
            shown = QSize(int(std::trunc(double(picture.width()) * (H - 10) / picture.height())), H - 10);
        } else if (shown.height() == H) {
            // Exactly as tall as the view: the loop's test would never end.
            z = double(picture.height()) / (H - 10);
            shown = shownSize(picture, z);
        }
    }
    return z;
}

// Only shrinks: a picture that already fits keeps its divisor rather than being enlarged.
double fitIfLarger(QSize picture, QSize view, double z)
{
    const QSize shown = shownSize(picture, z);
    if (shown.width() > view.width() || shown.height() > view.height())
        return fitDivisor(picture, view, z);
    return z;
}

double zoomedIn(QSize picture, double z, QSize screen)
{
    const QSize shown = shownSize(picture, z);
    if (shown.width() > 2 * screen.width() || shown.height() > 2 * screen.height())
        return z;
    if (z > 0.1 || shown.width() < screen.width())
        return z / kZoomStep;
    return z;
}

// Stays at `z` when the next step would pass kMaxDivisor, so repeated zoom-outs stop there.
double zoomedOut(double z)
{
    const double next = z * kZoomStep;
    return next > kMaxDivisor ? z : next;
}

// The picture point under the pointer is (scroll+pointer)*before, and the new scroll puts it back
// under the pointer at `after`. For example, scroll x 100, pointer x 50, divisor 2 to 1 gives a
// picture x of 300 and a new scroll x of 250.
QPoint keptUnderPointer(QPoint scroll, QPoint pointer, double before, double after)
{
    if (before <= 0 || after <= 0)
        return scroll;
    const double px = (scroll.x() + pointer.x()) * before, py = (scroll.y() + pointer.y()) * before;
    return {int(std::lround(px / after)) - pointer.x(), int(std::lround(py / after)) - pointer.y()};
}

// Multiplies the drag corners by the divisor, rounds, orders and clamps them to the picture. For
// example, a=(10,20), b=(5,40), z=2 gives QRect(10,40,10,40). Less than one pixel either way gives
// nullopt.
std::optional<QRect> cropRect(QPoint a, QPoint b, double z, QSize picture)
{
    const int l = int(std::lround(std::min(a.x(), b.x()) * z)), r = int(std::lround(std::max(a.x(), b.x()) * z));
    const int t = int(std::lround(std::min(a.y(), b.y()) * z)), d = int(std::lround(std::max(a.y(), b.y()) * z));
    const int cl = std::clamp(l, 0, picture.width()), cr = std::clamp(r, 0, picture.width());
    const int ct = std::clamp(t, 0, picture.height()), cd = std::clamp(d, 0, picture.height());
    if (cr - cl < 1 || cd - ct < 1)
        return std::nullopt;
    return QRect(cl, ct, cr - cl, cd - ct);
}

QString pointReadout(QPoint p) { return QStringLiteral(" ( %1, %2 ) ").arg(p.x()).arg(p.y()); }

// Width and height are absolute, so a drag in any direction reads the same. Zero height prints
// "0.00" instead of dividing; 30 by 20 prints "1.50".
QString dragReadout(QPoint s, QPoint e)
{
    const int w = std::abs(e.x() - s.x()), h = std::abs(e.y() - s.y());
    const QString ratio = h ? QString::number(double(w) / h, 'f', 2) : QStringLiteral("0.00");
    return QStringLiteral(" ( %1,%2  :  %3,%4 ) (%5 x %6 Pixels , %7)")
        .arg(s.x())
        .arg(s.y())
        .arg(e.x())
        .arg(e.y())
        .arg(w)
        .arg(h)
        .arg(ratio);
}

// The suffix is compared in lower case, so "A.JPEG" is Jpeg; anything unlisted is None, which
// writeAs refuses.
SaveFormat saveFormatFor(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return SaveFormat::Jpeg;
    if (ext == QLatin1String("png"))
        return SaveFormat::Png;
    if (ext == QLatin1String("bmp"))
        return SaveFormat::Bmp;
    if (ext == QLatin1String("ico"))
        return SaveFormat::Ico;
    return SaveFormat::None;
}

QString jpegFilter() { return QStringLiteral("JPEG Image File (*.jpg)"); }

QString saveFilters()
{
    // In the order the presenter knows them; the dialog opens on JPEG.
    return QStringLiteral("PNG Image File (*.png);;") + jpegFilter() +
           QStringLiteral(";;BMP Image File (*.bmp);;ICO Icon File (*.ico)");
}

// The key is taken from the bottom-left pixel before scaling, with alpha forced opaque. Pictures
// over 256 on a side are scaled down keeping aspect. Every pixel whose RGB matches the key becomes
// fully transparent, whatever its own alpha was.
QImage iconPicture(const QImage& picture)
{
    if (picture.isNull())
        return {};
    const QRgb key = picture.pixel(0, picture.height() - 1) | 0xff000000u;
    QImage icon = picture.convertToFormat(QImage::Format_ARGB32);
    if (icon.width() > 256 || icon.height() > 256)
        icon = icon.scaled(256, 256, Qt::KeepAspectRatio, Qt::FastTransformation);
    for (int y = 0; y < icon.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(icon.scanLine(y));
        for (int x = 0; x < icon.width(); ++x)
            if ((line[x] | 0xff000000u) == key)
                line[x] = 0;
    }
    return icon;
}

IconWriter& iconWriter()
{
    // Built once and returned by reference, so assigning through it changes the writer for every
    // later ico save. An empty encoding counts as failure, with the encoder's error.
    static IconWriter writer = [](const QString& path, const QImage& icon, QString* error) {
        // The editors' one icon writer: within what the icon directory can
        // describe, the bottom-left colour transparent. Written as every
        // other file is, so a failed write leaves the old file and says why.
        const QByteArray bytes = picture::encodeIcon(icon, error);
        return !bytes.isEmpty() && writeFileAtomically(path, bytes, error);
    };
    return writer;
}

// A null picture fails with a message; SaveFormat::None fails without setting `error`.
bool writeAs(const QString& path, const QImage& picture, SaveFormat format, QString* error)
{
    if (picture.isNull()) {
        if (error)
            *error = QStringLiteral("there is no picture");
        return false;
    }
    switch (format) {
    case SaveFormat::Jpeg: return picture::writePictureFile(path, picture, picture::FileType::Jpeg, error);
    case SaveFormat::Png: return picture::writePictureFile(path, picture, picture::FileType::Png, error);
    case SaveFormat::Bmp: return picture::writePictureFile(path, picture, picture::FileType::Bmp, error);
    case SaveFormat::Ico: return iconWriter()(path, iconPicture(picture), error);
    case SaveFormat::None: break;
    }
    return false;
}

// Only these four formats are handled; others return false untouched. Matching looks at RGB alone
// in every case.
bool replaceExact(QImage& picture, QRgb from, QRgb to)
{
    const QImage::Format f = picture.format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_RGB888 &&
        f != QImage::Format_ARGB32_Premultiplied)
        return false;
    // The 24-bit path goes through pixel/setPixel and writes the colour opaque; the 32-bit path
    // below keeps each pixel's own alpha and swaps only its RGB.
    if (f == QImage::Format_RGB888) {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if ((picture.pixel(x, y) & 0xffffffu) == (from & 0xffffffu))
                    picture.setPixel(x, y, to | 0xff000000u);
        return true;
    }
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if ((line[x] & 0xffffffu) == (from & 0xffffffu))
                line[x] = (line[x] & 0xff000000u) | (to & 0xffffffu);
    }
    return true;
}

// Missing keys give an empty name, portrait and paper size 0.
PrinterMemory readPrinterMemory(const QString& path)
{
    const SettingsFile f(path);
    PrinterMemory m;
    m.name = f.readString("Printer", "Name", QString());
    m.portrait = f.readBool("Printer", "Portrait", true);
    m.paperSize = f.readInt("Printer", "PaperSize", 0);
    return m;
}

bool writePrinterMemory(const QString& path, const PrinterMemory& m)
{
    return SettingsEdit(path)
        .setString("Printer", "Name", m.name)
        .setInt("Printer", "PaperSize", m.paperSize)
        .setBool("Printer", "Portrait", m.portrait)
        .commit();
}

namespace {
constexpr IntKey kSirina{"Velikost", "Sirina", 660, 1, 100000};
constexpr IntKey kVisina{"Velikost", "Visina", 400, 1, 100000};
constexpr IntKey kLevo{"Velikost", "Levo", 200};
constexpr IntKey kGor{"Velikost", "Gor", 200};
constexpr IntKey kStatus{"Velikost", "Status", 2, 0, 2};
constexpr IntKey kLevi{"Menu", "Levi", kEffectsWidth, 0, kEffectsWidth};
} // namespace

// `stored` reports whether the file exists. Any non-zero stored column width becomes the full
// kEffectsWidth, so the column is either hidden or full.
Placement readPlacement(const QString& path)
{
    const SettingsFile f(path);
    Placement p;
    p.stored = f.exists();
    p.rect = QRect(f.read(kLevo), f.read(kGor), f.read(kSirina), f.read(kVisina));
    p.status = f.read(kStatus);
    p.levi = f.read(kLevi) == 0 ? 0 : kEffectsWidth;
    return p;
}

// Keeps the stored rectangle if it intersects any screen. Otherwise only the rectangle falls back
// to the default Placement's, and status and column width stay; an empty screen list always falls
// back.
Placement placedOnScreens(Placement p, const QList<QRect>& screens)
{
    for (const QRect& s : screens)
        if (s.intersects(p.rect))
            return p;
    const Placement d;
    p.rect = d.rect;
    return p;
}

// Every key goes into one edit, and the result of its commit is returned.
bool writePlacement(const QString& path, QRect rect, int status)
{
    return SettingsEdit(path)
        .set(kSirina, rect.width())
        .set(kVisina, rect.height())
        .set(kLevo, rect.x())
        .set(kGor, rect.y())
        .set(kStatus, status)
        .commit();
}

bool writeEffectsWidth(const QString& path, int levi) { return writeSetting(path, kLevi, levi); }

} // namespace mirovex::annotate::preview
