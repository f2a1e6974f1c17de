#pragma once

// What a firmware upgrade shows a technician, in the window and on the command line alike:
// the transfer figures, the version comparison and the partition check before apply.

#include "model/devicestate.h"

#include <QString>
#include <utility>
#include <vector>

// Below the progress bar while the image goes over; elapsedMs counts from the transfer's start.
struct TransferFigures
{
    QString sent, rate, timeLeft, resends;
};
TransferFigures transferFigures(const FirmwareUpgradeStatus &fw, qint64 elapsedMs);

// The unit's partition status after the transfer, as label/value rows, and whether it may
// be applied (the hardware matches and the code in the partition is verified).
struct PartitionCheck
{
    std::vector<std::pair<QString, QString>> rows;
    bool good = false;
};
PartitionCheck partitionCheck(const DeviceState &state);

// "FAILED TO APPLY [ <reason> ]" for an apply the unit refused.
QString failedApplyText(TwFwUpgradeErrorEnum error);

// The installed version is at least the image's; false when either cannot be read.
bool firmwareIsLatest(const std::optional<QString> &installed, const QString &image);
// The unit's family and the selected image's hardware target agree.
bool firmwareHardwareMatches(TwProductFamilyEnum family, const std::optional<FirmwareImageInfo> &image);
