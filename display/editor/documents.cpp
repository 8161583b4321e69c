/*
 * Pure helpers behind the editor window: zoom units for a new picture, zoom level steps and
 * captions, the size New proposes, a print rectangle that keeps the aspect ratio, where the top
 * bar's groups go by a panel's left edge, and reading and writing picture files chosen by their
 * extension. None of them keeps state except the zoom menu, which is built once on its first call.
 * Reading checks the extension, then decodes by content; writing encodes by extension and hands
 * the bytes to an atomic file write.
 */
#include "display/editor/documents.h"

#include "display/editor/boardgeometry.h"

#include "common/atomicfile.h"
#include "common/picture/icofile.h"
#include "common/picture/picturefile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace mirovex::editor {

QSize documentUnits(QSize picture)
{
    // A 105-pixel-wide picture gets 105 / 10 = 10 units; a 7-pixel-wide one gets 0, raised to 1.
    // The height is the larger of its own tenth and what unitsHolding gives for that width.
    const int w = std::max(1, picture.width() / 10);
    return QSize(w, std::max(picture.height() / 10, unitsHolding(picture, w)));
}

// Clamped, so plus at level 100 stays at 100 and minus at level 1 stays at 1.
int zoomPlus(int level) { return std::clamp(level + 1, kMinLevel, kMaxLevel); }
int zoomMinus(int level) { return std::clamp(level - 1, kMinLevel, kMaxLevel); }

QString zoomText(int level) { return QString::number(level * 10) + QStringLiteral(" %"); }

const std::vector<ZoomItem>& zoomMenu()
{
    static const std::vector<ZoomItem> items = {
        {"20 %", 2},   {"40 %", 4},   {"60 %", 6},   {"80 %", 8},   {"100 %", 10},
        {"200 %", 20}, {"400 %", 40}, {"600 %", 60}, {"800 %", 80}, {"1000 %", 100},
    };
    return items;
}

QSize newProposal(QSize area)
{
    // For an area of 857 × 643: 850 − 30 = 820 and 640 − 30 = 610.
    return QSize(area.width() / 10 * 10 - 30, area.height() / 10 * 10 - 30);
}

QRect printFit(QSize picture, QSize page)
{
    const qint64 w = picture.width(), h = picture.height(), pw = page.width(), ph = page.height();
    if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0)
        return {};
    // W / H > pw / ph, compared without dividing.
    if (w * ph > pw * h)
        return QRect(0, 0, int(pw), int(h * pw / w));
    // The picture is as tall as the page's shape or taller, so its height fills the page. A 300 ×
    // 400 picture on a 1000 × 1000 page gives 750 × 1000; a 400 × 300 one takes the branch above
    // and gets 1000 × 750.
    return QRect(0, 0, int(w * ph / h), int(ph));
}

std::optional<BarLayout> barLayout(int l)
{
    BarLayout out;
    // Edges from 1340 to 1370, both included, match none of the three cases and get no layout.
    if (l > 1370) {
        out.size = {Bar::Top, 772};
        out.effects = {Bar::Top, 1005};
        out.zoom = GroupPlace{Bar::Top, 578};
        out.secondShown = false;
        return out;
    }
    if (l > 890 && l < 1340) {
        out.size = {Bar::Top, 772};
        out.effects = {Bar::Second, 6};
        out.secondShown = true;
        return out;
    }
    if (l <= 890) {
        out.size = {Bar::Second, 6};
        out.effects = {Bar::Second, 239};
        out.secondShown = true;
        return out;
    }
    return std::nullopt;
}

std::optional<DocumentType> documentType(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return DocumentType::Jpeg;
    if (ext == QLatin1String("png"))
        return DocumentType::Png;
    if (ext == QLatin1String("bmp"))
        return DocumentType::Bmp;
    if (ext == QLatin1String("ico"))
        return DocumentType::Ico;
    return std::nullopt;
}

QImage readDocument(const QString& path, QString* error)
{
    if (!documentType(path)) {
        if (error)
            *error = QStringLiteral("not a picture file the editor opens");
        return {};
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return {};
    }
    // A picture within the budget is never larger than this on disk.
    if (f.size() > picture::kMaxPixels * 4 + (1 << 20)) {
        if (error)
            *error = QStringLiteral("too large");
        return {};
    }
    // The whole file is read only after the size check, so an oversized file is never loaded.
    const QByteArray bytes = f.readAll();
    const QImage image = picture::looksLikeIcon(bytes) ? picture::decodeIcon(bytes, error) : picture::decodeFile(bytes, error);
    // Every opened picture comes back as RGB32, whichever decoder read it; a failed decode stays
    // null and is not converted.
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
}

QByteArray encodeDocument(const QImage& picture, DocumentType type, QString* error)
{
    switch (type) {
    case DocumentType::Jpeg: return picture::encodeFile(picture, picture::FileType::Jpeg, error);
    case DocumentType::Png: return picture::encodeFile(picture, picture::FileType::Png, error);
    case DocumentType::Bmp: return picture::encodeFile(picture, picture::FileType::Bmp, error);
    case DocumentType::Ico: return picture::encodeIcon(picture, error);
    }
    return {};
}

bool writeDocument(const QString& path, const QImage& picture, QString* error)
{
    const std::optional<DocumentType> type = documentType(path);
    // An unknown extension fails without setting `error`.
    if (!type)
        return false;
    const QByteArray bytes = encodeDocument(picture, *type, error);
    if (bytes.isEmpty())
        return false;
    return writeFileAtomically(path, bytes, error);
}

QStringList openFilters()
{
    return {QStringLiteral("All (*.jpg *.jpeg *.bmp *.png *.ico *.JPG *.JPEG *.BMP *.PNG *.ICO)"),
            QStringLiteral("Jpg (*.jpg *.jpeg *.JPG *.JPEG)"), QStringLiteral("Bitmaps (*.bmp *.BMP)")};
}

QStringList saveFilters()
{
    return {QStringLiteral("PNG Image File (*.png *.PNG)"), defaultSaveFilter(), QStringLiteral("BMP Image File (*.bmp *.BMP)"),
            QStringLiteral("ICO Icon File (*.ico *.ICO)")};
}

QString defaultSaveFilter() { return QStringLiteral("JPEG Image File (*.jpg *.JPG)"); }

} // namespace mirovex::editor
