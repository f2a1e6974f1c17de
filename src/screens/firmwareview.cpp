/*
 * Turns the device record and a transfer's elapsed time into the texts and flags of the firmware
 * screen, keeping nothing between calls. firmwareView fills the view from the top down and can
 * return early twice: when needed data is absent, and when the installed firmware is already the
 * latest. After that the upgrade state picks what is added, transfer figures while the file goes
 * over or the confirm part once the upload is complete. Fields that a state does not reach keep
 * their defaults, which mean hidden or disabled.
 */
#include "firmwareview.h"

#include "views/upgradefigures.h"
#include "model/productinfo.h"

namespace {

using State = TwFwUpgradeStateEnum;

void addTransferFigures(FirmwareView &v, const FirmwareUpgradeStatus &fw, const TransferClock &clock)
{
    TransferFigures f = transferFigures(fw, clock.elapsedMs);
    v.sentText = std::move(f.sent);
    v.rateText = std::move(f.rate);
    v.timeLeftText = std::move(f.timeLeft);
    v.resendsText = std::move(f.resends);
}

// What a technician can do about a partition that may not be applied.
QString partitionNextStep(const DeviceState &state)
{
    // Tested first because both texts below advise sending the image again, which would not help
    // when it is made for other hardware.
    if (!firmwareHardwareMatches(state.family, state.firmware.imageInfo))
        return QStringLiteral("This image is made for other hardware: press Cancel and upgrade with the image for "
                              "this unit.");
    const auto &p = state.firmware.partitionStatus;
    if (p && p->partitionStatus == TwFwUpgradePartitionStatusEnum::simpleCodeChecksumError)
        return QStringLiteral("The image did not arrive intact: press Cancel, then Start upgrade to send it again.");
    return QStringLiteral("The unit holds no verified image: press Cancel, then Start upgrade to send it again.");
}

void addConfirm(FirmwareView &v, const DeviceState &state)
{
    const FirmwareUpgradeStatus &fw = state.firmware;
    const PartitionCheck check = partitionCheck(state);
    v.showConfirm = true;
    v.confirmTitle = QStringLiteral("Confirm upgrade").toUpper();
    for (const auto &[label, value] : check.rows)
        v.partitionRows.push_back(InfoRow::fromText(label, value));
    const bool good = check.good;
    if (!good) {
        // Relies on partitionCheck giving at least one row whenever the check is not good, with
        // the status as the first row's value.
        v.partitionProblemText = check.rows.front().second;
        v.partitionNextStepText = partitionNextStep(state);
    }

    v.applying = fw.applying;
    v.applyEnabled = !state.upgradeApplied && good && !fw.applying;
    // Unlike Apply, Cancel does not ask for a good partition, so a bad image can still be dropped.
    v.cancelEnabled = !state.upgradeApplied && !fw.applying;
    // An earlier error stays hidden while a new attempt is applying. The error can be present and
    // still be noError, so both tests are needed.
    if (!fw.applying && fw.error && *fw.error != TwFwUpgradeErrorEnum::noError)
        v.failedApplyText = failedApplyText(*fw.error);
}

} // namespace

FirmwareView firmwareView(const DeviceState &state, const TransferClock &clock)
{
    FirmwareView v;
    const FirmwareUpgradeStatus &fw = state.firmware;
    const DeviceIdentity &id = state.unit.identity;
    // The code below dereferences the installed version and the image info without testing them
    // again.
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
    // This return also skips the confirm part, so a completed upload of firmware that is not newer
    // offers no Apply or Cancel.
    if (firmwareIsLatest(id.firmwareVersion, fw.imageInfo->version)) {
        v.latestText = QStringLiteral("You have the latest firmware.");
        return v;
    }
    v.offerText = QStringLiteral("New firmware available: ") + *id.firmwareVersion + QStringLiteral(" \u2192 ")
                  + fw.imageInfo->version;
    const bool complete = fw.state == State::uploadComplete;
    // Once the upload is complete there is no start or stop button, and an error is reported by
    // addConfirm as a failed apply instead.
    if (!complete) {
        v.stopAction = fw.state == State::fileTransfer;
        v.startStopLabel = v.stopAction ? QStringLiteral("Stop upgrade") : QStringLiteral("Start upgrade");
        if (fw.error && *fw.error != TwFwUpgradeErrorEnum::noError)
            v.errorText = QStringLiteral("Error: ") + enumText(*fw.error);
    }
    if (fw.state == State::fileTransfer || complete) {
        v.showProgress = true;
        // Unknown progress counts as 0 and shows "0.0%"; 0.4237 shows "42.4%".
        v.progress = fw.progress().value_or(0.0);
        v.progressText = QString::number(v.progress * 100.0, 'f', 1) + QStringLiteral("%");
    }
    if (fw.state == State::fileTransfer)
        addTransferFigures(v, fw, clock);
    if (complete)
        addConfirm(v, state);
    return v;
}
