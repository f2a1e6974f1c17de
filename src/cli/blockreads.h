#pragma once

#include "cli/cliexit.h"
#include "session/modelcontroller.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

class CliConnection;

// One read of the model controller, such as readBleModule or the read of a polled block.
using BlockRead = std::function<void(ModelController &, ModelController::ReadDone)>;

// Runs each read once, all queued at once; an error when a read failed or the link fell.
// A demo unit has nothing to read: its record is filled by the demo itself.
std::optional<CliError> readAll(CliConnection &connection, const std::vector<BlockRead> &reads);
std::optional<CliError> readBlocks(CliConnection &connection, std::span<const PolledBlock> blocks);
