// settings save|compare|apply: a unit's settings to a file, a file against a unit, a file onto a unit.

#include "cli/blockreads.h"
#include "cli/cliconnection.h"
#include "cli/clilogbook.h"
#include "cli/commands.h"
#include "cli/commandsupport.h"
#include "cli/console.h"
#include "cli/settingsfileapply.h"
#include "logbook/appliedwrites.h"
#include "base/enuminfo.h"
#include "model/devicestate.h"
#include "settings/settingsapply.h"
#include "settings/settingsavailability.h"
#include "settings/settinglabels.h"
#include "settings/settingsfile.h"
#include "settings/settingsplan.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {

struct SettingsArguments
{
    QString action;
    QString target;
    bool demo = false;
    QString file;
};

std::optional<CliError> parseArguments(const QCommandLineParser &parser, SettingsArguments &out)
{
    QStringList args = parser.positionalArguments();
    const QString usage = QStringLiteral("give save, compare or apply, then PORT and FILE (see settings --help)");
    if (args.isEmpty())
        return CliError{CliExit::usage, usage};
    out.action = args.takeFirst();
    if (out.action != QLatin1String("save") && out.action != QLatin1String("compare")
        && out.action != QLatin1String("apply"))
        return CliError{CliExit::usage, QStringLiteral("no settings action \"%1\"; %2").arg(out.action, usage)};
    out.demo = parser.isSet(QStringLiteral("demo"));
    if (out.demo)
        out.target = parser.value(QStringLiteral("demo"));
    else if (!args.isEmpty())
        out.target = args.takeFirst();
    if (out.target.isEmpty() || args.size() != 1)
        return CliError{CliExit::usage, usage};
    out.file = args.first();
    return std::nullopt;
}

std::optional<CliError> readSettings(CliConnection &connection)
{
    return readBlocks(connection, settingsBlocks(connection.state()));
}

std::optional<CliError> loadFile(const QString &path, SettingsFile &out)
{
    auto read = loadSettingsFile(path);
    if (auto *message = std::get_if<QString>(&read))
        return CliError{CliExit::usage, *message};
    out = std::get<SettingsFile>(std::move(read));
    return std::nullopt;
}

// The first two columns of the comparison and of the results: a setting as its screen row names
// it, with its unit ("Downlink gain floor (dB)"), and its key beside it, each as wide as the
// longest of every setting's.
QString settingColumns(const QString &label, const QString &key)
{
    static const std::pair<qsizetype, qsizetype> widths = [] {
        std::pair<qsizetype, qsizetype> out{qsizetype(7), qsizetype(3)}; // "SETTING", "KEY"
        for (const SettingWrite &setting : settingWrites()) {
            out.first = std::max(out.first, settingLabel(setting).text().size());
            out.second = std::max(out.second, qsizetype(qstrlen(setting.name)));
        }
        return out;
    }();
    return label.leftJustified(widths.first + 2) + key.leftJustified(widths.second + 2);
}

QString settingColumns(const SettingWrite &setting)
{
    return settingColumns(settingLabel(setting).text(), QString::fromLatin1(setting.name));
}

void printComparison(const SettingsPlan &plan)
{
    qsizetype unitWidth = 4; // "UNIT"
    qsizetype fileWidth = 4; // "FILE"
    for (const PlanRow &row : plan.rows) {
        unitWidth = std::max(unitWidth, row.unitText.size());
        fileWidth = std::max(fileWidth, row.fileText.size());
    }
    QStringList lines{settingColumns(QStringLiteral("SETTING"), QStringLiteral("KEY"))
                      + QStringLiteral("UNIT").leftJustified(unitWidth + 2)
                      + QStringLiteral("FILE").leftJustified(fileWidth + 2) + QStringLiteral("APPLYING")};
    for (const PlanRow &row : plan.rows)
        lines << settingColumns(*row.setting) + row.unitText.leftJustified(unitWidth + 2)
                     + row.fileText.leftJustified(fileWidth + 2) + rowActionText(row);
    printLines(lines);
}

