// The editor window's documents: new pictures from files and the
// clipboard, saving, quick saving, printing, copying, the preview and the
// zoom. The pictures are written off the window's thread.
#include "display/editor/drawwindow.h"

#include "common/atomicfile.h"
#include "common/picture/decode.h"
#include "common/ui/dialogs.h"
#include "common/picture/numberedsave.h"
#include "display/editor/boardview.h"
#include "display/editor/documents.h"
#include "display/editor/fullview.h"
#include "display/editor/quicksave.h"
#include "platform/clipboardreader.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSpinBox>

namespace mirovex::editor {

namespace {
// The warning quick save shows when the chosen folder fails the writability check.
const QString kMissingFolder = QStringLiteral("The destination directory does not exist or is not writable.");
} // namespace

// Ignored without a picture. The stroke ends before the scale changes. The caption is read back
// from the view rather than taken from `level`, so it shows whatever level the view kept.
void Tfdraw::setZoom(int level)
{
    if (!board_.hasPicture())
        return;
    board_.endStroke();
    view_->setLevel(level);
    zoomText_->setText(zoomText(view_->level()));
    // A fresh view control: the brush goes back to clear.
    board_.setBrushStyle(paint::BrushStyle::Clear);
    sync();
}

QString Tfdraw::zoomShown() const { return zoomText_->text(); }

// The view's units come from the new picture's own size. The caption is set after pictureChanged,
// so it shows the level the view has once the new units apply.
void Tfdraw::takeDocument(const QImage& image)
{
    board_.endStroke();
    board_.replacePicture(image);
    board_.setBrushStyle(paint::BrushStyle::Clear);
    view_->pictureChanged(documentUnits(image.size()));
    zoomText_->setText(zoomText(view_->level()));
    sync();
}

bool Tfdraw::openFile(const QString& path)
{
    // A file that does not open changes nothing and says nothing.
    const QImage image = readDocument(path);
    if (image.isNull())
        return false;
    takeDocument(image);
    return true;
}

// The dialog is not native and picks one existing file. Cancelling or selecting nothing does
// nothing. A file that does not open is dropped silently by openFile.
void Tfdraw::openPicture()
{
    QFileDialog dialog(this, QStringLiteral("Open"));
    dialog.setObjectName(QStringLiteral("opd2"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(openFilters());
    if (ui::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    openFile(dialog.selectedFiles().first());
}

// Needs a picture and an enabled toolbox. The default suffix "jpg" gives a typed name without an
// extension a type that saveTo accepts. The current title is offered as the name.
void Tfdraw::savePicture()
{
    if (!board_.hasPicture() || !toolbox_->isEnabled())
        return;
    QFileDialog dialog(this, QStringLiteral("Save"));
    dialog.setObjectName(QStringLiteral("SPD"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(saveFilters());
    dialog.selectNameFilter(defaultSaveFilter());
    dialog.setDefaultSuffix(QStringLiteral("jpg"));
    if (!documentTitle_.isEmpty())
        dialog.selectFile(documentTitle_);
    if (ui::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    saveTo(dialog.selectedFiles().first());
}

// True means the write was queued, not that it finished. A failure arrives later, on the window's
// thread, through saveFailed. The stroke ends first so the captured picture includes it.
bool Tfdraw::saveTo(const QString& path)
{
    const std::optional<DocumentType> type = documentType(path);
    // Under an extension the editor does not write: nothing, no message.
    if (!board_.hasPicture() || !type)
        return false;
    board_.endStroke();
    writeAside(path, board_.picture(),
               [type = *type](const QImage& picture, QString* why) { return encodeDocument(picture, type, why); },
               [this, path](bool ok, const QString& why) {
                   if (!ok)
                       saveFailed(path, why);
               });
    return true;
}

void Tfdraw::saveFailed(const QString& path, const QString& why)
{
    ui::ask({QStringLiteral("Mirovex"), QStringLiteral("The picture could not be saved as %1: %2").arg(path, why),
             QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton, true},
            this);
}

// writesPending_ counts queued writes. Each is counted down on the window's thread when its result
// comes back. The encoder's empty result counts as failure and keeps the encoder's reason.
void Tfdraw::writeAside(const QString& path, const QImage& picture, std::function<QByteArray(const QImage&, QString*)> encode,
                        std::function<void(bool, const QString&)> done)
{
    // The picture is shared, not copied: the board's next change copies its
    // own pixels, and this one stays as it was when saved.
    ++writesPending_;
    QPointer<Tfdraw> self(this);
    writer_.start([self, path, picture, encode = std::move(encode), done = std::move(done)] {
        QString why;
        const QByteArray bytes = encode(picture, &why);
        const bool ok = !bytes.isEmpty() && writeFileAtomically(path, bytes, &why);
        // The QPointer is checked here and again inside the queued call. If the window is gone,
        // the result is dropped and no counter or callback is touched.
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self, ok, why, done] {
                    if (!self)
                        return;
                    --self->writesPending_;
                    done(ok, why);
                },
                Qt::QueuedConnection);
    });
}

// Waits for the writer and for numbered saves. It then delivers the posted meta-calls, so the
// queued completions, their callbacks and the counter updates have all run before this returns.
void Tfdraw::waitForWrites()
{
    writer_.waitForDone();
    picture::waitForNumberedSaves();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Made once and kept. It is centred on the window's screen only when first made, and left where it
// is after that.
TfSpeedSave* Tfdraw::quickSaveDialog()
{
    if (!quickSave_) {
        quickSave_ = new TfSpeedSave(this);
        if (const QScreen* screen = this->screen())
            quickSave_->move(screen->availableGeometry().center() - QPoint(quickSave_->sizeHint().width() / 2, quickSave_->sizeHint().height() / 2));
    }
    return quickSave_;
}

void Tfdraw::setQuickSave()
{
    TfSpeedSave* d = quickSaveDialog();
    d->reload();
    ui::runModal(*d);
}

// Order matters: configure if needed, check the picture, end the stroke, check the folder, then
// hold a number. A failed folder check reopens the dialog modelessly for correction.
void Tfdraw::quickSave()
{
    TfSpeedSave* d = quickSaveDialog();
    // The first time in a run the presenter says where; a cancel saves
    // nothing.
    if (!d->configured()) {
        d->reload();
        if (ui::runModal(*d) != QDialog::Accepted)
            return;
    }
    if (!board_.hasPicture())
        return;
    board_.endStroke();
    if (!picture::writableFolder(d->folder())) {
        ui::ask({QStringLiteral("Mirovex"), kMissingFolder, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton, true},
                this);
        d->show();
        d->raise();
        return;
    }
    // The number is held here and the counter moves on at once: a second
    // quick save before this one is written takes the next number. A name
    // taken meanwhile is skipped, never replaced.
    const picture::NumberedRequest request{d->folder(), d->baseName(), d->counter(), d->fileType(),
                                           picture::WhenTaken::NextNumber};
    QString error;
    // Returns the number held, or nothing when the save could not start. The callback later either
    // confirms that number or gives it back.
    const auto held = picture::saveNumbered(board_.picture(), request, this,
                                            [this](const picture::SaveOutcome& out) {
                                                if (out.ok) {
                                                    quickSaveDialog()->advance(out.number);
                                                } else {
                                                    quickSaveDialog()->giveBack(out.number);
                                                    saveFailed(out.path, out.error);
                                                }
                                            },
                                            &error);
    if (!held) {
        // The message names the file the request would have started with, built from the first
        // number asked for.
        saveFailed(picture::numberedName(request.folder, request.base, request.from, picture::extension(request.type)), error);
        return;
    }
    d->advance(*held);
}

// When the printer_ factory is set, it replaces the print dialog, and a null printer from it
// prints nothing. Success is painter.end()'s result. A failed begin counts as failure, but an
// empty fit still counts as success.
void Tfdraw::printPicture()
{
    if (!board_.hasPicture() || !toolbox_->isEnabled())
        return;
    board_.endStroke();
    std::unique_ptr<QPrinter> printer;
    if (printer_) {
        printer = printer_();
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dialog(printer.get(), this);
        if (ui::runModal(dialog) != QDialog::Accepted)
            printer.reset();
    }
    if (!printer)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    {
        // Not full page: (0, 0) is the printable area's corner.
        QPainter painter;
        if (painter.begin(printer.get())) {
            const QSize page = printer->pageLayout().paintRectPixels(printer->resolution()).size();
            const QRect fit = printFit(board_.picture().size(), page);
            if (!fit.isEmpty())
                painter.drawImage(fit, board_.picture());
            ok = painter.end();
        }
    }
    // The wait cursor is restored before any warning, so the message box does not show a busy
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!ok)
        ui::ask({QStringLiteral("Mirovex"), QStringLiteral("The picture could not be printed."), QMessageBox::Warning,
                 QMessageBox::Ok, QMessageBox::NoButton, true},
                this);
}

void Tfdraw::copyPicture()
{
    if (!board_.hasPicture())
        return;
    board_.endStroke();
    QImage copy;
    if (board_.selecting()) {
        // The selection is normalized and clipped to the picture. One lying wholly outside leaves
        // the clipboard as it was.
        const QRect area = board_.selection().normalized() & board_.picture().rect();
        if (area.isEmpty())
            return;
        copy = board_.picture().copy(area);
    } else {
        copy = board_.picture().copy();
    }
    QGuiApplication::clipboard()->setImage(copy);
}

void Tfdraw::paste(PasteKind kind)
{
    // The undo point is pushed when the paste is asked for, before the clipboard answers. The
    // selection and tool are cleared so the placement panel stands alone.
    if (kind == PasteKind::Special) {
        if (!board_.hasPicture())
            return;
        board_.endStroke();
        board_.pushUndo();
        if (board_.selecting())
            board_.setSelecting(false);
        board_.chooseTool(ToolId::None);
        view_->refresh();
        sync();
    }
    // The reader is made and connected once, so later pastes do not connect it again.
    if (!clipboard_) {
        clipboard_ = new platform::ClipboardReader(this);
        connect(clipboard_, &platform::ClipboardReader::pictureRead, this, &Tfdraw::pasted);
    }
    // The clipboard is read beside the window; the answer comes back here.
    pasteWanted_ = kind;
    clipboard_->request();
}

void Tfdraw::pasted(const platform::ClipboardData& data)
{
    // Exchanged to empty, so an answer nobody asked for, or a second answer to one request, is
    // ignored.
    const std::optional<PasteKind> kind = std::exchange(pasteWanted_, std::nullopt);
    if (!kind || data.bytes.isEmpty())
        return;
    // No usable picture (text, one that does not decode, one too large):
    // nothing changes.
    const QImage image = picture::decodeWithinBudget(data.bytes);
    if (image.isNull())
        return;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (*kind == PasteKind::NewPicture) {
        takeDocument(rgb);
        return;
    }
    if (!board_.hasPicture())
        return;
    // Other kinds put the picture in the placement panel on the current picture. There must be one
    // to place it on.
    board_.startPlacement(rgb);
    view_->refresh();
    sync();
}

void Tfdraw::previewPicture()
{
    if (!board_.hasPicture())
        return;
    board_.endStroke();
    if (!fullView_)
        fullView_ = new TFFullView(this);
    // Falls back to the primary screen, then to an 800 × 600 area when no screen is known.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    fullView_->showPicture(board_.picture(), screen ? screen->geometry() : QRect(0, 0, 800, 600));
    ui::runModal(*fullView_);
}

QDialog* Tfdraw::fullView() const { return fullView_; }

} // namespace mirovex::editor
