/*
 * Connects the editor window to the mirror controller. The constructor installs hooks through
 * which the controller pulls the editor's picture with its revision or closes the editor. It also
 * passes the running state to the editor, but only while the session shows the editor's picture.
 * The editor is made on the first draw(), and its close, activate, send and run callbacks lead
 * back to the session and to the window hooks. The destructor removes the hooks.
 */
#include "display/editor/drawlink.h"

#include "display/editor/drawwindow.h"
#include "display/engine/mirrorcontroller.h"
#include "display/engine/targetwindow.h"

namespace mirovex::editor {

DrawLink::DrawLink(MirrorController& mirror, ui::ColorDialog& colours, Hooks hooks)
    : mirror_(mirror), colours_(colours), hooks_(std::move(hooks))
{
    mirror_.setEditorHooks({
        .picture =
            [this] {
                // Stays empty when there is no editor or no picture.
                MirrorController::EditorPicture out;
                if (editor_ && editor_->board().hasPicture()) {
                    out.revision = editor_->board().revision();
                    out.picture = editor_->board().picture();
                }
                return out;
            },
        .close =
            [this] {
                if (editor_ && editor_->isVisible())
                    editor_->close();
            },
    });
    connect(&mirror_, &MirrorController::runningChanged, this, [this](bool running) {
        if (editor_)
            editor_->setRunning(running && mirror_.session().source() == SourceKind::EditorPicture);
    });
}

// Cleared so the controller no longer calls lambdas that capture this object.
DrawLink::~DrawLink() { mirror_.setEditorHooks({}); }

void DrawLink::makeEditor()
{
    editor_ = std::make_unique<Tfdraw>(colours_);
    if (hooks_.homeDisplay)
        editor_->setHomeDisplay(hooks_.homeDisplay);
    editor_->onClosed = [this] { closed(); };
    // While the editor is active, the host may not come to the front; closed() allows it again.
    editor_->onActivated = [this] {
        if (hooks_.frontAllowed)
            hooks_.frontAllowed(false);
    };
    editor_->onSend = [this] {
        // "Send To Target Display": the target window shows first when hidden.
        mirror_.session().sendEditorPicture();
    };
    // A hidden target window is shown on its stored display before the session toggles.
    editor_->onRun = [this] {
        Session& s = mirror_.session();
        if (!mirror_.target().isVisible())
            mirror_.showTargetOnStoredDisplay();
        s.toggle();
        if (hooks_.closeMarkings)
            hooks_.closeMarkings();
    };
}

void DrawLink::draw()
{
    // Taken before anything else shows or closes, so the editor's own
    // window is never part of it.
    const QImage shown = mirror_.target().displayedPicture();
    if (!editor_)
        makeEditor();
    if (editor_->isVisible())
        editor_->close(); // its close steps run: the drawing is dropped
    if (editor_->isMinimized())
        editor_->showNormal();
    mirror_.session().enterEditor();
    if (hooks_.closeMarkings)
        hooks_.closeMarkings();
    // Reset before start, so a new drawing never begins marked as running.
    editor_->setRunning(false);
    editor_->show();
    editor_->start(shown);
    editor_->raise();
    editor_->activateWindow();
}

void DrawLink::closed()
{
    if (hooks_.frontAllowed)
        hooks_.frontAllowed(true);
    mirror_.session().leaveEditor();
}

} // namespace mirovex::editor