QJsonArray comparisonJson(const SettingsPlan &plan)
{
    QJsonArray rows;
    for (const PlanRow &row : plan.rows) {
        QJsonObject object{{QStringLiteral("setting"), QString::fromLatin1(row.setting->name)},
                           {QStringLiteral("unit"), row.unitText},
                           {QStringLiteral("file"), row.fileText},
                           {QStringLiteral("changes"), row.action == PlanAction::write},
                           {QStringLiteral("action"), rowActionText(row)}};
        rows.append(object);
    }
    return rows;
}

PlanOptions planOptions(const QCommandLineParser &parser)
{
    return {parser.isSet(QStringLiteral("include-unit-specific")), parser.isSet(QStringLiteral("allow-other-family"))};
}

} // namespace

// Opens the unit and reads its settings afresh; refused when it offers none of them (its
// firmware too old for this tool, ...): a file saved then would hold nothing a replacement
// needs, and applying one would change nothing.
std::optional<CliError> openAndReadSettings(const QString &target, bool demo, const QString &action,
                                            CliConnection &connection)
{
    if (auto error = connection.open(target, demo))
        return error;
    // A demo unit's settings come with its first readings, as in the window.
    connection.waitForDemoReadings();
    if (const std::optional<QString> reason = settingsUnavailableReason(connection.state())) {
        const QString nothing = action == QLatin1String("save")      ? QStringLiteral("nothing was saved")
                                : action == QLatin1String("compare") ? QStringLiteral("nothing was compared")
                                                                     : QStringLiteral("nothing was written");
        return CliError{CliExit::refused, *reason + QStringLiteral("; ") + nothing,
                        QStringLiteral("settings not offered")};
    }
    return readSettings(connection);
}

namespace {

std::optional<CliError> openAndRead(const SettingsArguments &arguments, CliConnection &connection)
{
    return openAndReadSettings(arguments.target, arguments.demo, arguments.action, connection);
}

// The error of an apply that stopped early; none when it ran to its end.
std::optional<CliError> stopError(CliConnection &connection, SettingsApply::Stop stop)
{
    switch (stop) {
    case SettingsApply::Stop::none:
        return std::nullopt;
    case SettingsApply::Stop::writeUnanswered:
        if (connection.lost())
            return connection.lostError();
        return CliError{CliExit::noAnswer, QStringLiteral("no answer from the unit")};
    case SettingsApply::Stop::notBackAfterRestart:
        return CliError{CliExit::noAnswer, QStringLiteral("the unit did not come back after its restart")};
    case SettingsApply::Stop::readFailed:
        return readsError(connection, DeviceSession::ReadsOutcome{true, false});
    case SettingsApply::Stop::readUndecodable:
        return readsError(connection, DeviceSession::ReadsOutcome{false, true});
    }
    return std::nullopt;
}

int printResults(const std::vector<SettingsApply::Outcome> &outcomes, const std::optional<CliError> &lost)
{
    int code = 0;
    for (const SettingsApply::Outcome &outcome : outcomes) {
        printLine(settingColumns(*outcome.setting) + resultText(outcome.result));
        if (outcome.result == SettingResult::refused || outcome.result == SettingResult::notReadBack)
            code = int(CliExit::refused);
    }
    if (lost)
        return reportError(*lost);
    return code;
}

int apply(const QCommandLineParser &parser, CliConnection &connection, const SettingsPlan &plan, CliLog &log,
          const QString &source)
{
    const std::size_t count = plan.writes.size();
    if (count == 0) {
        const auto held = std::count_if(plan.rows.begin(), plan.rows.end(),
                                        [](const PlanRow &row) { return row.action == PlanAction::unchanged; });
        if (held == 0)
            printLine(QStringLiteral("None of the file's settings is one this unit takes; nothing was written."));
        else if (std::size_t(held) < plan.rows.size())
            printLine(QStringLiteral("The unit holds every setting of the file that it takes; nothing to write."));
        else
            printLine(QStringLiteral("The unit holds every setting of the file; nothing to write."));
        return 0;
    }
    if (connection.isDemo())
        return reportError({CliExit::refused, QStringLiteral("a demo unit cannot be written")});
    const bool yes = parser.isSet(QStringLiteral("yes"));
    if (!yes && !stdinIsTerminal())
        return reportError(
            {CliExit::usage, QStringLiteral("no terminal to confirm the changes on; pass --yes to write them")});
    if (!yes && !confirmedOnTerminal(connection, QStringLiteral("Write %1 change(s) to the unit?").arg(count))) {
        if (connection.lost())
            return reportError(connection.lostError());
        printLine(QStringLiteral("Nothing written."));
        return int(CliExit::declined);
    }
    // The same --timeout as identification: the unit identifies again after a restart.
    const qint64 timeoutMs = CliConnection::identifyTimeoutMs();
    // The command line waits for a restarted unit and reads its settings back.
    SettingsApply::Options options;
    options.awaitRestart = true;
    options.restartTimeoutMs = int(timeoutMs);
    options.answerTimeoutMs = CliConnection::kOperationMs;
    SettingsApply applying(connection.session(), connection.scheduler(), plan, options);
    log.beforeWrite();
    std::optional<SettingsApply::Result> result;
    applying.start([&result](const SettingsApply::Result &ended) { result = ended; });
    // The apply times each of its steps; this wait ends before it only for a link that fell or
    // Ctrl+C, and bounds the whole in case a step's timer is lost with its loop.
    const auto bound = int((plan.writes.size() + 2) * CliConnection::kOperationMs + timeoutMs);
    if (!connection.runUntil([&result] { return result.has_value(); }, bound) && !result)
        applying.abandon();
    log.written(appliedWrites(plan, result->outcomes, source));
    const std::optional<CliError> lost = stopError(connection, result->stop);
    return printResults(result->outcomes, lost);
}

} // namespace

