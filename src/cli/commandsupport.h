#pragma once

#include "cli/cliexit.h"

#include <QCommandLineParser>
#include <QStringList>
#include <optional>

class CliConnection;

// What a command talks to: the PORT argument or the --demo model, and the arguments after it.
struct Target
{
    QString name;
    bool demo = false;
    QStringList rest;
};

// The target of a command's arguments; moreAllowed: arguments may follow the port.
std::optional<CliError> parseTarget(const QCommandLineParser &parser, bool moreAllowed, Target &out);
// Parses the target and opens the connection to it.
std::optional<CliError> connectTarget(const QCommandLineParser &parser, CliConnection &connection,
                                      QStringList *rest = nullptr);
// The screen index of --screen (the overview when not given).
std::optional<CliError> parseScreen(const QCommandLineParser &parser, int &index);
// Asks a yes/no question on the terminal, keeping the event loop (and so the link) running
// while it waits; true for "y" or "yes".
bool confirmedOnTerminal(CliConnection &connection, const QString &question);
// "Overview" -> "overview", "VHF diagnostics" -> "vhf-diagnostics".
QString screenOptionName(const char *title);
