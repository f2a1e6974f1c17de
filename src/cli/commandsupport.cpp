/*
 * Does the groundwork several commands share: finds the unit they are meant for, connects to it,
 * reads the chosen screen and asks for confirmation. connectTarget runs parseTarget and then the
 * connection's open, so an error in the arguments is told before a port is touched.
 */
#include "commandsupport.h"

#include "cli/cliconnection.h"
#include "cli/console.h"
#include "views/workspacetabs.h"

#include <cstdio>

std::optional<CliError> parseTarget(const QCommandLineParser &parser, bool moreAllowed, Target &out)
{
    QStringList args = parser.positionalArguments();
    // With --demo no argument is used up as the port: "--demo Coaxer A=1" and "COM3 A=1" both
    // leave A=1 as the rest.
    if (parser.isSet(QStringLiteral("demo"))) {
        out.name = parser.value(QStringLiteral("demo"));
        out.demo = true;
    } else if (args.isEmpty()) {
        return CliError{CliExit::usage, QStringLiteral("which unit? Give a PORT or --demo MODEL (see --help)")};
    } else {
        out.name = args.takeFirst();
    }
    if (!moreAllowed && !args.isEmpty())
        return CliError{CliExit::usage, QStringLiteral("unexpected argument \"%1\"").arg(args.first())};
    out.rest = args;
    return std::nullopt;
}

std::optional<CliError> connectTarget(const QCommandLineParser &parser, CliConnection &connection, QStringList *rest)
{
    Target target;
    // Passing a rest list is what allows further arguments; without one, anything after the port
    // is a usage error.
    if (auto error = parseTarget(parser, rest != nullptr, target))
        return error;
    if (rest)
        *rest = target.rest;
    return connection.open(target.name, target.demo);
}

QString screenOptionName(const char *title)
{
    return QString::fromUtf8(title).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

std::optional<CliError> parseScreen(const QCommandLineParser &parser, int &index)
{
    // Set before the checks, so the overview stands when no screen was given and also when the
    // name is unknown.
    index = TabIndex::overview;
    if (!parser.isSet(QStringLiteral("screen")))
        return std::nullopt;
    const QString wanted = parser.value(QStringLiteral("screen")).toLower();
    QStringList names;
    for (const WorkspaceTab &tab : kWorkspaceTabs) {
        // Skipped before both the comparison and the list of names, so "firmware" is refused and
        // not offered either.
        if (tab.index == TabIndex::firmware)
            continue; // polls nothing of its own
        if (screenOptionName(tab.title) == wanted) {
            index = tab.index;
            return std::nullopt;
        }
        names << screenOptionName(tab.title);
    }
    return CliError{
        CliExit::usage,
        QStringLiteral("no screen \"%1\"; the screens are %2").arg(wanted, names.join(QStringLiteral(", ")))};
}

bool confirmedOnTerminal(CliConnection &connection, const QString &question)
{
    std::fputs(qPrintable(question + QStringLiteral(" [y/N] ")), stdout);
    std::fflush(stdout);
    const TypedLine answer;
    // The 60 seconds limit one wait, not the question: the loop starts another until a line is
    // finished or the link is lost.
    while (!answer.finished() && !connection.lost())
        connection.runUntil([&answer] { return answer.finished(); }, 60'000);
    const QByteArray word = answer.text().trimmed().toLower();
    // Anything else, an empty line included, means no, as the capital N in the prompt tells. " Yes
    // " is accepted after trimming and lowering.
    return word == "y" || word == "yes";
}
