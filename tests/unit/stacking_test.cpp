// How the program's windows are put in the order of their levels: which are
// raised, which are placed under which, and that nothing moves once they
// stand right. The root's children are numbers here, bottom first: 1..9 are
// other programs' windows on the primary display, 80..89 their menus
// (override-redirect), 90..99 their windows on the other display.
#include "platform/stacking.h"

#include <gtest/gtest.h>

#include <string>

using namespace mirovex::platform;

namespace {
using Kind = StackStep::Kind;

// A managed window of ours: the root holds its frame (its id + 100).
StackedWindow managed(std::uint32_t id, int level, StackedWindow::Layer layer = StackedWindow::KeptOnTop)
{
    // The root holds the frame, not the window: managed(20, kToolbar) is the child 120 in the
    // lists below, so numbers 110..140 in a case are frames of ours. The fourth field is false
    // here and true in placed.
    return {id, id + 100, level, false, layer};
}
// A window only we stack: the root holds it.
StackedWindow placed(std::uint32_t id, int level) { return {id, id, level, true, StackedWindow::KeptOnTop}; }

// Raise and Top carry no sibling, so 0 fills it; text prints a sibling only for Below, so plans
// compare by kind, window and, for Below, sibling.
StackStep raised(std::uint32_t w) { return {Kind::Raise, w, 0}; }
StackStep under(std::uint32_t w, std::uint32_t sibling) { return {Kind::Below, w, sibling}; }
StackStep onTop(std::uint32_t w) { return {Kind::Top, w, 0}; }

// Each child covers a whole display: 90..99 the other one at x 1920, all else the primary, so a 5
// over ours stands for a full-screen window. The third field is always true; the last is true only
// for the menus 80..89.
std::vector<RootChild> children(std::initializer_list<std::uint32_t> ids)
{
    std::vector<RootChild> out;
    for (std::uint32_t id : ids)
        out.push_back({id, id >= 90 && id < 100 ? QRect(1920, 0, 1280, 720) : QRect(0, 0, 1920, 1080), true, id >= 80 && id < 90});
    return out;
}

// A plan becomes one string such as "raise 30; below 50 under 120; ", so a failure prints both
// plans readably and the order of steps counts; an empty plan is the empty string.
std::string text(const std::vector<StackStep>& steps)
{
    std::string out;
    for (const StackStep& s : steps)
        out += (s.kind == Kind::Raise ? "raise " : s.kind == Kind::Below ? "below " : "top ") + std::to_string(s.window) +
               (s.kind == Kind::Below ? " under " + std::to_string(s.sibling) : std::string()) + "; ";
    return out;
}

// Levels as the display program has them.
constexpr int kMarking = 0, kTarget = 1, kToolbar = 3, kPanel = 4, kPicker = 6, kDialog = 8;
} // namespace

