#include "maintenancepresenter.h"

#include "views/lockreasons.h"
#include "session/devicesession.h"
#include "model/productinfo.h"
#include "views/screentext.h"

#include <QPointer>

namespace {
// Where the logbook says the screen's writes came from.
const QString kSource = QStringLiteral("Maintenance screen");
} // namespace

MaintenanceView maintenanceView(const DeviceState &state)
{
    const DeviceIdentity &id = state.unit.identity;
    MaintenanceView v;
    v.nameText = id.deviceName.value_or(QStringLiteral("-"));
    v.pendingNameText = id.pendingDeviceName.value_or(QString());
    v.identityRows = {
        InfoRow{QStringLiteral("Product type"), productTypeName(id.partNumber), std::nullopt},
        InfoRow{QStringLiteral("Product revision"), enumText(displayedProductRevision(id)), std::nullopt},
        InfoRow{QStringLiteral("PCB revision"), enumText(id.pcbRevision), std::nullopt},
        InfoRow::fromText(QStringLiteral("Part number"), id.partNumber),
        InfoRow::fromText(QStringLiteral("Serial number"), id.serialNumber),
        InfoRow{QStringLiteral("Unique ID"), identityWordsText(id.uniqueId), std::nullopt},
        InfoRow::fromText(QStringLiteral("FW version"), id.firmwareVersion),
        InfoRow{QStringLiteral("AUX board type"), enumText(id.auxBoardType), std::nullopt},
        InfoRow{QStringLiteral("AUX board revision"), enumText(id.auxBoardRevision), std::nullopt},
    };
    for (TwFittedOptions option : id.fittedOptions)
        v.fittedOptions.append(enumText(option));
    if (v.fittedOptions.isEmpty())
        v.fittedOptions.append(QStringLiteral("-"));

    v.operationRows = {InfoRow{QStringLiteral("Uptime"), uptimeText(state.unit.uptime), QStringLiteral("    ")}};
    v.reloadDefaultsShown = state.maintenanceOperationsAllowed;

    auto memoryRow = [&](std::size_t i) {
        const QString task = QString::fromLatin1(TaskMemory::kLabels[i]);
        InfoRow row = valueRow(task, QStringLiteral("unit.taskMemory.") + task, state);
        row.unit = QStringLiteral("bytes");
        v.memoryRows.push_back(std::move(row));
    };
    for (std::size_t i = 0; i < 4; ++i)
        memoryRow(i);
    if (id.hasOption(TwFittedOptions::vhfPass)) {
        for (std::size_t i = 4; i < 8; ++i)
            memoryRow(i);
    }
    if (id.hasOption(TwFittedOptions::poeCtrl))
        memoryRow(8);
    return v;
}

MaintenancePresenter::MaintenancePresenter(QObject *parent)
    : SettingsPresenter(parent),
      m_nameRow(new SettingTextRow(
          QStringLiteral("Name"), validateDeviceName,
          [this](const QString &text, SettingRow::Completion done) { saveName(text, std::move(done)); }, this))
{
    m_nameRow->setLocked(true);
}

QVariantList MaintenancePresenter::identityRows() const
{
    // The fitted options continue the table, one a line, the label beside the first only.
    std::vector<InfoRow> rows = m_view.identityRows;
    for (const QString &option : m_view.fittedOptions)
        rows.push_back(InfoRow{rows.size() == m_view.identityRows.size() ? QStringLiteral("Fitted options") : QString(),
                               option, std::nullopt});
    return infoRowsToVariant(rows);
}

QVariantList MaintenancePresenter::operationRows() const
{
    return infoRowsToVariant(m_view.operationRows);
}

QVariantList MaintenancePresenter::memoryRows() const
{
    return infoRowsToVariant(m_view.memoryRows);
}

void MaintenancePresenter::rebuild(DeviceState &state)
{
    m_view = maintenanceView(state);
    m_nameRow->setValues(m_view.nameText, m_view.pendingNameText, m_locked || !session());
    m_nameRow->setLockReason(m_locked ? LockReason::restarting() : QString());
}

// After a restart's write has completed (whatever its result): the screen locks and the user
// is told. The route's screen session outlives this presenter, so the message and the
// disconnect still come when the user has moved to another tab in the meantime.
MaintenancePresenter::WriteDone MaintenancePresenter::whenWritten(const char *message, bool disconnectAfter)
{
    return [self = QPointer(this), screens = QPointer(session()), message, disconnectAfter](TwModelControllerError) {
        if (self) {
            self->m_locked = true;
            self->redraw();
        }
        if (!screens)
            return;
        screens->showMessage(QString::fromUtf8(message));
        if (disconnectAfter)
            screens->disconnectAfterRestart();
    };
}

MaintenancePresenter::WriteDone MaintenancePresenter::flagUpgradeApplied(WriteDone then)
{
    return [state = QPointer(device()), then = std::move(then)](TwModelControllerError error) {
        if (state) {
            state->upgradeApplied = true;
            state->notify();
        }
        then(error);
    };
}

// A restart is started once per connection: a second press while its write is under way,
// or after, sends nothing more.
bool MaintenancePresenter::mayRestart() const
{
    return !m_locked && session() && device() && !session()->restartStarted();
}

// Reboot ends the connection 3 s after the press, so it ends the same way when the unit never
// answers; its message waits for the write.
void MaintenancePresenter::reboot()
{
    if (!mayRestart())
        return;
    session()->startRestart();
    session()->disconnectAfterRestart();
    session()->writeOperation(&ModelController::rebootUnit, QStringLiteral("reboot"), kSource,
                              flagUpgradeApplied(whenWritten(kRebooting, false)));
}

// Reload defaults and a new name tell the user and count their 3 s from the write's end: on a
// line that loses an answer, the resend goes out before the connection is ended.
void MaintenancePresenter::reloadDefaults()
{
    if (!mayRestart() || !device()->maintenanceOperationsAllowed)
        return;
    session()->startRestart();
    session()->writeOperation(&ModelController::reloadDefaults, QStringLiteral("reload-defaults"), kSource,
                              flagUpgradeApplied(whenWritten(kReloading, true)));
}

void MaintenancePresenter::saveName(const QString &text, SettingRow::Completion done)
{
    if (!mayRestart())
        return done();
    device()->unit.identity.pendingDeviceName = text;
    session()->startRestart();
    session()->write(&ModelController::writeDeviceName, {{QStringLiteral("name"), text}}, kSource,
                     [done, after = whenWritten(kNameChanged, true)](TwModelControllerError error) {
                         done();
                         after(error);
                     });
}
