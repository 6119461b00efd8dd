#pragma once
// The command line of vaduvevedu-cli: a command with its positional arguments and its options,
// checked against a table of commands. Options are written --naam WAARDE or --naam=WAARDE and may
// stand anywhere on the line; "--" ends the options.

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace cli {

struct Context;

struct Args {
    QString command;                 // "calc", "saved list"
    QStringList positional;          // after the command
    QMap<QString, QString> options;  // "--naam" -> "Jansen"; a flag maps to an empty text

    [[nodiscard]] bool has(const QString& option) const { return options.contains(option); }
    [[nodiscard]] QString value(const QString& option) const { return options.value(option); }
};

// An option: its name without "--", the name of its value in the help (nullptr for a flag) and
// one line of help.
struct OptionSpec {
    const char* name;
    const char* valueName;
    const char* help;
};

inline constexpr int kAnyNumber = -1;

// A command: its name (a sub-command is written "saved list"), its positional arguments as the
// help shows them and how many it takes, what runs it, one line of help and its own options.
struct CommandSpec {
    const char* name;
    const char* arguments;
    int minArguments;
    int maxArguments;  // kAnyNumber: no limit
    std::function<int(Context&)> run;
    const char* help;
    std::vector<OptionSpec> options = {};
};

// Options every command takes.
inline const std::vector<OptionSpec> kCommonOptions = {
    {"yes", nullptr, "beantwoord vragen met Ja (anders Nee)"},
    {"help", nullptr, "deze tekst"},
};

struct Parsed {
    Args args;
    const CommandSpec* command = nullptr;  // nullptr with --help or without any command
    bool help = false;
};

struct UsageError {
    QString text;   // what was wrong, in Dutch
    QString usage;  // "Gebruik: vaduvevedu-cli calc ID [--ruwheid R] ..." of the command meant
};

// Parses `arguments` (without the program's name) against `commands`. Refuses unknown options,
// options of another command, an option given twice, a missing or unexpected option value and
// too few or too many arguments.
[[nodiscard]] std::optional<Parsed> parseArgs(const QStringList& arguments,
                                              const std::vector<CommandSpec>& commands,
                                              UsageError& error);

// "calc ID [--ruwheid R] [--save NAAM] [--json]"
[[nodiscard]] QString synopsis(const CommandSpec& command);
// The list of commands with their options, as the help shows it.
[[nodiscard]] QString commandsHelp(const std::vector<CommandSpec>& commands);
// The usage line of the program, or of `command` when there is one.
[[nodiscard]] QString usageLine(const CommandSpec* command);

}  // namespace cli
