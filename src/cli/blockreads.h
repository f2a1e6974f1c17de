#pragma once

#include "cli/cliexit.h"
#include "session/devicesession.h"

#include <optional>
#include <span>
#include <vector>

class CliConnection;

using BlockRead = DeviceSession::Read;

// Runs the session's reads and waits for their answers; an error when a read failed or the
// link fell. A demo unit has nothing to read: its record is filled by the demo itself.
std::optional<CliError> readAll(CliConnection &connection, const std::vector<BlockRead> &reads);
std::optional<CliError> readBlocks(CliConnection &connection, std::span<const PolledBlock> blocks);

// The error for reads that ended with `outcome`; none: not every answer came in time.
std::optional<CliError> readsError(CliConnection &connection,
                                   const std::optional<DeviceSession::ReadsOutcome> &outcome);
