#include "blockreads.h"

#include "cli/cliconnection.h"
#include "session/devicesession.h"

#include <memory>

std::optional<CliError> readBlocks(CliConnection &connection, std::span<const PolledBlock> blocks)
{
    std::vector<BlockRead> reads;
    for (PolledBlock block : blocks)
        reads.push_back([block](ModelController &controller, ModelController::ReadDone done) {
            controller.read(block, std::move(done));
        });
    return readAll(connection, reads);
}

std::optional<CliError> readAll(CliConnection &connection, const std::vector<BlockRead> &reads)
{
    ModelController *controller = connection.session().controller();
    if (!controller || reads.empty())
        return std::nullopt;
    struct Tally
    {
        std::size_t answered = 0;
        bool undecodable = false;
        bool failed = false;
    };
    auto tally = std::make_shared<Tally>();
    for (const BlockRead &read : reads) {
        read(*controller, [tally](std::optional<TwModbusAdapterError> result) {
            ++tally->answered;
            if (!result)
                tally->undecodable = true;
            else if (*result != TwModbusAdapterError::noError)
                tally->failed = true;
        });
    }
    const bool done = connection.runUntil([&] { return tally->answered == reads.size(); });
    if (connection.lost())
        return connection.lostError();
    if (!done || tally->failed)
        return CliError{CliExit::noAnswer, QStringLiteral("the unit gave no proper answer to a read")};
    if (tally->undecodable)
        return CliError{CliExit::refused, QStringLiteral("the unit's answer could not be read")};
    return std::nullopt;
}
