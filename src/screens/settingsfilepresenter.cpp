/*
 * Drives two flows over one connected unit: saving its settings to a file, and comparing a file or
 * logbook snapshot with it before writing the differences. Both refuse early, then wait for
 * readSettings() before using the unit's record. An apply moves from compareWithUnit() through
 * compare() to apply() and applied(), with setPhase() publishing each step to the page. m_plan is
 * made in compare(), shown by rows() and run by apply(), and m_result overlays it once the run
 * ends. busy() keeps a second flow from starting while reads or writes are pending.
 */
#include "settingsfilepresenter.h"

#include "link/devicelink.h"
#include "model/devicestate.h"
#include "screens/maintenancepresenter.h"
#include "screens/connectionlog.h"
#include "logbook/appliedwrites.h"
#include "screens/loggedwrites.h"
#include "screens/reportpresenter.h"
#include "screens/screensession.h"
#include "session/devicesession.h"
#include "settings/settinglabels.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QVariantMap>
#include <algorithm>

namespace {
// Where the logbook says an apply's writes came from.
const QString kFileSource = QStringLiteral("settings file");
// Besides going to the logbook, this value is what columns() compares m_source with to choose the
// "Snapshot" heading.
const QString kRestoreSource = QStringLiteral("restore");
} // namespace

// Only a reference to the screen session is kept, so the session must outlive this object.
SettingsFilePresenter::SettingsFilePresenter(ScreenSession &screens, QObject *parent)
    : QObject(parent), m_screens(screens)
{
    // The suggested name follows the unit's name once it has been read.
    connect(&m_screens.session().state(), &Notifier::changed, this, &SettingsFilePresenter::unitChanged);
}

SettingsFilePresenter::~SettingsFilePresenter() = default;

QString SettingsFilePresenter::unitSerial() const
{
    return m_screens.session().state().unit.identity.serialNumber.value_or(QString());
}

bool SettingsFilePresenter::isDemo() const
{
    return m_screens.session().link().kind() == TwConnectCommsChannels::demo;
}

QString SettingsFilePresenter::saveDetail() const
{
    return m_saving ? QStringLiteral("Reading the unit...") : QString();
}

// Falls back from the device name to the serial number, then to "unit". Each character outside the
// ASCII set becomes one underscore: "Bay 3/A" gives "Bay_3_A-settings.json".
QString SettingsFilePresenter::suggestedName() const
{
    const DeviceIdentity &identity = m_screens.session().state().unit.identity;
    QString name = identity.deviceName.value_or(QString());
    if (name.isEmpty())
        name = identity.serialNumber.value_or(QStringLiteral("unit"));
    // Only characters every file system takes.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return name + QStringLiteral("-settings.json");
}

QString SettingsFilePresenter::pageTitle() const
{
    return m_phase == Phase::result ? QStringLiteral("Settings applied") : QStringLiteral("Apply settings");
}

QStringList SettingsFilePresenter::columns() const
{
    return {QStringLiteral("Setting"),
            m_phase == Phase::result ? QStringLiteral("Unit before") : QStringLiteral("Unit"),
            // A logbook's snapshot is no file.
            m_source == kRestoreSource ? QStringLiteral("Snapshot") : QStringLiteral("File"),
            m_phase == Phase::result ? QStringLiteral("Result") : QStringLiteral("Applying")};
}

