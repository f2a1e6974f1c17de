#pragma once

#include "cli/cliexit.h"
#include "cli/command.h"

#include <QCommandLineParser>
#include <optional>

// Every option the command takes: its own, then the ones all commands on a port share.
std::vector<QCommandLineOption> commandOptions(const Command &command);
QCommandLineOption helpOption();

// Parses a command's arguments (the program's name first, without the command's name).
std::optional<CliError> parseCommandLine(const Command &command, const QStringList &arguments,
                                         QCommandLineParser &parser);
