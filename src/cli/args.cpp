/*
 * Turns the command-line tool's arguments into a command, its positional arguments and its
 * options, and writes the usage and help text from the same command and option tables. parseArgs
 * registers the common options and every command's options with one QCommandLineParser. It then
 * matches the first one or two positional words against the command names. Only after that does it
 * check that each option given belongs to that command, is given once, and that the argument count
 * fits. Every failure fills UsageError with a message and the usage line of the command found, if
 * any.
 */
#include "args.h"

#include "cli/messages.h"

#include <QCommandLineParser>
#include <algorithm>

namespace cli {
namespace {

// Help text starts at this column; a left part of 30 or more characters leaves no room for a space
// before it.
constexpr qsizetype kHelpColumn = 31;
// Shown in the usage line and passed to the parser as the first argument, which the parser takes
// as the program name.
const QString kProgram = QStringLiteral("vaduvevedu-cli");

// A flag gives "--name"; an option with a value gives "--name VALUE".
QString dashed(const OptionSpec& option) {
    QString text = QStringLiteral("--") + QLatin1String(option.name);
    if (option.valueName) {
        text += QLatin1Char(' ') + QLatin1String(option.valueName);
    }
    return text;
}

// `left` padded to the help column, then `right`; on a line of its own when `left` is too long.
QString helpLine(const QString& left, const char* right) {
    const QString text = QString::fromUtf8(right);
    // With a left part of 35 characters, the help text goes on the next line, indented by 31
    // spaces.
    if (left.size() + 1 >= kHelpColumn) {
        return left + QLatin1Char('\n') + QString(kHelpColumn, QLatin1Char(' ')) + text +
               QLatin1Char('\n');
    }
    // leftJustified pads with spaces up to the column and does not cut a shorter left part.
    return left.leftJustified(kHelpColumn) + text + QLatin1Char('\n');
}

// The first entry with the name wins, so earlier entries hide later ones with the same name.
const OptionSpec* findOption(const std::vector<OptionSpec>& options, const QString& name) {
    for (const auto& o : options) {
        if (name == QLatin1String(o.name)) {
            return &o;
        }
    }
    return nullptr;
}

// The option `name` as the user wrote it ("-x", "--ruwhied"), without a value after "=".
QString asWritten(const QStringList& arguments, const QString& name) {
    for (const QString& a : arguments) {
        // Everything after "--" is positional and is not searched.
        if (a == QStringLiteral("--")) {
            break;
        }
        QString bare = a;
        // Any number of leading dashes is stripped, so "-x", "--x" and "---x" all match the name
        // x.
        while (bare.startsWith(QLatin1Char('-'))) {
            bare.remove(0, 1);
        }
        if (a.startsWith(QLatin1Char('-')) && bare.section(QLatin1Char('='), 0, 0) == name) {
            // For "--ruwhied=2" this returns "--ruwhied".
            return a.section(QLatin1Char('='), 0, 0);
        }
    }
    // A name not found among the arguments is shown in the long form.
    return QStringLiteral("--") + name;
}

// Why the parser refused a known option: a value missing at the end, or a value for a flag.
QString valueError(const QStringList& arguments, const std::vector<OptionSpec>& all,
                   const QString& fallback) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QStringLiteral("--")) {
            break;
        }
        // Positional words and a lone "-" are not options.
        if (!a.startsWith(QLatin1Char('-')) || a == QStringLiteral("-")) {
            continue;
        }
        QString bare = a;
        while (bare.startsWith(QLatin1Char('-'))) {
            bare.remove(0, 1);
        }
        const bool withValue = bare.contains(QLatin1Char('='));
        const OptionSpec* option = findOption(all, bare.section(QLatin1Char('='), 0, 0));
        if (!option) {
            continue;
        }
        // A flag written as "--name=value" is refused by name.
        if (!option->valueName && withValue) {
            return QStringLiteral("Optie --%1 neemt geen waarde.").arg(QLatin1String(option->name));
        }
        if (option->valueName && !withValue) {
            // An option that needs a value and is the last argument has no value to take.
            if (i + 1 >= arguments.size()) {
                return QStringLiteral("Optie --%1 verwacht een waarde (%2).")
                    .arg(QLatin1String(option->name), QLatin1String(option->valueName));
            }
            // The next argument is this option's value; skipping it keeps a value that starts with
            // "-" from being read as an option.
            ++i;
        }
    }
    // No known option explains the refusal, so the parser's own text is used.
    return fallback;
}

const CommandSpec* findCommand(const std::vector<CommandSpec>& commands, const QString& name) {
    for (const auto& c : commands) {
        if (name == QLatin1String(c.name)) {
            return &c;
        }
    }
    return nullptr;
}

}  // namespace

QString synopsis(const CommandSpec& command) {
    QString text = QLatin1String(command.name);
    // arguments must not be null; an empty string means the command takes none.
    if (*command.arguments) {
        text += QLatin1Char(' ') + QLatin1String(command.arguments);
    }
    for (const auto& o : command.options) {
        text += QStringLiteral(" [") + dashed(o) + QLatin1Char(']');
    }
    return text;
}