QVariantList SettingsFilePresenter::rows() const
{
    QVariantList list;
    for (const PlanRow &row : m_plan.rows) {
        // Starts with what the plan intends; this stands for a row without an outcome in m_result,
        // and for all rows before the run has ended.
        QString outcome = rowActionText(row);
        QString highlight;
        if (row.action == PlanAction::write)
            highlight = QStringLiteral("change");
        else if (row.action == PlanAction::refused)
            highlight = QStringLiteral("problem");
        if (m_result) {
            const auto ended = std::find_if(
                m_result->outcomes.begin(), m_result->outcomes.end(),
                [&row](const SettingsApply::Outcome &o) { return o.setting == row.setting; });
            if (ended != m_result->outcomes.end()) {
                outcome = resultText(ended->result);
                const bool failed = ended->result == SettingResult::refused
                                    || ended->result == SettingResult::notReadBack;
                // An unchanged setting gets no highlight even after a run, so the marked rows are
                // those that changed or failed.
                highlight = failed                                      ? QStringLiteral("problem")
                            : ended->result == SettingResult::unchanged ? QString()
                                                                        : QStringLiteral("change");
            }
        }
        list.append(QVariantMap{{QStringLiteral("label"), settingLabel(*row.setting).text()},
                                {QStringLiteral("key"), QString::fromLatin1(row.setting->name)},
                                {QStringLiteral("unit"), row.unitText},
                                {QStringLiteral("file"), row.fileText},
                                {QStringLiteral("outcome"), outcome},
                                {QStringLiteral("highlight"), highlight}});
    }
    return list;
}

// Adds the lasting reason, a unit without settings blocks, to the passing ones of readRefusal().
// The lasting one is tested first, so it is the one shown when both hold.
QString SettingsFilePresenter::unavailableReason() const
{
    const DeviceState &state = m_screens.session().state();
    // A unit restricted to its Firmware screen offers none of its settings: a file saved from it
    // would hold nothing, and applying one would find nothing to write.
    if (settingsBlocks(state).empty()) {
        if (state.firmwareUpdateRequired)
            return QStringLiteral("The unit's firmware is too old for its settings to be read or written; update "
                                  "it on the Firmware screen first.");
        return QStringLiteral("This unit offers no settings to read or write.");
    }
    return readRefusal();
}

QString SettingsFilePresenter::readRefusal() const
{
    // The reads would go out between the image's packets.
    if (m_screens.session().state().firmware.state == TwFwUpgradeStateEnum::fileTransfer)
        return QStringLiteral("Settings cannot be read or written while firmware is being sent.");
    if (m_screens.restartStarted())
        return QStringLiteral("The unit is restarting; settings cannot be read or written.");
    return QString();
}

// done may run before this function returns, as it does when readBlocks() starts nothing, so
// callers set their busy state first. An answer that arrives after the presenter is destroyed is
// dropped, which is what lets callers capture a plain this in done.
void SettingsFilePresenter::readSettings(std::function<void(bool ok)> done)
{
    DeviceSession &session = m_screens.session();
    const bool reading = session.readBlocks(settingsBlocks(session.state()),
                                            [self = QPointer(this), done](DeviceSession::ReadsOutcome outcome) {
                                                if (self)
                                                    done(outcome.ok());
                                            });
    if (!reading) // a demo unit: its record is filled by the demo itself
        done(true);
}

void SettingsFilePresenter::save(const QUrl &file)
{
    const QString path = chosenPath(file);
    if (path.isEmpty() || busy())
        return;
    if (const QString refusal = unavailableReason(); !refusal.isEmpty())
        return m_screens.showMessage(refusal + QStringLiteral(" The settings were not saved."), kFailureMs);
    // Makes busy() true until the reads end, which holds off another save, an open or a restore.
    m_saving = true;
    emit changed();
    readSettings([this, path](bool ok) {
        // Cleared before the result is looked at, so each of the early returns below leaves the
        // presenter ready for another try.
        m_saving = false;
        emit changed();
        if (!ok)
            return m_screens.showMessage(
                QStringLiteral("The unit did not answer every read; the settings were not saved."), kFailureMs);
        const DeviceState &state = m_screens.session().state();
        // The time stamp comes from the session's scheduler, in UTC, and not from the system clock
        // directly.
        const SettingsFile settings = settingsOf(
            state, QDateTime::fromMSecsSinceEpoch(m_screens.scheduler().nowMs(), Qt::UTC));
        // Nothing read is nothing to save: no empty file, no "Saved 0 settings".
        if (settings.values.empty())
            return m_screens.showMessage(QStringLiteral("The unit reported none of its settings; nothing was saved."),
                                         kFailureMs);
        if (auto error = saveSettingsFile(path, settings))
            return m_screens.showMessage(*error, kFailureMs);
        m_screens.showMessage(QStringLiteral("Saved %1 settings to %2").arg(settings.values.size()).arg(path),
                              kMessageMs);
    });
}

