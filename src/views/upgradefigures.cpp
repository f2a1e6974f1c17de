/*
 * Works out what is shown while a firmware image is sent and before it is applied. Transfer
 * figures come from the bytes sent and the elapsed time, while the partition check combines the
 * unit's reply with the hardware comparison. Nothing is stored here: each result is computed
 * afresh from the status passed in.
 */
#include "upgradefigures.h"

#include "fwupgrade/firmwareimage.h"
#include "model/firmwareversion.h"

namespace {

QString kiloBytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1000.0, 'f', 1);
}

QString minutesSeconds(qint64 seconds)
{
    // Minutes do not roll over into hours: 3725 s gives "62:05".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

TransferFigures transferFigures(const FirmwareUpgradeStatus &fw, qint64 elapsedMs)
{
    TransferFigures f;
    const qint64 total = fw.image ? qint64(fw.image->size()) : 0;
    const qint64 sent = fw.bytesSent.value_or(0);
    f.sent = QStringLiteral("%1 of %2 KB").arg(kiloBytes(sent), kiloBytes(total));
    const double seconds = double(elapsedMs) / 1000.0;
    // Both must be above zero, since each ends up as a divisor: the time in the rate, the rate in
    // the time left.
    if (sent > 0 && seconds > 0.0) {
        const double rate = double(sent) / seconds;
        f.rate = QString::number(rate / 1000.0, 'f', 2) + QStringLiteral(" KB/s");
        // Adding 0.5 before the cut to an integer rounds to the nearest second. With 50000 of
        // 200000 bytes sent in 10000 ms the rate is 5000 bytes per second, so this gives "0:30
        // left".
        f.timeLeft = minutesSeconds(qint64(double(total - sent) / rate + 0.5)) + QStringLiteral(" left");
    } else {
        f.rate = QStringLiteral("- KB/s");
        f.timeLeft = QStringLiteral("- left");
    }
    f.resends = QStringLiteral("Resends: %1").arg(fw.resends);
    return f;
}

PartitionCheck partitionCheck(const DeviceState &state)
{
    const FirmwareUpgradeStatus &fw = state.firmware;
    const bool match = firmwareHardwareMatches(state.family, fw.imageInfo);
    const std::optional<FwCommandResponse> &p = fw.partitionStatus;
    PartitionCheck check;
    // An absent reply or an absent status inside it leaves this false, so only an explicit
    // verified status on matching hardware passes.
    check.good = match && p && p->partitionStatus == TwFwUpgradePartitionStatusEnum::simpleCodeVerified;
    // A mismatch takes precedence over whatever status the unit reports, so the row explains why
    // the check failed even when the code is verified.
    const QString status = !match                    ? QStringLiteral("Hardware mismatch")
                           : p && p->partitionStatus ? enumText(*p->partitionStatus)
                                                     : QStringLiteral("-");
    check.rows.emplace_back(QStringLiteral("Status"), status);
    if (p && p->runMode)
        check.rows.emplace_back(QStringLiteral("Run mode"), enumText(*p->runMode));
    if (p && p->hardwareTarget)
        check.rows.emplace_back(QStringLiteral("Product type"), enumText(*p->hardwareTarget));
    if (p && p->version)
        check.rows.emplace_back(QStringLiteral("FW version"), *p->version);
    return check;
}

QString failedApplyText(TwFwUpgradeErrorEnum error)
{
    return QStringLiteral("FAILED TO APPLY [ ") + enumText(error) + QStringLiteral(" ]");
}

bool firmwareIsLatest(const std::optional<QString> &installed, const QString &image)
{
    if (!installed)
        return false;
    const auto a = firmwareVersionValue(*installed);
    const auto b = firmwareVersionValue(image);
    // A newer installed version counts as latest too, so an older image is never reported as an
    // update.
    return a && b && *b <= *a;
}

bool firmwareHardwareMatches(TwProductFamilyEnum family, const std::optional<FirmwareImageInfo> &image)
{
    const auto target = hardwareTargetOf(family);
    // A family without a hardware target, or an image whose details are absent, counts as no
    // match.
    return target && image && image->hardwareTarget == *target;
}
