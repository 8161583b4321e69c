/*
 * Drives both ways of playing slides: the session player that Run starts from the start-up list,
 * and the preview player inside the Tfss editor. Each player talks to the program through a Host.
 * Both hosts share one PictureLoader, whose answers come back through a single signal and are
 * routed by the owner bits of the token. MirrorController calls in through the start, stop and
 * editorOpen hooks set in the constructor. playList writes the start-up list first, then starts a
 * session that reads it back.
 */
#include "display/slideshow/slideshow.h"

#include "common/ui/dialogs.h"
#include "display/engine/mirrorcontroller.h"
#include "display/slideshow/pictureloader.h"
#include "display/slideshow/slideshoweditor.h"
#include "display/slideshow/slideview.h"

#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

namespace mirovex::slides {

namespace {
// The decoder's answers are told apart by who asked: the top byte of the
// token.
constexpr int kOwnerShift = 56;
// Owner codes sit in the top byte; kRowOwner marks single rows that the editor asked to see.
constexpr std::uint64_t kSessionOwner = 1, kPreviewOwner = 2, kRowOwner = 3;
// The low 56 bits carry the player's own token. Example: session token 7 becomes (1 << 56) | 7,
// and loaded() splits it back into owner 1 and token 7.
constexpr std::uint64_t kTokenMask = (std::uint64_t(1) << kOwnerShift) - 1;

const QString kCantStart = QStringLiteral(" Can't start automatic image slideshow");
const QString kCantStartCaption = QStringLiteral("MirovexA.cfg ");
} // namespace

Slideshow::Host::Host(Slideshow& o, bool session) : owner(o), isSession(session)
{
    // `clock` runs from the Host's creation; the single-shot precise timer wakes the player once
    // per call to wakeAt.
    clock.start();
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &owner, [this] { player.wake(); });
}

void Slideshow::Host::wakeAt(qint64 ms)
{
    if (ms < 0) {
        timer.stop();
        return;
    }
    // `ms` is a time on the host's clock. Example: ms 5000 at now() 4200 waits 800 ms; a time
    // already past fires at once, and the wait is capped at one day.
    timer.start(int(std::clamp<qint64>(ms - now(), 0, 24 * 3600 * 1000)));
}

bool Slideshow::Host::exists(const QString& path) const { return QFileInfo(path).isFile(); }

void Slideshow::Host::load(std::uint64_t token, const QString& path)
{
    const std::uint64_t who = isSession ? kSessionOwner : kPreviewOwner;
    owner.loader_->request((who << kOwnerShift) | (token & kTokenMask), path, owner.pictureBox());
}

void Slideshow::Host::entered(int index, int count)
{
    // Only the preview updates the editor's counter; the session has no counter to show.
    if (!isSession)
        owner.editor_->setCountLabel(index, count);
}

void Slideshow::Host::show(const QImage& picture, int)
{
    if (isSession) {
        owner.showOnView(picture);
        return;
    }
    owner.editor_->showPreview(picture);
    // The preview also reaches the target display when the editor's "show on target" option is on.
    if (owner.editor_->showOnTarget())
        owner.showOnView(picture);
}

void Slideshow::Host::missing(const QString&)
{
    // After the player has ended, not inside its step.
    QTimer::singleShot(0, &owner, [o = &owner] {
        o->warn(QStringLiteral("Auto start slideshow error.\nCan't find image"), QStringLiteral("Mirovex "));
    });
}

void Slideshow::Host::finished()
{
    if (isSession) {
        // The last picture stays on the target display.
        if (owner.mirror_.session().source() == SourceKind::Slideshow)
            owner.mirror_.session().stop();
    } else {
        owner.editor_->setPlaying(false);
    }
}

