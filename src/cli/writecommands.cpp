// The commands that change the unit: set and reboot.

#include "cli/blockreads.h"
#include "cli/cliconnection.h"
#include "cli/clilogbook.h"
#include "cli/commands.h"
#include "cli/commandsupport.h"
#include "settings/settingsplan.h"
#include "settings/settingwrites.h"
#include "session/devicesession.h"

namespace {

// One SETTING=VALUE argument. setting points to an entry found by findSetting() and is not owned;
// it is null when the name is unknown, and parseChange() then returns an error, so applyChange()
// can rely on it.
struct Change
{
    const SettingWrite *setting;
    QString value;
};

std::optional<CliError> parseChange(const QString &argument, Change &out)
{
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    // Refuses both a missing sign (-1) and an empty name (0). The first sign splits the text, so
    // "a=b=c" sets "a" to "b=c". "a=" passes with an empty value, which is left to the setting's
    // own check.
    if (equals <= 0)
        return CliError{CliExit::usage, QStringLiteral("\"%1\" is not SETTING=VALUE").arg(argument)};
    const QString name = argument.left(equals);
    out.setting = findSetting(name);
    out.value = argument.mid(equals + 1);
    if (!out.setting) {
        QStringList names;
        for (const SettingWrite &setting : settingWrites())
            names << QString::fromUtf8(setting.name);
        return CliError{
            CliExit::usage,
            QStringLiteral("no setting \"%1\"; the settings are %2").arg(name, names.join(QStringLiteral(", ")))};
    }
    return std::nullopt;
}

// The error for a write that did not succeed.
CliError writeError(CliConnection &connection, const Change &change, std::optional<TwModelControllerError> result)
{
    // Must come first, since the lines below dereference result. A lost connection is the better
    // explanation when both apply.
    if (!result || connection.lost())
        return connection.lost() ? connection.lostError()
                                 : CliError{CliExit::noAnswer, QStringLiteral("no answer from the unit")};
    const QString name = QString::fromUtf8(change.setting->name);
    // The same error means different things: a demo unit takes no settings at all, while a real
    // one lacks this setting. The third field is the short form of the message.
    if (*result == TwModelControllerError::featureNotSupported)
        return connection.isDemo()
                   ? CliError{CliExit::refused, QStringLiteral("%1: a demo unit takes no settings").arg(name),
                              QStringLiteral("demo unit")}
                   : CliError{CliExit::refused, QStringLiteral("%1: this unit does not have it").arg(name),
                              QStringLiteral("not on this unit")};
    return {CliExit::refused, QStringLiteral("%1: the write failed (%2)").arg(name, enumText(*result)),
            QStringLiteral("write failed")};
}

// The logbook's word for how a write ended.
QString outcomeOf(std::optional<TwModelControllerError> result)
{
    // Meant for failures only: anything but an empty result or a timeout counts as refused,
    // noError included, so callers test for success first.
    if (!result)
        return WriteOutcome::noAnswer;
    return *result == TwModelControllerError::timeout ? WriteOutcome::noAnswer : WriteOutcome::refused;
}

std::optional<CliError> applyChange(CliConnection &connection, const Change &change, CliLog &log)
{
    const SettingWrite &setting = *change.setting;
    DeviceState &state = connection.state();
    // The check and the old value both work on the state, so the setting's blocks have to be read
    // before either.
    if (auto error = readBlocks(connection, setting.blocks))
        return error;
    if (auto message = setting.check(state, change.value))
        return CliError{CliExit::usage,
                        QStringLiteral("%1=%2: %3").arg(QString::fromUtf8(setting.name), change.value, *message),
                        QStringLiteral("value refused")};
    const QString name = QString::fromUtf8(setting.name);
    // Taken before makePending() is given the state, so that the logbook gets the value from
    // before the change.
    const QString old = currentText(setting, state);
    log.beforeWrite();
    setting.makePending(state, change.value);
    DeviceSession &session = connection.session();
    const auto result = connection.run(
        [&](DeviceSession::Done done) { session.write(setting.write, std::move(done)); });
    // An empty optional also differs from noError, so this branch takes a missing answer as well
    // as an error.
    if (result != TwModelControllerError::noError) {
        log.written({{0, {}, name, old, change.value, outcomeOf(result), QStringLiteral("set")}});
        return writeError(connection, change, result);
    }
    // Logged before the blocks are read again, because the restart may make that reading fail and
    // the entry would then be missing.
    if (setting.restartsUnit())
        log.written({{0, {}, name, old, change.value, WriteOutcome::restarting, QStringLiteral("set")}});
    if (auto error = readBlocks(connection, setting.blocks))
        return error;
    if (!setting.restartsUnit()) {
        // An accepted write is not taken as proof: the value read back is compared with the one
        // asked for, and the entry records what the unit now holds, not what was requested.
        const bool held = holdsValue(setting, state, change.value);
        log.written({{0,
                      {},
                      name,
                      old,
                      currentText(setting, state),
                      held ? WriteOutcome::readBack : WriteOutcome::notReadBack,
                      QStringLiteral("set")}});
    }
    printLine(QString::fromUtf8(setting.name) + QStringLiteral(" = ") + currentText(setting, state));
    return std::nullopt;
}

} // namespace

