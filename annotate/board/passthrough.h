// The board's strokes over everything while the presenter works the desktop
// ("Desktop" tool): a window the window manager does not manage
// (override-redirect), that takes no input and no focus, and that we keep
// above other programs' windows ourselves. A click that passes through to a
// full-screen presentation focuses it, and the window manager then stacks it
// above every window it manages, the board included; this window stays
// above it, and under the toolbar and every other window of ours.
// It shows the board's own picture: nothing is copied.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace mirovex::annotate {

class TPassThrough : public QWidget {
    Q_OBJECT
public:
    // `picture`: the board's composed picture, which outlives this window.
    explicit TPassThrough(const QImage* picture);

    // Over `root` with the outline `outline` (window coordinates), or the
    // whole window when `compositing` (then alpha decides).
    void showOver(const QRect& root, bool compositing, const QRegion& outline);
    void setOutline(bool compositing, const QRegion& outline);
    void dismiss();
    // Puts the window back at its place in the program's order of windows
    // (above other programs' windows, under ours); without it, on top.
    std::function<void()> restack;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void toFront();
    const QImage* picture_;
    QTimer keepAbove_;
};

} // namespace mirovex::annotate