Slideshow::Slideshow(MirrorController& mirror)
    : mirror_(mirror), loader_(std::make_unique<PictureLoader>()), random_(transitions::clockSeededSource())
{
    // The hosts must exist before the loader's signal is connected, because the routing below
    // dereferences them.
    session_ = std::make_unique<Host>(*this, true);
    preview_ = std::make_unique<Host>(*this, false);
    view_ = new SlideView;
    view_->setObjectName(QStringLiteral("Pixa"));
    // The view lives as long as the target window that asks.
    mirror_.target().setSlideView(view_, [view = view_] { return view->shown(); });
    editor_ = std::make_unique<Tfss>(*this);
    connect(loader_.get(), &PictureLoader::loaded, this, [this](quint64 token, const QImage& picture) {
        // Row answers count only if they match the latest rowToken_, hold a picture and arrive
        // while the editor is open; older rows are dropped.
        const std::uint64_t who = token >> kOwnerShift, own = token & kTokenMask;
        if (who == kSessionOwner)
            session_->player.loaded(own, picture);
        else if (who == kPreviewOwner)
            preview_->player.loaded(own, picture);
        else if (who == kRowOwner && own == rowToken_ && !picture.isNull() && editorOpen()) {
            editor_->showPreview(picture);
            // A row that was sent brings the target onto its stored display first, so the test
            // below sees it visible.
            if (rowSent_ && !mirror_.target().isVisible())
                mirror_.showTargetOnStoredDisplay();
            if ((editor_->showOnTarget() || rowSent_) && mirror_.target().isVisible()) {
                showOnView(picture);
                // Remembered so that rowsReplaced can clear a row that is no longer in the list.
                rowOnTarget_ = true;
            }
        }
    });
    connect(editor_.get(), &Tfss::playClicked, this, &Slideshow::togglePreview);
    connect(editor_.get(), &Tfss::selectionShown, this, [this](const QString& path) { showRow(path, false); });
    connect(editor_.get(), &Tfss::sendWanted, this, [this](const QString& path) { showRow(path, true); });
    connect(editor_.get(), &Tfss::rowsReplaced, this, &Slideshow::rowsReplaced);
    connect(editor_.get(), &Tfss::showOnTargetToggled, this, [this](bool on) {
        if (on) {
            mirror_.showTargetOnStoredDisplay();
        } else {
            view_->clear();
            mirror_.hideTarget();
        }
    });
    MirrorController::SlideshowHooks hooks;
    hooks.start = [this] { startSession(); };
    hooks.stop = [this] { stopPlayers(); };
    hooks.editorOpen = [this] { return editorOpen(); };
    // The destructor clears these hooks before stopping the players, so the controller cannot call
    // into a half-destroyed Slideshow.
    mirror_.setSlideshowHooks(std::move(hooks));
}

Slideshow::~Slideshow()
{
    mirror_.setSlideshowHooks({});
    stopPlayers();
}

QSize Slideshow::pictureBox() const
{
    const QSize s = mirror_.target().size();
    // A target with no size yet loads pictures for a 1920x1080 box.
    return s.isEmpty() ? QSize(1920, 1080) : s;
}

bool Slideshow::editorOpen() const { return editor_ && editor_->isVisible(); }

void Slideshow::warn(const QString& text, const QString& caption)
{
    // The toolbar is kept back while the box is up, and is let forward afterwards only when the
    // editor is closed.
    if (frontAllowed_)
        frontAllowed_(false);
    ui::Message m;
    m.caption = caption;
    m.text = text;
    m.icon = QMessageBox::Warning;
    m.beep = true;
    ui::ask(m);
    // The editor keeps the toolbar back for as long as it is open.
    if (frontAllowed_ && !editorOpen())
        frontAllowed_(true);
}

void Slideshow::showOnView(const QImage& picture)
{
    // The target is switched to the slideshow view before each picture, with a random transition
    // style and value from random_.
    mirror_.target().setView(TargetView::Slideshow);
    // The image window follows by itself: it shows what the target shows.
    view_->showPicture(picture, transitions::drawStyle(random_), random_());
}

void Slideshow::stopPlayers()
{
    session_->player.stop();
    // The editor's play button is reset only when the preview was actually playing.
    if (preview_->player.playing()) {
        preview_->player.stop();
        editor_->setPlaying(false);
    }
}

bool Slideshow::readAutoStart(SlideList& list) const
{
    const auto read = readListFile(autoStartPath(), ListFormat::AutoStart);
    if (!read)
        return false;
    list = *read;
    return true;
}

void Slideshow::cannotStart() { warn(kCantStart, kCantStartCaption); }

void Slideshow::startSession()
{
    stopPlayers();
    SlideList list;
    // An unreadable or empty list stops the slideshow source and warns after the current call
    // returns.
    if (!readAutoStart(list) || list.paths.isEmpty()) {
        // Run had nothing to play: say so once the run has returned.
        QTimer::singleShot(0, this, [this] {
            if (mirror_.session().source() == SourceKind::Slideshow)
                mirror_.session().stop();
            cannotStart();
        });
        return;
    }
    view_->clear(); // the first picture comes out of black
    mirror_.target().setView(TargetView::Slideshow);
    SlidePlayer::Options options;
    // The session ends at a missing file and holds on text entries; the preview, below, does
    // neither.
    options.endAtMissing = true;
    options.holdOnText = true;
    const int duration = list.duration;
    session_->player.start(list.paths, list.loop, [duration] { return duration; }, options);
}

bool Slideshow::playList(const SlideList& list)
{
    // What Run plays from now on, also after a restart. The show plays from
    // this file: one that could not be written would play an older list, so
    // it is said and what runs keeps running.
    QString why;
    if (!writeListFile(autoStartPath(), list, ListFormat::AutoStart, &why)) {
        warn(QStringLiteral("The slideshow could not be saved as %1: %2").arg(autoStartPath(), why), QStringLiteral("Mirovex"));
        return false;
    }
    startShow(false);
    return true;
}

