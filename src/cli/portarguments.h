#pragma once

#include "cli/command.h"

#include <QStringList>

// The ports among a command's positional arguments: every one, for a command that takes
// nothing but ports; else those that name a listed port.
QStringList portArguments(const Command &command, const QStringList &positional, const QStringList &listedPorts);

// The command line of one unit's run, from arguments without the program's and command's
// names: the options with their values, then "--" and the positional arguments with the one
// port in the place of the ports given.
QStringList oneUnitArguments(const Command &command, const QStringList &arguments, const QStringList &ports,
                             const QString &port);
