// The paint editor's settings: the one model of tool sizes and arrowhead the
// board draws with.

#include "display/editor/board.h"
#include "display/editor/toolsettings.h"

#include <gtest/gtest.h>

using namespace mirovex::editor;

namespace {

TEST(ToolSettings, DefaultsAndClamps)
{
    ToolSettings s;
    EXPECT_EQ(s.size(ToolId::Pencil), 1);
    EXPECT_EQ(s.arrowLength(), 1);
    EXPECT_EQ(s.arrowWidth(), 4);

    struct Case {
        int given, size, length, width;
    } cases[] = {{0, 1, 1, 1}, {-7, 1, 1, 1}, {5, 5, 5, 5}, {7, 7, 7, 7}, {8, 8, 7, 8}, {20, 20, 7, 20}, {21, 20, 7, 21},
                 {30, 20, 7, 30}, {31, 20, 7, 30}, {1 << 30, 20, 7, 30}};
    for (const Case& c : cases) {
        s.setSize(ToolId::Marker, c.given);
        s.setArrowLength(c.given);
        s.setArrowWidth(c.given);
        EXPECT_EQ(s.size(ToolId::Marker), c.size) << c.given;
        EXPECT_EQ(s.arrowLength(), c.length) << c.given;
        EXPECT_EQ(s.arrowWidth(), c.width) << c.given;
    }
    // Tools without a size have none to keep.
    s.setSize(ToolId::Fill, 9);
    EXPECT_EQ(s.size(ToolId::Fill), 1);
    EXPECT_EQ(s, [] {
        ToolSettings t;
        t.setSize(ToolId::Marker, 20);
        t.setArrowLength(7);
        t.setArrowWidth(30);
        return t;
    }());
}

TEST(ToolSettings, BoardDrawsWithTheSharedModel)
{
    Board board;
    board.chooseTool(ToolId::Line);
    board.setSize(6);
    EXPECT_EQ(board.toolSettings().size(ToolId::Line), 6);

    // Edited from outside (the arrow settings, a settings file read): the
    // board's head and the slider follow.
    board.toolSettings().setArrowLength(3);
    board.toolSettings().setArrowWidth(9);
    EXPECT_EQ(board.arrowStyle().length, 3);
    EXPECT_EQ(board.arrowStyle().width, 9);

    ToolSettings read;
    read.setSize(ToolId::Line, 11);
    read.setSize(ToolId::Ellipse, 4);
    board.setToolSettings(read);
    EXPECT_EQ(board.size(), 11);
    board.chooseTool(ToolId::Ellipse);
    EXPECT_EQ(board.size(), 4);

    // A tool without a size keeps the slider where it was and stores nothing.
    board.chooseTool(ToolId::Fill);
    board.setSize(15);
    EXPECT_EQ(board.toolSettings(), read);
}

} // namespace