void Slideshow::startShow(bool placeTarget)
{
    closeEditor();
    mirror_.chooseSlideshow();
    // The target's still picture is cleared, so nothing from before shows under the slideshow.
    mirror_.target().pictureView()->setPicture(QImage());
    view_->clear();
    // Run and Continue always place the target; a plain play places it only if it is hidden.
    if (placeTarget || !mirror_.target().isVisible())
        mirror_.showTargetOnStoredDisplay();
    mirror_.session().start();
}

void Slideshow::makeSlideshow()
{
    stopPlayers();
    mirror_.chooseSlideshow();
    mirror_.target().pictureView()->setPicture(QImage());
    view_->clear();
    editor_->open(toolbarCentre_ ? toolbarCentre_() : QPoint());
    if (frontAllowed_)
        frontAllowed_(false);
}

void Slideshow::openSlideshow()
{
    QFileDialog dialog(nullptr, QStringLiteral("Open Slideshow"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Mirovex Slideshow file (*.tss *.TSS)"));
    dialog.setDefaultSuffix(QStringLiteral("tss"));
    // Cancelling the dialog, or choosing no file, stops the projection.
    if (ui::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        mirror_.session().stopProjection();
        return;
    }
    playSlideshowFile(dialog.selectedFiles().first());
}

bool Slideshow::playSlideshowFile(const QString& path)
{
    // Read whole before anything changes: a file that cannot be read leaves
    // what runs running.
    const auto list = readListFile(path, ListFormat::Slideshow);
    if (!list) {
        warn(QStringLiteral("Can't open the slideshow file\n%1").arg(path), QStringLiteral("Mirovex"));
        return false;
    }
    return playList(*list);
}

void Slideshow::continueLastSession()
{
    // Stops the projection before the list is checked, so a failed continue leaves nothing
    // running.
    mirror_.session().stopProjection();
    SlideList list;
    if (!readAutoStart(list) || list.paths.isEmpty()) {
        cannotStart();
        return;
    }
    startShow(true);
}

void Slideshow::autoStart()
{
    SlideList list;
    if (!readAutoStart(list) || list.paths.isEmpty()) {
        mirror_.session().stopProjection();
        // Once, after the start-up has finished: it never waits for a box.
        // At start-up the box has the program's own caption.
        QTimer::singleShot(0, this, [this] { warn(kCantStart, QStringLiteral("Mirovex ")); });
        return;
    }
    startShow(true);
}

// True when the editor is already closed or agrees to close.
bool Slideshow::closeEditor() { return !editorOpen() || editor_->closeEditor(); }

void Slideshow::editorClosed()
{
    stopPlayers();
    view_->clear();
    // A source chosen while the editor was open keeps its view.
    if (mirror_.session().source() == SourceKind::Slideshow || mirror_.session().source() == SourceKind::None) {
        mirror_.target().pictureView()->setPicture(QImage());
        mirror_.target().setView(TargetView::Picture);
    }
    mirror_.session().leaveSlideshow();
    if (frontAllowed_)
        frontAllowed_(true);
}

void Slideshow::setPreviewLoop(bool on) { preview_->player.setLoop(on); }

void Slideshow::togglePreview()
{
    if (preview_->player.playing()) {
        preview_->player.stop();
        editor_->setPlaying(false);
        return;
    }
    // With no rows there is nothing to play, and the button state stays as it is.
    if (editor_->rows().count() == 0)
        return;
    // One player at a time: whatever plays stops before this one starts.
    stopPlayers();
    if (mirror_.session().source() != SourceKind::Slideshow)
        mirror_.chooseSlideshow();
    SlidePlayer::Options options;
    options.endAtMissing = false;
    options.holdOnText = false;
    Tfss* editor = editor_.get();
    // The duration is asked of the editor on each call, unlike startSession, which fixes it for
    // the whole run.
    preview_->player.start(editor->rows().paths(), editor->loop(), [editor] { return editor->duration(); }, options);
    // Reads playing() after start, so the button shows whether the start actually began.
    editor_->setPlaying(preview_->player.playing());
}

void Slideshow::showRow(const QString& path, bool send)
{
    // Choosing a row ends the preview, so the next play starts afresh.
    if (preview_->player.playing()) {
        preview_->player.stop();
        editor_->setPlaying(false);
    }
    // The token rises even for rows that are not pictures, so a picture still loading from an
    // earlier row is dropped.
    ++rowToken_;
    rowSent_ = send;
    if (entryKind(path) != EntryKind::Picture)
        return;
    loader_->request((kRowOwner << kOwnerShift) | (rowToken_ & kTokenMask), path, pictureBox());
}

void Slideshow::rowsReplaced()
{
    ++rowToken_; // a picture still loading is not shown
    // The view is cleared only if a row is shown there and no session is playing.
    if (rowOnTarget_ && !session_->player.playing()) {
        view_->clear();
        rowOnTarget_ = false;
    }
}

} // namespace mirovex::slides
