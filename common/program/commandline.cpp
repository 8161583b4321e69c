/*
 * Turns a program's arguments into an outcome: readCommandLine walks them once, stores the bare
 * operand and the --command NAME, and returns early for help, version or the first error.
 * usageText builds the text that help and every error print. handleCommandLine drops argv[0],
 * calls readCommandLine, and either returns -1 so the program runs, or prints the outcome's text
 * and returns its exit code.
 */
#include "common/program/commandline.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace mirovex {

const char* programVersion()
{
    return MIROVEX_VERSION;
}

std::string usageText(const ProgramUsage& usage)
{
    // --command is listed only when the usage has commands, matching readCommandLine, which
    // accepts it only then.
    std::string text = "Usage: " + usage.name + " [--help] [--version]";
    if (!usage.commands.empty())
        text += " [--command NAME]";
    if (!usage.operand.empty())
        text += " [" + usage.operand + "]";
    text += "\n" + usage.summary + "\n\n";
    if (!usage.operand.empty())
        text += "  " + usage.operand + "  " + usage.operandHelp + "\n";
    text += "  -h, --help     show this help and exit\n"
            "  -v, --version  show the version and exit\n";
    if (usage.commands.empty())
        return text;
    text += "  --command NAME run NAME in the running copy (which starts first when\n"
            "                 none runs); NAME is one of:\n";
    // width is the longest command name, so every description starts two spaces after it. For
    // example, with "next" and "previous", width is 8 and "next" gets six spaces.
    std::size_t width = 0;
    for (const auto& [name, what] : usage.commands)
        width = std::max(width, name.size());
    for (const auto& [name, what] : usage.commands)
        text += "    " + name + std::string(width + 2 - name.size(), ' ') + what + "\n";
    return text;
}

CommandLineOutcome readCommandLine(const std::vector<std::string>& arguments, const ProgramUsage& usage)
{
    CommandLineOutcome outcome;
    // Clears any operand or command already read, so a failed outcome carries neither. The text is
    // the program name, the reason, then the full usage.
    const auto fail = [&](const std::string& why) {
        outcome.operand.clear();
        outcome.command.clear();
        outcome.run = false;
        outcome.toError = true;
        outcome.exitCode = 2;
        outcome.text = usage.name + ": " + why + "\n" + usageText(usage);
        return outcome;
    };
    // After "--" every argument is an operand, even "-x" or "--help". commandNext means the
    // previous argument was "--command", so this one is taken as the NAME as it stands, even when
    // it begins with '-'.
    bool operandsOnly = false;
    bool commandNext = false;
    // NAME after "--command" or "--command=": one of the usage's commands.
    const auto takeCommand = [&](const std::string& name) -> std::optional<std::string> {
        const bool known = std::any_of(usage.commands.begin(), usage.commands.end(),
                                       [&](const auto& c) { return c.first == name; });
        if (!known)
            return "unknown command \"" + name + "\"";
        // A second --command fails even when it names the same command.
        if (!outcome.command.empty())
            return std::string("one command at a time");
        outcome.command = name;
        return std::nullopt;
    };
    for (const std::string& argument : arguments) {
        if (commandNext) {
            commandNext = false;
            if (const auto why = takeCommand(argument))
                return fail(*why);
            continue;
        }
        // Only the first "--" is consumed; a later one is a bare argument.
        if (!operandsOnly && argument == "--") {
            operandsOnly = true;
            continue;
        }
        // A lone "-" is not an option (size 1), so it counts as an operand.
        const bool option = !operandsOnly && argument.size() > 1 && argument[0] == '-';
        // Without commands, "--command" falls through to the unknown-option error.
        if (option && !usage.commands.empty() && argument == "--command") {
            commandNext = true;
            continue;
        }
        if (option && !usage.commands.empty() && argument.rfind("--command=", 0) == 0) {
            // substr(10) skips the ten characters of "--command=". "--command=" alone looks up an
            // empty name.
            if (const auto why = takeCommand(argument.substr(10)))
                return fail(*why);
            continue;
        }
        if (option && (argument == "--help" || argument == "-h")) {
            // Help resets the outcome, so an operand or command read earlier is dropped. Later
            // arguments are not looked at: "--help --bogus" prints help with status 0 on stdout.
            outcome = {};
            outcome.run = false;
            outcome.text = usageText(usage);
            return outcome;
        }
        if (option && (argument == "--version" || argument == "-v")) {
            outcome = {};
            outcome.run = false;
            outcome.text = usage.title + " " + programVersion() + "\n";
            return outcome;
        }
        if (option)
            return fail("unknown option \"" + argument + "\"");
        // A bare argument fails when the program takes none, or when it already has one.
        if (usage.operand.empty() || !outcome.operand.empty())
            return fail("unexpected argument \"" + argument + "\"");
        outcome.operand = argument;
    }
    // "--command" as the last argument.
    if (commandNext)
        return fail("--command needs a NAME");
    return outcome;
}

int handleCommandLine(int argc, char** argv, const ProgramUsage& usage, std::string* operand, std::string* command)
{
    // With argc 0 the vector is empty; otherwise it holds argv[1] to argv[argc-1].
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    const CommandLineOutcome outcome = readCommandLine(arguments, usage);
    // Filled even when the program is not to run; both are empty after help, version or an error.
    if (operand)
        *operand = outcome.operand;
    if (command)
        *command = outcome.command;
    // -1 cannot be mistaken for the exit codes used here, 0 and 2.
    if (outcome.run)
        return -1;
    std::fputs(outcome.text.c_str(), outcome.toError ? stderr : stdout);
    std::fflush(outcome.toError ? stderr : stdout);
    return outcome.exitCode;
}

} // namespace mirovex
