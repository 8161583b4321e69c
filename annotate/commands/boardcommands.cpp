#include "annotate/commands/boardcommands.h"

#include "annotate/board/board.h"
#include "annotate/board/strokes.h"
#include "common/ui/dialogs.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace mirovex::annotate {

QImage sketchOf(const QImage& drawing, const QImage& marker)
{
    // A converted copy when the format differs, else a deep copy on the
    // first write: the layers themselves are never touched.
    QImage out = marker.convertToFormat(QImage::Format_RGB32);
    const QImage top = drawing.convertToFormat(QImage::Format_RGB32);
    if (top.size() != out.size())
        return {};
    for (int y = 0; y < out.height(); ++y) {
        const QRgb* d = reinterpret_cast<const QRgb*>(top.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb px = isKey(d[x]) ? o[x] : d[x];
            o[x] = isKey(px) ? 0xFFFFFFFFu : px;
        }
    }
    return out;
}

TClearAllDialog::TClearAllDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TClearAllDialog"));
    setWindowTitle(notel::kCaption);
    setFixedSize(430, 230);
    auto* text = new QLabel(QStringLiteral(" \n     This action will permanently delete all drawings.\n\n"
                                           "      Are you sure you want to proceed?"),
                            this);
    text->setGeometry(10, 4, 410, 90);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* yes = new QPushButton(QStringLiteral("Yes"), this);
    yes->setGeometry(206, 100, 75, 28);
    auto* no = new QPushButton(QStringLiteral("No"), this);
    no->setGeometry(296, 100, 75, 28);
    no->setDefault(true);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, 146, 430, 2);
    check_ = new QCheckBox(QStringLiteral("Don't Show Me Again.      "), this);
    check_->move(10, 165);
    check_->setMinimumWidth(135);
    check_->adjustSize();
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
}

BoardCommands::BoardCommands(TfBoard& board, const notel::MainSettings& settings, PreviewSink& preview, QString pathA)
    : board_(board), settings_(settings), preview_(preview), pathA_(std::move(pathA))
{
    freezeTimer_.setSingleShot(true);
    freezeTimer_.setInterval(kFreezeWaitMs);
    connect(&freezeTimer_, &QTimer::timeout, this, &BoardCommands::captureFrozen);
}

bool BoardCommands::confirmClear()
{
    if (SettingsFile(pathA_).read(notel::a::optDelete))
        return true;
    TClearAllDialog dialog;
    const int answer = ui::runModal(dialog);
    // The box counts whatever the answer: ticked, the next clear goes
    // without asking.
    writeSetting(pathA_, notel::a::optDelete, dialog.dontShowAgain().isChecked());
    return answer == QDialog::Accepted;
}

void BoardCommands::clearLayers()
{
    BoardModel& m = board_.model();
    const bool page = m.pageMode();
    const QRgb colour = m.pageColour();
    board_.clearAll();
    if (page) {
        // A frozen desktop stays frozen: its picture comes back, not a
        // plain page of the last colour.
        if (!frozen_.isNull() && frozen_.size() == m.size())
            board_.showPage(frozen_);
        else
            board_.openBlankPage(colour);
        m.history().clear();
    } else if (emptyPreviewUndo) {
        emptyPreviewUndo();
    }
}

bool BoardCommands::clearAll()
{
    board_.resetZoom();
    if (hideStrip)
        hideStrip();
    if (!confirmClear())
        return false;
    clearLayers();
    return true;
}

void BoardCommands::undo()
{
    board_.resetZoom();
    if (hideStrip)
        hideStrip();
    if (hidePanel)
        hidePanel();
    board_.undo();
}

bool BoardCommands::drawOnce() const { return board_.model().drawOnce; }

void BoardCommands::setDrawOnce(bool on)
{
    if (hideStrip)
        hideStrip();
    BoardModel& m = board_.model();
    if (on == m.drawOnce)
        return;
    // The first stroke then undoes back to here.
    if (on)
        m.pushSnapshot();
    m.drawOnce = on;
    emit drawOnceChanged(on);
}

void BoardCommands::leavePage()
{
    board_.closePage();
    const bool wasFrozen = frozen();
    frozen_ = QImage();
    if (wasFrozen)
        emit frozenChanged(false);
}

void BoardCommands::leaveDesktopMode()
{
    if (!board_.desktopMode())
        return;
    if (leaveDesktop)
        leaveDesktop();
    else
        board_.setTool(PenTool);
}

bool BoardCommands::newBlankPage()
{
    if (freezing())
        return false;
    // The page covers the windows underneath: clicks on it must draw, not
    // pass through to windows nobody sees.
    leaveDesktopMode();
    const QColor white(Qt::white);
    const std::optional<QColor> colour = chooseColour ? chooseColour(white) : std::optional<QColor>(white);
    if (!colour)
        return false;
    const bool wasFrozen = frozen();
    frozen_ = QImage();
    board_.resetZoom();
    board_.clearAll();
    board_.openBlankPage(colour->rgb() & 0xFFFFFFu);
    board_.model().history().clear();
    if (wasFrozen)
        emit frozenChanged(false);
    return true;
}

bool BoardCommands::closeBlankPage()
{
    if (!board_.model().pageMode())
        return false;
    // Asked before anything changes: "No" keeps the page as it is.
    board_.resetZoom();
    if (!confirmClear())
        return false;
    leavePage();
    clearLayers();
    return true;
}

void BoardCommands::toggleFreeze()
{
    if (freezing())
        return;
    if (frozen()) {
        board_.resetZoom();
        if (!confirmClear())
            return;
        leavePage();
        clearLayers();
        return;
    }
    board_.resetZoom();
    // The frozen picture is drawn on, as a blank page is.
    leaveDesktopMode();
    if (showToolbar)
        showToolbar(false);
    // The wait runs on a timer: the screen repaints without the toolbar
    // meanwhile, and the program stays responsive.
    freezeTimer_.start();
}

void BoardCommands::captureFrozen()
{
    // What shows, strokes included, becomes the page; the strokes are then
    // part of it and leave the drawing layer.
    const QImage shot = board_.freezeDesktop();
    if (!shot.isNull()) {
        frozen_ = shot;
        board_.model().drawing().fill(QColor::fromRgb(kKeyRgb));
        board_.model().markerUsed = false;
        board_.model().drewAll();
        board_.model().history().clear();
        board_.showChanges();
    }
    if (showToolbar)
        showToolbar(true);
    if (shot.isNull())
        ui::ask({notel::kCaption, QStringLiteral("The screen could not be read."), QMessageBox::Warning});
    else
        emit frozenChanged(true);
}

void BoardCommands::exportSketch()
{
    const BoardModel& m = board_.model();
    const QImage sketch = sketchOf(m.drawing(), m.marker());
    if (!sketch.isNull())
        preview_.showPicture(sketch);
}

bool BoardCommands::openImagesFolder()
{
    const QString folder = settings_.imageSavePath;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        ui::ask({notel::kCaption, QStringLiteral("The destination directory does not exist."), QMessageBox::Warning});
        return false;
    }
    const QUrl url = QUrl::fromLocalFile(folder);
    return openUrl ? openUrl(url) : QDesktopServices::openUrl(url);
}

} // namespace mirovex::annotate