// Stores phase, text and problem flag together and emits once, so the page never shows a new phase
// with an old status. Whether the step is allowed is for the caller to check. Leaving out problem
// clears an earlier problem mark.
void SettingsFilePresenter::setPhase(Phase phase, const QString &status, bool problem)
{
    m_phase = phase;
    m_status = status;
    m_statusIsProblem = problem;
    emit changed();
}

// The page shows the bare file name, while the full path goes on to loading and planning.
void SettingsFilePresenter::open(const QUrl &file)
{
    const QString path = chosenPath(file);
    if (path.isEmpty() || busy())
        return;
    compareWithUnit(QFileInfo(path).fileName(), path, loadSettingsFile(path), kFileSource);
}

// A snapshot has no path, so its name stands in for one when the text is parsed and the plan is
// made.
void SettingsFilePresenter::restore(const QByteArray &settingsText, const QString &name)
{
    if (busy())
        return;
    compareWithUnit(name, name, readSettingsFile(name, settingsText), kRestoreSource);
}

void SettingsFilePresenter::compareWithUnit(const QString &shownName, const QString &path,
                                            std::variant<SettingsFile, QString> read, const QString &source)
{
    // The previous comparison is cleared first, because rows() reads m_plan and m_result in every
    // phase; a refused file would otherwise appear above the rows of the one before it. m_source
    // is kept until the next comparison, since columns() and applied() need it.
    m_fileName = shownName;
    m_source = source;
    m_plan = {};
    m_result.reset();
    // The file is read, and refused, before anything is sent to the unit.
    if (auto *message = std::get_if<QString>(&read))
        return setPhase(Phase::refused, *message, true);
    if (const QString refusal = unavailableReason(); !refusal.isEmpty())
        return setPhase(Phase::refused, refusal + QStringLiteral(" Nothing was written."), true);
    // The phase is set before the reads start. With a demo unit compare() runs inside
    // readSettings(), and setting the phase afterwards would overwrite its outcome and leave the
    // page reading.
    setPhase(Phase::reading, QStringLiteral("Reading the unit..."));
    readSettings([this, settings = std::get<SettingsFile>(std::move(read)), path](bool ok) {
        if (!ok)
            return setPhase(Phase::refused, QStringLiteral("The unit did not answer every read; nothing was written."),
                            true);
        compare(settings, path);
    });
}

// Only the last outcome here, a plan with writes for a real unit, makes canApply() true. A demo
// unit and a file with no differences still reach the comparison phase, so their rows can be
// looked at.
void SettingsFilePresenter::compare(const SettingsFile &file, const QString &path)
{
    m_plan = planSettings(file, path, m_screens.session().state(), PlanOptions{});
    if (!m_plan.refusal.isEmpty())
        return setPhase(Phase::refused, m_plan.refusal + QStringLiteral("; nothing is written."), true);
    if (isDemo())
        return setPhase(Phase::comparison, QStringLiteral("A demo unit cannot be written."), true);
    if (m_plan.writes.empty())
        return setPhase(Phase::comparison,
                        QStringLiteral("The unit holds every setting of the file; nothing to write."));
    // Counts rows marked write, so the number shown is one of settings and not of write
    // operations.
    const auto changes = std::count_if(m_plan.rows.begin(), m_plan.rows.end(),
                                       [](const PlanRow &row) { return row.action == PlanAction::write; });
    QString status = QStringLiteral("Apply writes %1 setting(s) to the unit and reads them back.").arg(changes);
    if (std::any_of(m_plan.writes.begin(), m_plan.writes.end(), [](const PlannedWrite &w) { return w.restartsUnit; }))
        status += QStringLiteral(" The new name is written last; the unit then restarts and the connection ends.");
    setPhase(Phase::comparison, status);
}

