// Undo for the board's two layers: a ring of the last 50 states of each,
// pushed and popped together.
//
// A state is a list of 64 × 64 tiles shared between states: a push copies
// only the tiles written since the state before it and points at the older
// copies for the rest, so a stroke costs the tiles it touched, not a whole
// layer. What a ring gives back is exactly the layer as it was.
#pragma once

#include <QImage>
#include <QRect>

#include <deque>
#include <memory>
#include <vector>

namespace mirovex::annotate {

inline constexpr int kUndoDepth = 50;
inline constexpr int kTile = 64;

// One layer's states. The layer (Format_RGB32) is told of every write with
// touched(); push() then records the layer as it stands.
class LayerHistory {
public:
    // `layer` must outlive the history and keep its size, except through
    // reset().
    explicit LayerHistory(QImage* layer);
    // The layer was replaced or resized: the states go, the layer as it is
    // becomes the base.
    void reset();

    void touched(const QRect& area);
    void touchedAll();

    void push();
    // Restores the newest state and drops it; false when there is none.
    bool pop();
    // Puts back the newest state without dropping it (a stroke drawn again
    // from where it started); the rectangle written back, empty when there
    // is no state.
    QRect restoreTop();
    void clear();
    int count() const { return int(states_.size()); }
    // Bytes held by tiles of the states (each tile counted once).
    std::size_t bytesHeld() const;

private:
    using Tile = std::shared_ptr<const std::vector<QRgb>>;
    using State = std::vector<Tile>;
    Tile copyTile(int index) const;
    void writeTile(int index, const Tile& tile);
    QRect tileRect(int index) const;
    QRect restore(const State& state);

    QImage* layer_;
    int cols_ = 0, rows_ = 0;
    // The layer as it was at the last push or pop, tile by tile, and which
    // tiles have been written since.
    State base_;
    std::vector<bool> dirty_;
    bool anyDirty_ = false;
    std::deque<State> states_;
};

// The two rings, always in step: a push or a pop works both or neither.
class History {
public:
    History(QImage* drawing, QImage* marker) : drawing_(drawing), marker_(marker) {}
    void push();
    // Both layers back one state; false (nothing changed) when empty.
    bool undo();
    void clear();
    void reset();
    int count() const { return drawing_.count(); }
    LayerHistory& drawing() { return drawing_; }
    LayerHistory& marker() { return marker_; }
    std::size_t bytesHeld() const { return drawing_.bytesHeld() + marker_.bytesHeld(); }

private:
    LayerHistory drawing_;
    LayerHistory marker_;
};

} // namespace mirovex::annotate
