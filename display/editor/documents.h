// The editor's documents as plain functions: zoom units and levels, the
// size New proposes, where a printed picture goes on the page, which bar
// each group of the top bar sits on, and picture files by extension
// (JPEG, PNG, BMP and, in the editors only, icons).
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace mirovex::editor {

// Zoom units of a picture made by New, Open or a paste: a tenth of each
// side, rounded down, at least 1 (a picture under ten pixels still gets a
// board), the height raised where that would cut off the picture's last
// rows. A picture made from the target display rounds instead (startUnits).
QSize documentUnits(QSize picture);

// The zoom level's limits and the buttons' steps.
constexpr int kMinLevel = 1;
constexpr int kMaxLevel = 100;
int zoomPlus(int level);
int zoomMinus(int level);
// What `ZOOMsize` shows: "100 %" at level 10.
QString zoomText(int level);
// The zoom menu `popzoom`: its captions and the levels they set.
struct ZoomItem {
    const char* caption;
    int level;
};
const std::vector<ZoomItem>& zoomMenu();

// The size New proposes for a board area: its sides in tens, less 30.
QSize newProposal(QSize boardArea);

// The printed picture on a page: fitted keeping the aspect ratio, at the
// page's top-left corner, worked out in 64-bit integers.
QRect printFit(QSize picture, QSize page);

// Where the movable groups of the top bar go, by the left edge of the
// "Close" panel: on the top bar or on the second bar, at a left edge.
enum class Bar { Top, Second };
struct GroupPlace {
    Bar bar = Bar::Top;
    int left = 0;
};
struct BarLayout {
    GroupPlace size, effects;
    std::optional<GroupPlace> zoom; // moved only on a wide window
    bool secondShown = false;
};
// Nothing for an edge between 1340 and 1370: the groups stay where they are.
std::optional<BarLayout> barLayout(int closePanelLeft);

// Picture files in the editor, by extension without regard to case.
enum class DocumentType { Jpeg, Png, Bmp, Ico };
std::optional<DocumentType> documentType(const QString& path);

// Open: a file of one of the four extensions, decoded by its content
// (a ".jpg" that is really a PNG opens); null when the extension is none of
// the four, the file does not decode or is over the pixel budget.
QImage readDocument(const QString& path, QString* error = nullptr);
// Save: the picture encoded as its extension says (an icon's transparent
// colour is its bottom-left pixel); empty with `error` set on failure,
// empty without an error for an extension that is none of the four.
QByteArray encodeDocument(const QImage& picture, DocumentType type, QString* error = nullptr);
// Writes through a temporary file renamed into place: a failed save leaves
// no partial file, and the system's reason in `error`.
bool writeDocument(const QString& path, const QImage& picture, QString* error = nullptr);

// The file dialogs' filters, in Qt's form; patterns in both cases, since a
// name's case decides nothing here.
QStringList openFilters();
QStringList saveFilters();
// The save filter chosen at start (JPEG).
QString defaultSaveFilter();

} // namespace mirovex::editor
