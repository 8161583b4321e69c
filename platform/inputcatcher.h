// A window that only takes pointer input, kept directly above another
// window. A see-through window without a compositor is cut to its painted
// pixels by its X shape, and X cuts its input to the same shape; this window
// lies over it and hands every press, move and release to the owner, so a
// press on a see-through pixel still reaches it. Windows stacked above the
// one it covers (toolbars, dialogs) stay above it too.
#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <functional>
#include <memory>

class QWindow;

namespace mirovex::platform {

class InputCatcher : public QObject {
    Q_OBJECT
public:
    enum class Kind { Press, Move, Release };
    struct Event {
        Kind kind;
        QPoint root;               // root coordinates
        int button = 0;            // 1 left, 2 middle, 3 right, 4/5 wheel
        Qt::MouseButtons buttons;  // held, before this event
        std::uint32_t time = 0;    // server time, ms
    };
    using Handler = std::function<void(const Event&)>;

    explicit InputCatcher(Handler handler, QObject* parent = nullptr);
    ~InputCatcher() override;
    bool ok() const;
    std::uint32_t window() const;

    // Covers `root` directly above `below`'s frame and stays there.
    void show(const QRect& root, QWindow* below);
    void hide();
    bool shown() const { return shown_; }
    // Parts (window coordinates) where presses go through to the window
    // underneath instead (its controls); none by default.
    void setHoles(const QRegion& holes);
    // Puts the window back directly above the covered one (after something
    // else was raised).
    void restack();
    // The pointer's picture over this window, since the covered window's
    // own cursor is never seen through it: pixels under half alpha are
    // see-through, dark ones black and light ones white. A null picture is
    // the arrow.
    void setCursor(const QImage& picture, QPoint hotspot);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    bool shown_ = false;
    QRect area_;
    QRegion holes_;
    void applyHoles();
};

} // namespace mirovex::platform
