// settings save|compare|apply: a unit's settings to a file, a file against a unit, a file onto a unit.

#include "cli/blockreads.h"
#include "cli/cliconnection.h"
#include "cli/commands.h"
#include "cli/commandsupport.h"
#include "cli/console.h"
#include "base/enuminfo.h"
#include "model/devicestate.h"
#include "model/visiblescreens.h"
#include "settings/settingsfile.h"
#include "settings/settingsplan.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>

namespace {

// A settings file is a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxFileBytes = 1 << 20;
constexpr int kDefaultTimeoutSeconds = 15;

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

// The blocks that hold the settings of the screens the unit offers.
std::vector<PolledBlock> settingsBlocks(const DeviceState &state)
{
    const std::vector<int> tabs = visibleTabs(state);
    std::vector<PolledBlock> blocks;
    for (const SettingWrite &setting : settingWrites()) {
        if (std::find(tabs.begin(), tabs.end(), setting.tab) == tabs.end())
            continue;
        for (PolledBlock block : setting.blocks) {
            if (std::find(blocks.begin(), blocks.end(), block) == blocks.end())
                blocks.push_back(block);
        }
    }
    return blocks;
}

std::optional<CliError> readSettings(CliConnection &connection)
{
    return readBlocks(connection, settingsBlocks(connection.state()));
}

std::optional<CliError> loadFile(const QString &path, SettingsFile &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CliError{CliExit::usage, QStringLiteral("%1: could not be read: %2").arg(path, file.errorString())};
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes)
        return CliError{CliExit::usage, QStringLiteral("%1: too large for a settings file").arg(path)};
    auto read = readSettingsFile(path, bytes);
    if (auto *message = std::get_if<QString>(&read))
        return CliError{CliExit::usage, *message};
    out = std::get<SettingsFile>(std::move(read));
    return std::nullopt;
}

// Written through a temporary file beside path, renamed over it only when complete.
std::optional<CliError> saveFile(const QString &path, const QByteArray &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return CliError{CliExit::refused, QStringLiteral("%1: could not be written: %2").arg(path, file.errorString())};
    return std::nullopt;
}

QString rowAction(const PlanRow &row)
{
    if (row.action == PlanAction::write && !row.differs)
        return QStringLiteral("written with the setting it goes with");
    if (row.action == PlanAction::refused)
        return QStringLiteral("refused: ") + row.refusal;
    return actionText(row.action);
}

void printComparison(const SettingsPlan &plan)
{
    printLine(QStringLiteral("SETTING").leftJustified(18) + QStringLiteral("UNIT").leftJustified(22)
              + QStringLiteral("FILE").leftJustified(22) + QStringLiteral("APPLYING"));
    for (const PlanRow &row : plan.rows)
        printLine(QString::fromLatin1(row.setting->name).leftJustified(18) + row.unitText.leftJustified(21) + u' '
                  + row.fileText.leftJustified(21) + u' ' + rowAction(row));
}

QJsonArray comparisonJson(const SettingsPlan &plan)
{
    QJsonArray rows;
    for (const PlanRow &row : plan.rows) {
        QJsonObject object{{QStringLiteral("setting"), QString::fromLatin1(row.setting->name)},
                           {QStringLiteral("unit"), row.unitText},
                           {QStringLiteral("file"), row.fileText},
                           {QStringLiteral("changes"), row.action == PlanAction::write},
                           {QStringLiteral("action"), rowAction(row)}};
        rows.append(object);
    }
    return rows;
}

PlanOptions planOptions(const QCommandLineParser &parser)
{
    return {parser.isSet(QStringLiteral("include-unit-specific")), parser.isSet(QStringLiteral("allow-other-family"))};
}

std::optional<CliError> openAndRead(const SettingsArguments &arguments, CliConnection &connection)
{
    if (auto error = connection.open(arguments.target, arguments.demo))
        return error;
    return readSettings(connection);
}

// Runs one write; nullopt: the link fell or the unit gave no answer in time.
std::optional<TwModelControllerError> runWrite(CliConnection &connection, const PlannedWrite &write)
{
    setPending(connection.state(), write);
    DeviceSession &session = connection.session();
    return connection.run([&](DeviceSession::Done done) { session.write(write.write, std::move(done)); });
}

