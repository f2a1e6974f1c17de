#pragma once

// The logbook's tables, version by version. A file is created at the first version and brought
// forward one version at a time, so that a file of any earlier version opens in this build.

#include "logbook/sqlitedb.h"

#include <optional>

// Inside a write transaction: creates the tables of the first version in an empty file (and marks
// it as a logbook), then migrates from the file's version up to target.
std::optional<SqlError> migrateLogbook(SqlDatabase &db, int fromVersion, int target);
