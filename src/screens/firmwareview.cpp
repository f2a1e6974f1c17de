#include "firmwareview.h"

#include "fwupgrade/firmwareimage.h"
#include "model/firmwareversion.h"
#include "model/productinfo.h"

namespace {

using State = TwFwUpgradeStateEnum;

QString kiloBytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1000.0, 'f', 1);
}

QString minutesSeconds(qint64 seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void addTransferFigures(FirmwareView &v, const FirmwareUpgradeStatus &fw, const TransferClock &clock)
{
    const qint64 total = fw.image ? qint64(fw.image->size()) : 0;
    const qint64 sent = fw.bytesSent.value_or(0);
    v.sentText = QStringLiteral("%1 of %2 KB").arg(kiloBytes(sent), kiloBytes(total));
    const double seconds = double(clock.elapsedMs) / 1000.0;
    if (sent > 0 && seconds > 0.0) {
        const double rate = double(sent) / seconds;
        v.rateText = QString::number(rate / 1000.0, 'f', 2) + QStringLiteral(" KB/s");
        v.timeLeftText = minutesSeconds(qint64(double(total - sent) / rate + 0.5)) + QStringLiteral(" left");
    } else {
        v.rateText = QStringLiteral("- KB/s");
        v.timeLeftText = QStringLiteral("- left");
    }
    v.resendsText = QStringLiteral("Resends: %1").arg(fw.resends);
}

void addConfirm(FirmwareView &v, const DeviceState &state)
{
    const FirmwareUpgradeStatus &fw = state.firmware;
    const bool match = firmwareHardwareMatches(state.family, fw.imageInfo);
    const std::optional<FwCommandResponse> &p = fw.partitionStatus;
    const bool good = match && p && p->partitionStatus == TwFwUpgradePartitionStatusEnum::simpleCodeVerified;

    v.showConfirm = true;
    v.confirmTitle = QStringLiteral("Confirm upgrade").toUpper();
    const QString status = !match ? QStringLiteral("Hardware mismatch")
                           : p && p->partitionStatus ? enumText(*p->partitionStatus)
                                                     : QStringLiteral("-");
    v.partitionRows.push_back(InfoRow::fromText(QStringLiteral("Status"), status));
    if (p && p->runMode)
        v.partitionRows.push_back(InfoRow::fromText(QStringLiteral("Run mode"), enumText(*p->runMode)));
    if (p && p->hardwareTarget)
        v.partitionRows.push_back(InfoRow::fromText(QStringLiteral("Product type"), enumText(*p->hardwareTarget)));
    if (p && p->version)
        v.partitionRows.push_back(InfoRow::fromText(QStringLiteral("FW version"), *p->version));

    v.applying = fw.applying;
    v.applyEnabled = !state.upgradeApplied && good && !fw.applying;
    v.cancelEnabled = !state.upgradeApplied && !fw.applying;
    if (!fw.applying && fw.error && *fw.error != TwFwUpgradeErrorEnum::noError)
        v.failedApplyText = QStringLiteral("FAILED TO APPLY [ ") + enumText(*fw.error) + QStringLiteral(" ]");
}

} // namespace

bool firmwareIsLatest(const std::optional<QString> &installed, const QString &image)
{
    if (!installed)
        return false;
    const auto a = firmwareVersionValue(*installed);
    const auto b = firmwareVersionValue(image);
    return a && b && *b <= *a;
}

bool firmwareHardwareMatches(TwProductFamilyEnum family, const std::optional<FirmwareImageInfo> &image)
{
    const auto target = hardwareTargetOf(family);
    return target && image && image->hardwareTarget == *target;
}

FirmwareView firmwareView(const DeviceState &state, const TransferClock &clock)
{
    FirmwareView v;
    const FirmwareUpgradeStatus &fw = state.firmware;
    const DeviceIdentity &id = state.unit.identity;
    if (fw.state == State::idle || !id.firmwareVersion || !fw.imageInfo)
        return v;
    v.ready = true;
    if (state.firmwareUpdateRequired)
        v.updateRequiredText = QStringLiteral("The firmware must be upgraded to work with this app.");
    v.installedRows = {
        InfoRow::fromText(QStringLiteral("Product type"), productTypeName(id.partNumber)),
        InfoRow::fromText(QStringLiteral("Part number"), id.partNumber),
        InfoRow::fromText(QStringLiteral("Serial number"), id.serialNumber),
        InfoRow::fromText(QStringLiteral("FW version"), id.firmwareVersion),
    };
    if (firmwareIsLatest(id.firmwareVersion, fw.imageInfo->version)) {
        v.latestText = QStringLiteral("You have the latest firmware.");
        return v;
    }
    v.offerText = QStringLiteral("New firmware available: ") + *id.firmwareVersion + QStringLiteral(" \u2192 ") +
                  fw.imageInfo->version;
    const bool complete = fw.state == State::uploadComplete;
    if (!complete) {
        v.stopAction = fw.state == State::fileTransfer;
        v.startStopLabel = v.stopAction ? QStringLiteral("Stop upgrade") : QStringLiteral("Start upgrade");
        if (fw.error && *fw.error != TwFwUpgradeErrorEnum::noError)
            v.errorText = QStringLiteral("Error: ") + enumText(*fw.error);
    }
    if (fw.state == State::fileTransfer || complete) {
        v.showProgress = true;
        v.progress = fw.progress().value_or(0.0);
        v.progressText = QString::number(v.progress * 100.0, 'f', 1) + QStringLiteral("%");
    }
    if (fw.state == State::fileTransfer)
        addTransferFigures(v, fw, clock);
    if (complete)
        addConfirm(v, state);
    return v;
}
