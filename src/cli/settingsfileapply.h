#pragma once

// Applying a settings file to a unit, shared by settings apply and log restore: the file is
// checked against the unit (its family, each value against the unit's bounds), the comparison
// printed, and (unless --dry-run, after the question unless --yes) only what differs written and
// read back. The parser holds the options of settings apply (--dry-run, --yes,
// --include-unit-specific, --allow-other-family).

#include "cli/cliexit.h"

#include <QCommandLineParser>
#include <optional>

class CliConnection;
class CliLog;
struct SettingsFile;

// Opens the unit and reads its settings afresh; refused when it offers none. action: "save",
// "compare" or "apply", for the message.
std::optional<CliError> openAndReadSettings(const QString &target, bool demo, const QString &action,
                                            CliConnection &connection);

// fileName names the file in messages; source: what the logbook says the writes came from.
int applySettingsFile(const QCommandLineParser &parser, CliConnection &connection, const SettingsFile &file,
                      const QString &fileName, CliLog &log, const QString &source);
