/*
 * Turns the session's callback-style reads into blocking calls that end in one error or none.
 * readBlocks and readAll each give waitForReads a function that starts the read with a completion
 * callback; the connection's event loop then runs until that callback has stored an outcome.
 * readsError turns the link's state and the outcome into an exit code, so the session must exist
 * before a read is started.
 */
#include "blockreads.h"

#include "cli/cliconnection.h"

#include <functional>
#include <memory>

namespace {

using Outcome = std::optional<DeviceSession::ReadsOutcome>;

std::optional<CliError> waitForReads(CliConnection &connection,
                                     const std::function<bool(DeviceSession::ReadsDone)> &start)
{
    // Shared with the callback, because the wait can give up while the session still holds it; a
    // late answer then writes to live memory, not to a dead stack frame.
    auto outcome = std::make_shared<Outcome>();
    // A false return from start means there is nothing to wait for, and counts as success.
    if (!start([outcome](DeviceSession::ReadsOutcome ended) { *outcome = ended; }))
        return std::nullopt;
    // The callback may already have run inside start; a good outcome then needs no event loop.
    if (outcome->has_value() && (*outcome)->ok())
        return std::nullopt; // nothing to read
    connection.runUntil([&outcome] { return outcome->has_value(); });
    return readsError(connection, *outcome);
}

} // namespace

std::optional<CliError> readsError(CliConnection &connection, const Outcome &outcome)
{
    // Tested first, since a fallen link can also leave the outcome empty and would otherwise be
    // told as a bad answer.
    if (connection.lost())
        return connection.lostError();
    // Empty means the wait ended before the callback came. When both flags are set, failed wins
    // over undecodable.
    if (!outcome || outcome->failed)
        return CliError{CliExit::noAnswer, QStringLiteral("the unit gave no proper answer to a read")};
    if (outcome->undecodable)
        return CliError{CliExit::refused, QStringLiteral("the unit's answer could not be read")};
    return std::nullopt;
}

std::optional<CliError> readBlocks(CliConnection &connection, std::span<const PolledBlock> blocks)
{
    return waitForReads(connection, [&](DeviceSession::ReadsDone done) {
        return connection.session().readBlocks(blocks, std::move(done));
    });
}

std::optional<CliError> readAll(CliConnection &connection, const std::vector<BlockRead> &reads)
{
    return waitForReads(connection, [&](DeviceSession::ReadsDone done) {
        return connection.session().readAll(reads, std::move(done));
    });
}
