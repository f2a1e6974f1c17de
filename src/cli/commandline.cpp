/*
 * Puts together the options a command accepts and parses its arguments with them. commandOptions
 * joins the command's own options with those for several ports and, for commands that log, the
 * logbook's; parseCommandLine registers that list and the help option before parsing.
 */
#include "commandline.h"

#include "cli/clilogbook.h"
#include "cli/manyunits.h"

std::vector<QCommandLineOption> commandOptions(const Command &command)
{
    std::vector<QCommandLineOption> options = command.options;
    for (QCommandLineOption &option : severalPortsOptions(command))
        options.push_back(std::move(option));
    if (logsItsWork(command)) {
        options.push_back(logbookOption());
        options.push_back(noLogOption());
    }
    return options;
}

QCommandLineOption helpOption()
{
    return {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")};
}

std::optional<CliError> parseCommandLine(const Command &command, const QStringList &arguments,
                                         QCommandLineParser &parser)
{
    // Makes "-json" mean "--json" rather than the four short options j, s, o and n.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const QCommandLineOption &option : commandOptions(command))
        parser.addOption(option);
    parser.addOption(helpOption());
    // parse reports a failure to the caller, where Qt's process would print it and end the program
    // itself.
    if (!parser.parse(arguments))
        return CliError{CliExit::usage, parser.errorText() + QStringLiteral(" (see ") + QString::fromUtf8(command.name)
                                            + QStringLiteral(" --help)")};
    return std::nullopt;
}
