// The editor's tool settings as one model: the size of every tool that has
// one and the arrow settings' head length and width, the values
// "progset.cfg" keeps under [Pensize]. The board draws with them, the arrow
// settings window edits the head, and saving writes what is here, so no
// window's controls ever stand in for a stored value.
#pragma once

#include "common/paint/shapes.h"
#include "display/editor/tools.h"

#include <array>

namespace mirovex::editor {

class ToolSettings {
public:
    static constexpr int kMinSize = 1, kMaxSize = 20;
    static constexpr int kMinArrowLength = 1, kMaxArrowLength = 7;
    static constexpr int kMinArrowWidth = 1, kMaxArrowWidth = 30;

    // 1 to 20; 1 for a tool never sized, and for a tool without a size.
    int size(ToolId id) const;
    // Clamped to 1 … 20; ignored for a tool without a size.
    void setSize(ToolId id, int size);
    static bool hasSize(ToolId id);

    // The arrow settings' "Head Length" (head length = 16 × value), 1 … 7,
    // and "Head Width" (half-width = 2 × value), 1 … 30; clamped.
    int arrowLength() const { return arrowLength_; }
    int arrowWidth() const { return arrowWidth_; }
    void setArrowLength(int value);
    void setArrowWidth(int value);
    paint::ArrowHeadStyle arrowHead(bool twoHeads = false) const { return {arrowLength_, arrowWidth_, twoHeads}; }

    bool operator==(const ToolSettings&) const = default;

private:
    static constexpr std::size_t kTools = std::size_t(ToolId::Select) + 1;
    std::array<int, kTools> sizes_ = filled();
    static constexpr std::array<int, kTools> filled()
    {
        std::array<int, kTools> a{};
        a.fill(kMinSize);
        return a;
    }
    int arrowLength_ = 1;
    int arrowWidth_ = 4;
};

} // namespace mirovex::editor
