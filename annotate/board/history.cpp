/*
 * Tile-based undo for one layer, plus a pair of rings kept in step. base_ mirrors the layer as
 * shared 64 × 64 tiles, and dirty_ marks tiles written since the last push or restore. push()
 * recopies only the dirty tiles and appends base_, so unchanged tiles are shared as pointers
 * across states. restore() writes back only the tiles that are dirty or whose pointer differs,
 * then adopts the state as base_.
 */
#include "annotate/board/history.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace mirovex::annotate {

LayerHistory::LayerHistory(QImage* layer) : layer_(layer) { reset(); }

void LayerHistory::reset()
{
    states_.clear();
    // Rounds up. A 1920 × 1080 layer gives 30 columns and 17 rows, and the last row is 1080 − 16 ×
    // 64 = 56 pixels tall.
    cols_ = (layer_->width() + kTile - 1) / kTile;
    rows_ = (layer_->height() + kTile - 1) / kTile;
    base_.assign(std::size_t(cols_) * std::size_t(rows_), nullptr);
    dirty_.assign(base_.size(), false);
    // The base starts as a copy of the whole layer, so the first push has nothing to copy and
    // shares these tiles.
    for (int i = 0; i < int(base_.size()); ++i)
        base_[std::size_t(i)] = copyTile(i);
    anyDirty_ = false;
}

QRect LayerHistory::tileRect(int index) const
{
    // Clipping to the layer shrinks edge tiles. For a 1080-pixel-high layer, tiles in row 16 are
    // 64 × 56.
    return QRect((index % cols_) * kTile, (index / cols_) * kTile, kTile, kTile).intersected(layer_->rect());
}

LayerHistory::Tile LayerHistory::copyTile(int index) const
{
    const QRect r = tileRect(index);
    auto pixels = std::make_shared<std::vector<QRgb>>(std::size_t(r.width()) * std::size_t(r.height()));
    for (int y = 0; y < r.height(); ++y)
        std::memcpy(pixels->data() + std::size_t(y) * std::size_t(r.width()),
                    reinterpret_cast<const QRgb*>(layer_->constScanLine(r.y() + y)) + r.x(),
                    std::size_t(r.width()) * sizeof(QRgb));
    return pixels;
}

void LayerHistory::writeTile(int index, const Tile& tile)
{
    const QRect r = tileRect(index);
    for (int y = 0; y < r.height(); ++y)
        std::memcpy(reinterpret_cast<QRgb*>(layer_->scanLine(r.y() + y)) + r.x(),
                    tile->data() + std::size_t(y) * std::size_t(r.width()), std::size_t(r.width()) * sizeof(QRgb));
}

void LayerHistory::touched(const QRect& area)
{
    // bottom() and right() are inclusive. An area (60, 0, 10, 10) ends at x 69, so it marks tiles
    // 0 and 1 of the first row.
    const QRect a = area.intersected(layer_->rect());
    if (a.isEmpty())
        return;
    for (int ty = a.top() / kTile; ty <= a.bottom() / kTile; ++ty)
        for (int tx = a.left() / kTile; tx <= a.right() / kTile; ++tx)
            dirty_[std::size_t(ty * cols_ + tx)] = true;
    anyDirty_ = true;
}

void LayerHistory::touchedAll()
{
    std::fill(dirty_.begin(), dirty_.end(), true);
    anyDirty_ = true;
}

void LayerHistory::push()
{
    if (anyDirty_) {
        for (std::size_t i = 0; i < base_.size(); ++i) {
            if (dirty_[i]) {
                base_[i] = copyTile(int(i));
                dirty_[i] = false;
            }
        }
        anyDirty_ = false;
    }
    // The oldest state is dropped silently once the ring is full.
    if (int(states_.size()) == kUndoDepth)
        states_.pop_front();
    // This copies only the vector of pointers. Tiles unchanged since earlier pushes stay shared
    // with those states.
    states_.push_back(base_);
}

QRect LayerHistory::restore(const State& state)
{
    QRect written;
    // Only tiles that differ from the layer are written back: those written
    // since the last push or pop, and those the state holds another copy of.
    for (std::size_t i = 0; i < base_.size(); ++i) {
        // Different pointers are taken as different pixels. Equal pointers on a tile that is not
        // dirty mean the layer already holds that state's pixels.
        if (dirty_[i] || base_[i] != state[i]) {
            writeTile(int(i), state[i]);
            written |= tileRect(int(i));
        }
        dirty_[i] = false;
    }
    anyDirty_ = false;
    // The restored state becomes the base, so the next push shares its tiles again.
    base_ = state;
    return written;
}

bool LayerHistory::pop()
{
    if (states_.empty())
        return false;
    State top = std::move(states_.back());
    states_.pop_back();
    restore(top);
    return true;
}

QRect LayerHistory::restoreTop()
{
    if (states_.empty())
        return {};
    return restore(states_.back());
}

void LayerHistory::clear() { states_.clear(); }

std::size_t LayerHistory::bytesHeld() const
{
    // A tile shared by several states is counted once, by its address.
    std::unordered_set<const void*> seen;
    std::size_t bytes = 0;
    for (const State& s : states_)
        for (const Tile& t : s)
            if (seen.insert(t.get()).second)
                bytes += t->size() * sizeof(QRgb);
    return bytes;
}

void History::push()
{
    drawing_.push();
    marker_.push();
}

bool History::undo()
{
    // Both rings or neither: no event can run between the two pops.
    if (drawing_.count() == 0)
        return false;
    drawing_.pop();
    marker_.pop();
    return true;
}

void History::clear()
{
    drawing_.clear();
    marker_.clear();
}

void History::reset()
{
    drawing_.reset();
    marker_.reset();
}

} // namespace mirovex::annotate