int runSettings(const QCommandLineParser &parser)
{
    SettingsArguments arguments;
    if (auto error = parseArguments(parser, arguments))
        return reportError(*error);
    CliConnection connection;
    if (arguments.action == QLatin1String("save")) {
        if (auto error = openAndRead(arguments, connection))
            return reportError(*error);
        const SettingsFile file = settingsOf(connection.state(), QDateTime::currentDateTimeUtc());
        // A bench of units saves one file each: {serial}, {port} and {name} are filled from the unit.
        const QString path = connection.filePath(arguments.file);
        if (auto error = saveSettingsFile(path, file))
            return reportError({CliExit::refused, *error});
        printLine(QStringLiteral("Saved %1 settings of %2 to %3").arg(file.values.size()).arg(file.serialNumber, path));
        return 0;
    }
    // The file is read, and refused, before anything is sent to the unit.
    SettingsFile file;
    if (auto error = loadFile(arguments.file, file))
        return reportError(*error);
    if (auto error = openAndRead(arguments, connection))
        return reportError(*error);
    if (arguments.action == QLatin1String("compare")) {
        PlanOptions options = planOptions(parser);
        options.allowOtherFamily = true; // a comparison shows what another family's file holds too
        const SettingsPlan plan = planSettings(file, arguments.file, connection.state(), options);
        const QString family = enumName(connection.state().family);
        if (file.family != family && !parser.isSet(QStringLiteral("json")))
            printLine(QStringLiteral("The file was saved from a unit of the family %1; this unit is of the family %2.")
                          .arg(file.family, family));
        if (parser.isSet(QStringLiteral("json")))
            printLine(QString::fromUtf8(QJsonDocument(comparisonJson(plan)).toJson(QJsonDocument::Indented)).trimmed());
        else
            printComparison(plan);
        return 0;
    }
    CliLog log(parser, connection);
    return applySettingsFile(parser, connection, file, arguments.file, log, QStringLiteral("settings file"));
}

int applySettingsFile(const QCommandLineParser &parser, CliConnection &connection, const SettingsFile &file,
                      const QString &fileName, CliLog &log, const QString &source)
{
    const SettingsPlan plan = planSettings(file, fileName, connection.state(), planOptions(parser));
    // A refused file is said in its one message, without a comparison of what will not be applied.
    if (!plan.refusal.isEmpty()) {
        const QString hint = plan.otherFamily
                                 ? QStringLiteral(" (--allow-other-family applies what it has of the file)")
                                 : QString();
        return reportError({CliExit::usage, plan.refusal + hint + QStringLiteral("; nothing was written"),
                            plan.otherFamily ? QStringLiteral("other family") : QStringLiteral("value refused")});
    }
    printComparison(plan);
    if (parser.isSet(QStringLiteral("dry-run")))
        return 0;
    return apply(parser, connection, plan, log, source);
}
