#pragma once

#include "cli/command.h"

#include <QCommandLineParser>
#include <QStringList>
#include <optional>

// Commands that work on a unit take several ports, or --all-ports: each unit's command then runs
// on a thread of its own, with its own event loop, and a summary follows.

// Whether the command works on one unit behind a port (and so takes several).
bool takesSeveralPorts(const Command &command);
// The options every such command takes besides its own.
std::vector<QCommandLineOption> severalPortsOptions(const Command &command);

// Runs the command on several units when its command line names more than one (several ports
// or --all-ports); nullopt when it names one, which the caller runs as it always has.
// arguments: without the program's and command's names.
std::optional<int> runOnSeveralUnits(const Command &command, const QCommandLineParser &parser,
                                     const QStringList &arguments);

// One unit's run: its port, and the command's arguments for it (without the program's and
// command's names).
struct UnitRun
{
    QString port;
    QStringList arguments;
};
// Runs the command for each unit at once, each on a thread of its own with its own event loop;
// prints each unit's lines as it finishes, then the summary table (json: one JSON array). The
// worst of the units' exit codes.
int runUnitsAtOnce(const Command &command, const std::vector<UnitRun> &runs, bool json);
