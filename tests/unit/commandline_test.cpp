/*
 * Checks readCommandLine against two usage descriptions, one with no operand and one with a WINDOW
 * operand, and against a copy of the first given named commands. Each table row feeds an argument
 * list through readCommandLine and compares the outcome's run flag, exit code, error-stream flag,
 * the start of its text and the operand or command it picked. A last test asks only that
 * programVersion gives non-empty text containing a dot.
 */
#include "common/program/commandline.h"

#include <gtest/gtest.h>

using mirovex::ProgramUsage;
using mirovex::readCommandLine;

namespace {

// No operand name or description: the help shows no operand, and any bare argument, even "-", is
// rejected with exit code 2.
const ProgramUsage display{"mirovex", "Mirovex", "Mirrors the desktop.", "", ""};
// The fourth field appears bracketed at the end of the usage line, as "[WINDOW]"; one bare
// argument becomes outcome.operand, and "--" lets one starting with a dash through, as "-7" shows.
const ProgramUsage annotate{"mirovex-annotate", "annotate", "Draws on the screen.", "WINDOW", "the toolbar's id"};

TEST(CommandLine, OptionsOfBothPrograms)
{
    // The expected --version text is the usage's display name followed by this: a space, the
    // version and a newline.
    const std::string version = std::string(" ") + mirovex::programVersion() + "\n";
    const struct {
        const ProgramUsage* usage;
        std::vector<std::string> arguments;
        bool run;
        int exitCode;
        bool toError;
        std::string textStart; // "" for no text
        std::string operand;
    } cases[] = {
        {&display, {}, true, 0, false, "", ""},
        {&display, {"--version"}, false, 0, false, "Mirovex" + version, ""},
        {&display, {"-v"}, false, 0, false, "Mirovex" + version, ""},
        {&display, {"--help"}, false, 0, false, "Usage: mirovex [--help] [--version]\n", ""},
        {&display, {"-h", "--bogus"}, false, 0, false, "Usage: mirovex", ""},
        {&display, {"--bogus"}, false, 2, true, "mirovex: unknown option \"--bogus\"\nUsage: mirovex", ""},
        {&display, {"-"}, false, 2, true, "mirovex: unexpected argument \"-\"", ""},
        // The display program takes no argument at all.
        {&display, {"12345"}, false, 2, true, "mirovex: unexpected argument \"12345\"", ""},
        {&display, {"--version=2"}, false, 2, true, "mirovex: unknown option", ""},
        {&annotate, {"12345"}, true, 0, false, "", "12345"},
        {&annotate, {"--", "-7"}, true, 0, false, "", "-7"},
        {&annotate, {"--version"}, false, 0, false, "annotate" + version, ""},
        {&annotate, {"--help"}, false, 0, false, "Usage: mirovex-annotate [--help] [--version] [WINDOW]\n", ""},
        {&annotate, {"1", "2"}, false, 2, true, "mirovex-annotate: unexpected argument \"2\"", ""},
        {&annotate, {"--bogus", "1"}, false, 2, true, "mirovex-annotate: unknown option", ""},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.arguments)
            joined += a + " ";
        SCOPED_TRACE(c.usage->name + " " + joined);
        const auto outcome = readCommandLine(c.arguments, *c.usage);
        EXPECT_EQ(outcome.run, c.run);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.toError, c.toError);
        // Only the start of the text is compared; when the text is shorter than textStart, substr
        // returns all of it and the comparison fails.
        EXPECT_EQ(outcome.text.substr(0, c.textStart.size()), c.textStart) << outcome.text;
        // The prefix check passes anything when textStart is empty, so this makes an empty
        // textStart demand empty text and a non-empty one demand some.
        EXPECT_EQ(outcome.text.empty(), c.textStart.empty());
        EXPECT_EQ(outcome.operand, c.operand);
    }
}

// A program that hands commands to its running copy.
TEST(CommandLine, CommandsByName)
{
    // A copy of display given two commands, each a name and the label printed beside it in the
    // list.
    ProgramUsage shortcuts = display;
    shortcuts.commands = {{"run-stop", "Run / Stop"}, {"stop-all", "Stop All"}};
    const struct {
        std::vector<std::string> arguments;
        int exitCode; // -1: runs
        std::string command;
        std::string textStart;
    } cases[] = {
        {{"--command", "run-stop"}, -1, "run-stop", ""},
        {{"--command=stop-all"}, -1, "stop-all", ""},
        {{"--command", "Run-Stop"}, 2, "", "mirovex: unknown command \"Run-Stop\""},
        {{"--command=bogus"}, 2, "", "mirovex: unknown command \"bogus\""},
        {{"--command"}, 2, "", "mirovex: --command needs a NAME"},
        {{"--command", "run-stop", "--command", "stop-all"}, 2, "", "mirovex: one command at a time"},
        {{"--command", "run-stop", "--help"}, 0, "", "Usage: mirovex [--help] [--version] [--command NAME]\n"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.arguments)
            joined += a + " ";
        SCOPED_TRACE(joined);
        const auto outcome = readCommandLine(c.arguments, shortcuts);
        // Rows marking a run with -1 leave the exit code unchecked, and all other rows must not
        // run; for example {"--command", "run-stop", "--help"} gives 0 with help text, not a run.
        EXPECT_EQ(outcome.run, c.exitCode < 0);
        if (c.exitCode >= 0) {
            EXPECT_EQ(outcome.exitCode, c.exitCode);
        }
        EXPECT_EQ(outcome.command, c.command);
        EXPECT_EQ(outcome.text.substr(0, c.textStart.size()), c.textStart) << outcome.text;
    }
    // The list of names comes with the help and with every mistake.
    const std::string help = readCommandLine({"--command=bogus"}, shortcuts).text;
    // Each listed command is indented four spaces, then its name, two spaces and its label.
    EXPECT_NE(help.find("    run-stop  Run / Stop\n"), std::string::npos) << help;
    EXPECT_NE(help.find("    stop-all  Stop All\n"), std::string::npos) << help;
    // Without commands the option is just another unknown one.
    EXPECT_EQ(readCommandLine({"--command", "run-stop"}, display).text.substr(0, 35),
              "mirovex: unknown option \"--command\"");
}

TEST(CommandLine, TheVersionIsTheProjectsOwn)
{
    const std::string version = mirovex::programVersion();
    ASSERT_FALSE(version.empty());
    EXPECT_NE(version.find('.'), std::string::npos) << version;
}

} // namespace
