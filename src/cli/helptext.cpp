/*
 * Builds the tool's help as plain strings and leaves the printing to the caller. The program help,
 * the help of one command and the man page all draw on the command table, the options
 * commandOptions gives and the settings' write list, so a new command or setting appears in them
 * without an edit here. usageLine and description supply the parts that the command help and the
 * man page share. No state is kept between calls.
 */
#include "helptext.h"

#include "cli/command.h"
#include "cli/commandline.h"
#include "settings/settingwrites.h"

#include <QStringList>

namespace {

// The arguments pointer is dereferenced to test for an empty string, so a command without
// arguments needs "" there and not null.
QString usageLine(const Command &command)
{
    QString line = QStringLiteral("tarnwell-cli ") + QString::fromUtf8(command.name);
    if (*command.arguments)
        line += QLatin1Char(' ') + QString::fromUtf8(command.arguments);
    // An option is shown under the last of its names, so a short name has to come before the long
    // one where the option is defined.
    for (const QCommandLineOption &option : commandOptions(command)) {
        line += QStringLiteral(" [--") + option.names().constLast();
        if (!option.valueName().isEmpty())
            line += QLatin1Char(' ') + option.valueName();
        line += QLatin1Char(']');
    }
    return line;
}

// Names are padded to 18 columns but not cut: a name of 18 characters or more would run straight
// into its help text.
QString settingsList()
{
    QStringList lines;
    for (const SettingWrite &setting : settingWrites())
        lines << QStringLiteral("  ") + QString::fromUtf8(setting.name).leftJustified(18)
                     + QString::fromUtf8(setting.help);
    return lines.join(QLatin1Char('\n'));
}

QString description(const Command &command)
{
    // A null pointer selects the built text below; an empty string still counts as a description
    // and is returned as it is.
    if (command.description)
        return QString::fromUtf8(command.description);
    // set: the settings it knows.
    return QStringLiteral("Checks each value as the window's setting row does, writes it, reads it back and prints "
                          "it. Every SETTING=VALUE is checked before anything is written.\n\nSettings, with the "
                          "values each takes (a range that is the unit's own is the one the unit reports, which "
                          "status --screen vhf-diagnostics shows):\n")
           + settingsList();
}

// Shared by all three texts, so a change of an exit code's meaning is made once here.
const char *const kExitCodes = "Exit codes: 0 done; 1 the unit refused or the write failed; 2 bad usage or a value "
                               "that was refused; 3 no answer, or the connection was lost; 4 a question was "
                               "answered no, and nothing was changed.";

} // namespace

QString programHelp()
{
    QStringList lines{QStringLiteral("Usage: tarnwell-cli COMMAND [PORT | --demo MODEL] [options]"), QString(),
                      QStringLiteral("Commands:")};
    for (const Command &command : commands())
        lines << QStringLiteral("  ") + QString::fromUtf8(command.name).leftJustified(10)
                     + QString::fromUtf8(command.summary);
    lines << QString()
          << QStringLiteral("PORT is a serial port as \"tarnwell-cli ports\" lists it; --demo MODEL uses a demo unit "
                            "(\"Coaxer\", \"Coaxer+Ethernet\" or \"Fourway 2\") in its place.")
          << QStringLiteral("The commands on a unit (all but ports, watch and traffic) take several PORTs, or "
                            "--all-ports [--match TEXT]: the units are worked on at once, a line each as it finishes "
                            "and a table at the end; file names then take {serial}, {port} or {name}.")
          << QStringLiteral(
                 "\"tarnwell-cli COMMAND --help\" tells more of a command; \"tarnwell-cli --man\" prints a man page.")
          << QString::fromUtf8(kExitCodes);
    return lines.join(QLatin1Char('\n'));
}

QString commandHelp(const Command &command)
{
    QStringList lines{QStringLiteral("Usage: ") + usageLine(command), QString(), description(command)};
    const std::vector<QCommandLineOption> options = commandOptions(command);
    if (!options.empty()) {
        lines << QString() << QStringLiteral("Options:");
        // With its two spaces added, "--match TEXT" is 14 characters and is padded to 16; a name
        // of 15 becomes 17 and pushes its description one column right.
        for (const QCommandLineOption &option : options) {
            QString name = QStringLiteral("--") + option.names().constLast();
            if (!option.valueName().isEmpty())
                name += QLatin1Char(' ') + option.valueName();
            // A long option name keeps two spaces before its description.
            lines << QStringLiteral("  ") + (name + QStringLiteral("  ")).leftJustified(16) + option.description();
        }
    }
    lines << QString() << QString::fromUtf8(kExitCodes);
    return lines.join(QLatin1Char('\n'));
}

QString manPage()
{
    QStringList out{QStringLiteral(".TH TARNWELL-CLI 1"),
                    QStringLiteral(".SH NAME"),
                    QStringLiteral("tarnwell-cli \\- configure and diagnose Tarnwell units from the command line"),
                    QStringLiteral(".SH SYNOPSIS"),
                    QStringLiteral("tarnwell-cli COMMAND [PORT | --demo MODEL] [options]"),
                    QStringLiteral(".SH COMMANDS")};
    for (const Command &command : commands()) {
        // .TP takes the next input line as the entry's tag, so the .B line must follow it
        // directly; the description lines after it form the indented body.
        out << QStringLiteral(".TP") << QStringLiteral(".B ") + usageLine(command);
        QString text = description(command);
        // roff reads a backslash as the start of an escape, so those in the description are
        // doubled to print as themselves.
        text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        for (const QString &line : text.split(QLatin1Char('\n')))
            out << (line.isEmpty() ? QStringLiteral(".br") : line);
    }
    out << QStringLiteral(".SH EXIT STATUS") << QString::fromUtf8(kExitCodes);
    return out.join(QLatin1Char('\n'));
}
