// The preview's arithmetic on plain data: the zoom divisor z (the view shows
// the picture at trunc(w / z) x trunc(h / z), a view point maps to the
// picture point trunc(x * z)), the fit, the crop rectangle, the format a
// "Save as" name asks for, the background replacement, and the files that
// remember the printer and the window's place.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace mirovex::annotate::preview {

inline constexpr int kUndoSteps = 50;
inline constexpr double kZoomStep = 1.05;
inline constexpr double kMaxDivisor = 5;
inline constexpr int kEffectsWidth = 45;

// The picture's size as the view shows it.
QSize shownSize(QSize picture, double z);

// The divisor that shows `picture` within `view` (the view area's client
// size). A view of 20 pixels or less on an axis cannot take the margins the
// fit keeps, so z stays.
double fitDivisor(QSize picture, QSize view, double z);
// Fit only when the shown picture is wider or taller than the view.
double fitIfLarger(QSize picture, QSize view, double z);

// "Zuum +": nothing while the shown picture is more than twice the screen;
// otherwise z / 1.05 when z > 0.1 or the shown picture is narrower than
// the screen.
double zoomedIn(QSize picture, double z, QSize screen);
// "Zoom -": z * 1.05 unless that passes 5.
double zoomedOut(double z);

// The scroll position that keeps the picture point under `pointer` (view
// area coordinates) where it was when z changes from `before` to `after`.
QPoint keptUnderPointer(QPoint scroll, QPoint pointer, double before, double after);

// A crop drag from `a` to `b` (view coordinates) as a picture rectangle:
// either direction gives the same, cut at the picture's edges; nothing for
// a rectangle under 1 x 1 pixel.
std::optional<QRect> cropRect(QPoint a, QPoint b, double z, QSize picture);

// The crop read-outs.
QString pointReadout(QPoint picturePoint);
QString dragReadout(QPoint start, QPoint end);

// What "Save as" writes for a name: by its extension, in any case.
enum class SaveFormat { None, Jpeg, Png, Bmp, Ico };
SaveFormat saveFormatFor(const QString& path);
// The dialog's filters, JPEG first.
QString saveFilters();
QString jpegFilter();

// An icon's picture: at most 256 x 256 (scaled to fit, proportions kept),
// the bottom-left pixel's colour transparent.
QImage iconPicture(const QImage& picture);
// How icons are written; replaceable (the paint editor's writer). False,
// with the reason in `error`, when the icon could not be written.
using IconWriter = std::function<bool(const QString& path, const QImage& icon, QString* error)>;
IconWriter& iconWriter();
// Writes `picture` as `format` to `path` (written beside it and renamed in
// place); false for None or a failed write, with the system's reason in
// `error`.
bool writeAs(const QString& path, const QImage& picture, SaveFormat format, QString* error = nullptr);

// Every pixel exactly `from` becomes `to`; false for a picture that is not
// 24 or 32 bits.
bool replaceExact(QImage& picture, QRgb from, QRgb to);

// "PenvaleB.cfg" [Printer].
inline const QString kPrinterFile = QStringLiteral("PenvaleB.cfg");
struct PrinterMemory {
    QString name;
    bool portrait = true;
    int paperSize = 0; // written only
};
PrinterMemory readPrinterMemory(const QString& path);
bool writePrinterMemory(const QString& path, const PrinterMemory& memory);

// "NotelA.cfg" [Velikost] and [Menu] `Levi`.
struct Placement {
    QRect rect{200, 200, 660, 400};
    int status = 2;
    int levi = kEffectsWidth;
    bool stored = false; // the file exists: the stored rectangle, not maximised
};
Placement readPlacement(const QString& path);
// A stored rectangle that meets no screen goes back to the defaults.
Placement placedOnScreens(Placement placement, const QList<QRect>& screens);
bool writePlacement(const QString& path, QRect rect, int status);
bool writeEffectsWidth(const QString& path, int levi);

} // namespace mirovex::annotate::preview
