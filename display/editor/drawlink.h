// "Draw": the paint editor linked to the mirror session. Opening takes what
// the target display shows and makes the editor's picture the source (the
// target keeps its last frame meanwhile); "Send To Target Display" and
// "Run" show the editor's picture there; closing, whichever way, gives the
// session back as it was at "Draw".
#pragma once

#include <QObject>
#include <QRect>

#include <functional>
#include <memory>

namespace mirovex {
class MirrorController;
namespace ui {
class ColorDialog;
}
} // namespace mirovex

namespace mirovex::editor {

class Tfdraw;

class DrawLink : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The toolbar may come to the front by itself (false while the
        // editor is active).
        std::function<void(bool)> frontAllowed;
        // Puts away the markings around a mirrored area.
        std::function<void()> closeMarkings;
        // The display the toolbar is on, where the editor opens the first time.
        std::function<QRect()> homeDisplay;
    };
    DrawLink(MirrorController& mirror, ui::ColorDialog& colours, Hooks hooks);
    ~DrawLink() override;

    // "Draw". While the editor is open it closes first and opens again on
    // a fresh picture of the target display.
    void draw();
    // The editor, once "Draw" made it.
    Tfdraw* editor() const { return editor_.get(); }

private:
    void makeEditor();
    void closed();

    MirrorController& mirror_;
    ui::ColorDialog& colours_;
    Hooks hooks_;
    std::unique_ptr<Tfdraw> editor_;
};

} // namespace mirovex::editor