int runSet(const QCommandLineParser &parser)
{
    Target target;
    if (auto error = parseTarget(parser, true, target))
        return reportError(*error);
    if (target.rest.isEmpty())
        return reportError({CliExit::usage, QStringLiteral("nothing to set: give SETTING=VALUE (see set --help)")});
    // Every argument is understood before anything is written.
    std::vector<Change> changes(static_cast<std::size_t>(target.rest.size()));
    // Only the form and the name are checked here. Whether a value is allowed depends on the
    // unit's state and is tested in applyChange().
    for (qsizetype i = 0; i < target.rest.size(); ++i) {
        if (auto error = parseChange(target.rest[i], changes[static_cast<std::size_t>(i)]))
            return reportError(*error);
    }
    CliConnection connection;
    if (auto error = connection.open(target.name, target.demo))
        return reportError(*error);
    CliLog log(parser, connection);
    // Changes are applied in the order given and the first error ends the command, so the ones
    // before it stay written and the ones after it are not tried.
    for (const Change &change : changes) {
        if (auto error = applyChange(connection, change, log))
            return reportError(*error);
    }
    return 0;
}

int runReboot(const QCommandLineParser &parser)
{
    CliConnection connection;
    if (auto error = connectTarget(parser, connection))
        return reportError(*error);
    CliLog log(parser, connection);
    log.beforeWrite();
    const auto result = connection.run(
        [&](DeviceSession::Done done) { connection.session().write(&ModelController::rebootUnit, std::move(done)); });
    // Written for success and failure alike, before any return. Success is logged as sent, since
    // the restart itself is not observed here.
    log.written({{0,
                  {},
                  QStringLiteral("reboot"),
                  {},
                  {},
                  result == TwModelControllerError::noError ? WriteOutcome::sent : outcomeOf(result),
                  QStringLiteral("reboot")}});
    if (result != TwModelControllerError::noError) {
        // Deals with the empty result before the lines below dereference it.
        if (!result || connection.lost())
            return reportError(connection.lostError());
        // A demo unit gets its own words; on a real unit the same error falls through to the
        // general message with the error's text.
        if (*result == TwModelControllerError::featureNotSupported && connection.isDemo())
            return reportError({CliExit::refused, QStringLiteral("a demo unit cannot be restarted")});
        return reportError(
            {CliExit::refused, QStringLiteral("the unit refused to restart (%1)").arg(enumText(*result))});
    }
    log.end(QStringLiteral("the unit restarts"));
    printLine(QStringLiteral("The unit is restarting."));
    return 0;
}