// In the target case the frame 110 stands over 120 and 140; the plan raises 20 and then 40 over
// it, keeping level order, and does not move the target down.
TEST(Stacking, StepsToPutOurWindowsInOrder)
{
    // Each case gives the root's children bottom first, our windows with their levels, and the
    // exact steps expected. With children 50, 1, 130, 120 the dialog's frame 130 lies under the
    // toolbar's 120, so 30 is raised; the marking, under window 1, gets no step yet.
    const struct {
        const char* name;
        std::vector<RootChild> children;
        std::vector<StackedWindow> ours;
        std::vector<StackStep> want;
    } cases[] = {
        {"in order: the marking directly under the lowest of ours, nothing moves",
         children({1, 2, 50, 110, 120, 130, 91}),
         {placed(50, kMarking), managed(10, kTarget), managed(20, kToolbar), managed(30, kDialog)},
         {}},
        {"the toolbar raised itself over a message box: only the box goes up again",
         children({1, 50, 110, 130, 120}),
         {placed(50, kMarking), managed(10, kTarget), managed(20, kToolbar), managed(30, kDialog)},
         {raised(30)}},
        {"the target raised with the others under it: all of them up again, in order",
         children({1, 50, 120, 140, 110}),
         {placed(50, kMarking), managed(10, kTarget), managed(20, kToolbar), managed(40, kPanel)},
         {raised(20), raised(40)}},
        {"raises come first; the marking waits for the window manager to answer",
         children({50, 1, 130, 120}),
         {placed(50, kMarking), managed(20, kToolbar), managed(30, kDialog)},
         {raised(30)}},
        {"another program's window raised between the marking and ours: the marking goes up to ours",
         children({50, 1, 2, 120, 130}),
         {placed(50, kMarking), managed(20, kToolbar), managed(30, kDialog)},
         {under(50, 120)}},
        {"another program's menu over ours changes nothing",
         children({1, 50, 120, 130, 81}),
         {placed(50, kMarking), managed(20, kToolbar), managed(30, kDialog)},
         {}},
        {"another program's full-screen window over ours: the marking goes over it, where ours are hidden anyway",
         children({50, 120, 130, 5}),
         {placed(50, kMarking), managed(20, kToolbar), managed(30, kDialog)},
         {onTop(50)}},
        {"one over ours on the other display leaves the marking under ours",
         children({1, 50, 120, 130, 92}),
         {placed(50, kMarking), managed(20, kToolbar), managed(30, kDialog)},
         {}},
        {"a marking with no window of ours shown covers everything",
         children({1, 50, 2, 3}),
         {placed(50, kMarking)},
         {onTop(50)}},
        {"already on top: stays",
         children({1, 2, 50}),
         {placed(50, kMarking)},
         {}},
        {"the picker goes directly under the message box that came after it",
         children({1, 50, 120, 60, 130}),
         {placed(50, kMarking), managed(20, kToolbar), placed(60, kPicker), managed(30, kDialog)},
         {}},
        {"a picker under the marking goes up to the box; the marking is then under the toolbar",
         children({1, 60, 50, 120, 130}),
         {placed(50, kMarking), managed(20, kToolbar), placed(60, kPicker), managed(30, kDialog)},
         {under(60, 130)}},
        {"the marking over all of ours: it goes down under the lowest, the toolbar",
         children({1, 120, 60, 130, 50}),
         {placed(50, kMarking), managed(20, kToolbar), placed(60, kPicker), managed(30, kDialog)},
         {under(50, 120)}},
        {"two of one level keep their order",
         children({1, 50, 51, 120}),
         {placed(51, kMarking), placed(50, kMarking), managed(20, kToolbar)},
         {}},
        {"a window the window manager keeps among normal ones is not raised over those kept on top",
         children({1, 50, 140, 120}),
         {placed(50, kMarking), managed(40, kPanel, StackedWindow::Normal), managed(20, kToolbar)},
         {}},
        {"a full-screen target stays over the toolbar it cannot go under",
         children({1, 50, 120, 110}),
         {placed(50, kMarking), managed(10, kTarget, StackedWindow::FullScreen), managed(20, kToolbar)},
         {}},
        {"without a window manager everything is placed: the box to the top, the toolbar stays under it",
         children({1, 30, 20}),
         {placed(20, kToolbar), placed(30, kDialog)},
         {onTop(30)}},
        {"a window not on the root (not mapped yet) is left out",
         children({1, 50, 120}),
         {placed(50, kMarking), managed(20, kToolbar), managed(30, kDialog)},
         {}},
    };
    // All cases share one test, so the case name goes with any failure.
    for (const auto& c : cases)
        EXPECT_EQ(text(planStacking(c.children, c.ours)), text(c.want)) << c.name;
}

TEST(Stacking, WithoutRaisingOnlyPlaces)
{
    // The window manager kept the box under the toolbar (another layer):
    // the marking still goes under the lowest of ours.
    const std::vector<StackedWindow> ours{placed(50, kMarking), managed(20, kToolbar), managed(30, kDialog)};
    // With raising off, the same children give no raise: 130 stays under 120, and the marking 50
    // goes under 130, the lowest of ours as they stand now, instead of waiting.
    EXPECT_EQ(text(planStacking(children({50, 1, 130, 120}), ours, false)), text({under(50, 130)}));
}