// After a restart: waits until the unit answers again as the same unit, then reads its settings.
bool backAfterRestart(CliConnection &connection, const QString &serialNumber, qint64 deadline)
{
    static constexpr PolledBlock kIdentity[] = {PolledBlock::identity};
    while (QDateTime::currentMSecsSinceEpoch() < deadline && !connection.lost()) {
        if (!readBlocks(connection, kIdentity)
            && connection.state().unit.identity.serialNumber.value_or(QString()) == serialNumber)
            return !readSettings(connection);
        connection.runUntil([] { return false; }, 500);
    }
    return false;
}

struct Outcome
{
    const SettingWrite *setting;
    SettingResult result;
};

int printResults(const std::vector<Outcome> &outcomes, const std::optional<CliError> &lost)
{
    int code = 0;
    for (const Outcome &outcome : outcomes) {
        printLine(QString::fromLatin1(outcome.setting->name).leftJustified(18) + resultText(outcome.result));
        if (outcome.result == SettingResult::refused || outcome.result == SettingResult::notReadBack)
            code = int(CliExit::refused);
    }
    if (lost)
        return reportError(*lost);
    return code;
}

int apply(const QCommandLineParser &parser, CliConnection &connection, const SettingsPlan &plan)
{
    const std::size_t count = plan.writes.size();
    if (count == 0) {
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
        printLine(QStringLiteral("Nothing written."));
        return 0;
    }
    bool ok = false;
    // The same --timeout as identification: the unit identifies again after a restart.
    const double seconds = parser.value(QStringLiteral("timeout")).toDouble(&ok);
    const qint64 timeoutMs = qint64((ok && seconds > 0 ? seconds : kDefaultTimeoutSeconds) * 1000);
    const QString serialNumber = connection.state().unit.identity.serialNumber.value_or(QString());
    std::vector<Outcome> outcomes;
    std::vector<const SettingWrite *> written;
    std::optional<CliError> lost;
    bool readAfterRestart = false;
    for (const PlannedWrite &write : plan.writes) {
        const auto result = runWrite(connection, write);
        if (!result || connection.lost()) {
            lost = connection.lost() ? connection.lostError()
                                     : CliError{CliExit::noAnswer, QStringLiteral("no answer from the unit")};
            break;
        }
        for (const auto &[setting, text] : write.values) {
            if (*result == TwModelControllerError::noError)
                written.push_back(setting);
            else
                outcomes.push_back({setting, SettingResult::refused});
        }
        if (write.restartsUnit && *result == TwModelControllerError::noError) {
            if (!backAfterRestart(connection, serialNumber, QDateTime::currentMSecsSinceEpoch() + timeoutMs)) {
                lost = CliError{CliExit::noAnswer, QStringLiteral("the unit did not come back after its restart")};
                break;
            }
            readAfterRestart = true;
        }
    }
    // Read back what was written; after a restart it has just been read.
    if (!lost && !written.empty() && !readAfterRestart) {
        if (auto error = readSettings(connection))
            lost = error;
    }
    for (const PlanRow &row : plan.rows) {
        if (row.action == PlanAction::unchanged)
            outcomes.push_back({row.setting, SettingResult::unchanged});
        else if (row.action != PlanAction::write)
            continue;
        else if (std::find(written.begin(), written.end(), row.setting) != written.end())
            outcomes.push_back({row.setting, !lost && holdsValue(*row.setting, connection.state(), row.fileText)
                                                 ? SettingResult::readBack
                                                 : SettingResult::notReadBack});
        else if (std::none_of(outcomes.begin(), outcomes.end(),
                              [&row](const Outcome &o) { return o.setting == row.setting; }))
            outcomes.push_back({row.setting, SettingResult::notReadBack}); // never sent: the unit fell silent first
    }
    std::stable_sort(outcomes.begin(), outcomes.end(), [](const Outcome &a, const Outcome &b) {
        const auto &table = settingWrites();
        return a.setting - table.data() < b.setting - table.data();
    });
    return printResults(outcomes, lost);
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
        if (auto error = saveFile(path, settingsFileText(file)))
            return reportError(*error);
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
    const SettingsPlan plan = planSettings(file, arguments.file, connection.state(), planOptions(parser));
    printComparison(plan);
    if (!plan.refusal.isEmpty())
        return reportError({CliExit::usage, plan.refusal + QStringLiteral("; nothing was written")});
    if (parser.isSet(QStringLiteral("dry-run")))
        return 0;
    return apply(parser, connection, plan);
}