QString usageLine(const CommandSpec* command) {
    return QStringLiteral("Gebruik: %1 %2")
        .arg(kProgram,
             command ? synopsis(*command) : QStringLiteral("OPDRACHT [ARGUMENTEN] [OPTIES]"));
}

QString commandsHelp(const std::vector<CommandSpec>& commands) {
    QString text;
    for (const auto& c : commands) {
        // Commands are indented by two spaces and their options by six.
        QString left = QStringLiteral("  ") + QLatin1String(c.name);
        if (*c.arguments) {
            left += QLatin1Char(' ') + QLatin1String(c.arguments);
        }
        text += helpLine(left, c.help);
        for (const auto& o : c.options) {
            text += helpLine(QStringLiteral("      ") + dashed(o), o.help);
        }
    }
    return text;
}

std::optional<Parsed> parseArgs(const QStringList& arguments,
                                const std::vector<CommandSpec>& commands, UsageError& error) {
    // Every option of every command is known to the parser; which command may have which is
    // checked once the command is known.
    std::vector<OptionSpec> all = kCommonOptions;
    for (const auto& c : commands) {
        for (const auto& o : c.options) {
            // An option that several commands share is registered once, with its first definition.
            if (!findOption(all, QLatin1String(o.name))) {
                all.push_back(o);
            }
        }
    }
    QCommandLineParser parser;
    // "-name" is read as "--name", not as a cluster of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const auto& o : all) {
        parser.addOption(
            o.valueName ? QCommandLineOption(QLatin1String(o.name), QString::fromUtf8(o.help),
                                             QLatin1String(o.valueName))
                        : QCommandLineOption(QLatin1String(o.name), QString::fromUtf8(o.help)));
    }
    const bool parsed = parser.parse(QStringList{kProgram} + arguments);

    // The command: two words for a sub-command ("saved list"), else one.
    const QStringList words = parser.positionalArguments();
    Parsed result;
    const CommandSpec* command = nullptr;
    qsizetype used = 0;
    // The two-word name is tried first, so a sub-command such as "saved list" wins over a one-word
    // command "saved".
    if (words.size() >= 2) {
        command = findCommand(commands, words.at(0) + QLatin1Char(' ') + words.at(1));
        used = command ? 2 : 0;
    }
    if (!command && !words.isEmpty()) {
        command = findCommand(commands, words.at(0));
        used = command ? 1 : 0;
    }
    // The usage line is set before any check, so every error carries the usage of the command
    // found, or the general one.
    error.usage = usageLine(command);

    if (!parsed) {
        // An unknown option is reported as the user wrote it; otherwise valueError works out which
        // value was missing or unexpected.
        const QStringList unknown = parser.unknownOptionNames();
        error.text = unknown.isEmpty()
                         ? valueError(arguments, all, parser.errorText())
                         : text::kOnbekendeOptie.arg(asWritten(arguments, unknown.first()));
        return std::nullopt;
    }
    // Help is answered before the command is checked, whether it is asked for with the option or
    // as the first word.
    if (parser.isSet(QStringLiteral("help")) ||
        (!words.isEmpty() && words.first() == QStringLiteral("help"))) {
        result.help = true;
        return result;
    }
    if (words.isEmpty()) {
        // With no words and no help, the result has no command.
        return result;
    }
    if (!command) {
        // When the first word begins some two-word command, both words are reported; for "saved
        // lijst" with "saved list" defined, the message names "saved lijst".
        const bool hasSub = std::any_of(commands.begin(), commands.end(), [&](const auto& c) {
            return QLatin1String(c.name).startsWith(words.first() + QLatin1Char(' '));
        });
        error.text = text::kOnbekendeOpdracht.arg(hasSub && words.size() >= 2
                                                      ? words.at(0) + QLatin1Char(' ') + words.at(1)
                                                      : words.first());
        return std::nullopt;
    }

    QStringList seen;
    // optionNames lists an option once for each time it is given, which is how a repeated option
    // is caught below.
    for (const QString& name : parser.optionNames()) {
        if (!findOption(kCommonOptions, name) && !findOption(command->options, name)) {
            error.text = text::kOptieNietBijOpdracht.arg(asWritten(arguments, name),
                                                         QLatin1String(command->name));
            return std::nullopt;
        }
        if (seen.contains(name)) {
            error.text = text::kOptieTweemaal.arg(asWritten(arguments, name));
            return std::nullopt;
        }
        seen.append(name);
        // Options are stored under "--name"; a flag gets an empty value.
        result.args.options.insert(QStringLiteral("--") + name, parser.value(name));
    }

    result.args.command = QLatin1String(command->name);
    // The command's one or two words are dropped from the positional arguments.
    result.args.positional = words.mid(used);
    const auto count = result.args.positional.size();
    if (count < command->minArguments) {
        error.text = text::kTeWeinigArgumenten.arg(QLatin1String(command->name));
        return std::nullopt;
    }
    // With a maximum of 1 and two positional arguments, the one at index 1 is reported as
    // unexpected.
    if (command->maxArguments != kAnyNumber && count > command->maxArguments) {
        error.text =
            text::kOnverwachtArgument.arg(result.args.positional.at(command->maxArguments));
        return std::nullopt;
    }
    result.command = command;
    return result;
}

}  // namespace cli
