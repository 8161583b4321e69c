/*
 * Clamped setters and checked getters for the tool-settings model, with each tool's size stored at
 * its numeric id.
 */
#include "display/editor/toolsettings.h"

#include <algorithm>

namespace mirovex::editor {

bool ToolSettings::hasSize(ToolId id) { return *toolInfo(id).sizeKey != '\0'; }

int ToolSettings::size(ToolId id) const
{
    const auto i = std::size_t(id);
    // An id past the array gives the minimum, 1.
    return i < kTools ? sizes_[i] : kMinSize;
}

void ToolSettings::setSize(ToolId id, int size)
{
    // Tools without a size, and ids out of range, are ignored.
    if (hasSize(id) && std::size_t(id) < kTools)
        sizes_[std::size_t(id)] = std::clamp(size, kMinSize, kMaxSize);
}

void ToolSettings::setArrowLength(int value) { arrowLength_ = std::clamp(value, kMinArrowLength, kMaxArrowLength); }

void ToolSettings::setArrowWidth(int value) { arrowWidth_ = std::clamp(value, kMinArrowWidth, kMaxArrowWidth); }

} // namespace mirovex::editor
