// "Lock the Mouse on Primary Display": XFixes pointer barriers around the
// primary display, on Qt's own connection, so that the X server drops them
// should the program die. Barriers hold relative motion only: a tablet or a
// touch screen moves the pointer across them.
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

namespace mirovex::platform {

class PointerLock {
public:
    PointerLock() = default;
    PointerLock(const PointerLock&) = delete;
    PointerLock& operator=(const PointerLock&) = delete;
    ~PointerLock() { release(); }

    // Why barriers cannot work on this display (no XFixes 5, XWayland);
    // empty when they can.
    static QString unavailableReason();

    // Keeps the pointer on `primary` (on the root) from now on, moving it
    // there first. All barriers or none: false, and nothing held, when one
    // is refused.
    bool hold(const QRect& primary);
    void release();
    bool held() const { return held_; }
    // The barriers in place now (tests).
    int barrierCount() const { return int(barriers_.size()); }

private:
    std::vector<std::uint32_t> barriers_;
    bool held_ = false;
};

} // namespace mirovex::platform