void SettingsFilePresenter::apply()
{
    if (!canApply())
        return;
    // Asked again because a firmware transfer or a restart may have begun while the comparison was
    // on the page. The refused phase turns canApply() off, so the file has to be opened again.
    if (const QString refusal = readRefusal(); !refusal.isEmpty())
        return setPhase(Phase::refused, refusal, true);
    setPhase(Phase::applying, QStringLiteral("Writing the settings..."));
    // The log may be absent. When present it is told before the run starts, and again in
    // applied().
    if (ConnectionLog *log = m_screens.log())
        log->beforeWrite();
    m_apply = std::make_unique<SettingsApply>(m_screens.session(), m_screens.scheduler(), m_plan,
                                              SettingsApply::Options{});
    // m_plan stays as it is until applied() uses it: during the applying phase busy() blocks a new
    // comparison and canClose() blocks closing.
    m_apply->start([this](const SettingsApply::Result &result) { applied(result); });
}

// Called from the callback of m_apply, so that object is left alone here; closePage() or the next
// apply() releases it.
void SettingsFilePresenter::applied(const SettingsApply::Result &result)
{
    m_result = result;
    if (ConnectionLog *log = m_screens.log())
        log->written(appliedWrites(m_plan, result.outcomes, m_source));
    const auto failed = std::count_if(result.outcomes.begin(), result.outcomes.end(), [](const auto &o) {
        return o.result == SettingResult::refused || o.result == SettingResult::notReadBack;
    });
    QString status;
    // A stop explains why the run ended early. Its text ends in a space so that the count of
    // failed settings can follow it.
    switch (result.stop) {
    case SettingsApply::Stop::none:
        break;
    case SettingsApply::Stop::writeUnanswered:
        status = QStringLiteral("The unit stopped answering; the settings after that were not written. ");
        break;
    case SettingsApply::Stop::notBackAfterRestart:
    case SettingsApply::Stop::readFailed:
        status = QStringLiteral("The unit did not answer the read-back; what was written could not be checked. ");
        break;
    case SettingsApply::Stop::readUndecodable:
        status = QStringLiteral("The unit's answer to the read-back could not be read. ");
        break;
    }
    // Integer division gives whole seconds: a delay of 2500 ms would be shown as 2 s.
    const QString ending =
        QStringLiteral("the connection ends in %1 s.").arg(ScreenSession::kRestartDisconnectMs / 1000);
    // Failed settings take precedence over the success texts. With two refused and no stop the
    // status is "2 setting(s) did not take; see below."
    if (failed > 0)
        status += QStringLiteral("%1 setting(s) did not take; see below.").arg(failed);
    else if (result.stop == SettingsApply::Stop::none && result.restartWritten)
        status += QStringLiteral("Every change was written; the unit restarts with its new name, and ") + ending;
    else if (result.stop == SettingsApply::Stop::none)
        status += QStringLiteral("Every change was written and read back.");
    // The restart follows from the name having been written, whatever became of the other
    // settings, so it is handled after failures and stops too.
    if (result.restartWritten) {
        // The restart sentence was already given above when all went well; this adds it for the
        // remaining cases.
        if (failed > 0 || result.stop != SettingsApply::Stop::none)
            status += QStringLiteral(" The unit restarts with its new name; ") + ending;
        // As after a name change on the Maintenance screen: its message, then the end.
        m_screens.startRestart();
        m_screens.showMessage(QString::fromUtf8(MaintenancePresenter::kNameChanged));
        m_screens.disconnectAfterRestart();
    }
    // trimmed() removes the space a stop text leaves when neither a failure count nor a restart
    // sentence follows.
    setPhase(Phase::result, status.trimmed(), failed > 0 || result.stop != SettingsApply::Stop::none);
}

// Refused while reading, since the pending answer would bring the page back through compare(), and
// while applying, since m_apply is still at work.
void SettingsFilePresenter::closePage()
{
    if (!canClose())
        return;
    m_apply.reset();
    m_plan = {};
    m_result.reset();
    m_fileName.clear();
    // Comes last, so that listeners to changed() find the plan, result and file name already
    // cleared.
    setPhase(Phase::closed, QString());
}
