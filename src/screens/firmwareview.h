#pragma once

// What the Firmware screen shows, computed from the device record.

#include "model/devicestate.h"
#include "views/upgradefigures.h"
#include "views/screentext.h"

#include <QColor>
#include <vector>

// How far a running transfer has come, for the figures below the progress bar.
struct TransferClock
{
    qint64 elapsedMs = 0; // since the transfer started
};

struct FirmwareView
{
    bool ready = false;         // otherwise only the busy indicator
    QString updateRequiredText; // empty: no red box
    std::vector<InfoRow> installedRows;
    QString latestText; // empty: the upgrade controls are shown
    QString offerText;
    QString startStopLabel; // empty: no button
    bool stopAction = false;
    QString errorText;
    bool showProgress = false;
    double progress = 0.0;
    QString progressText;
    // Below the progress bar while the image goes over.
    QString sentText, rateText, timeLeftText, resendsText;
    bool showConfirm = false;
    QString confirmTitle;
    std::vector<InfoRow> partitionRows;
    // A partition that may not be applied: its status, and what the technician can do next.
    QString partitionProblemText;
    QString partitionNextStepText;
    bool applyEnabled = false;
    bool cancelEnabled = false;
    bool applying = false;
    QString failedApplyText;
};

FirmwareView firmwareView(const DeviceState &state, const TransferClock &clock);

namespace FirmwareColour {
inline const QColor requiredBox = QColor::fromRgba(0xFFF44336);
inline const QColor offerBox = QColor::fromRgba(0xFFF99F22);
inline const QColor progressBar = QColor::fromRgba(0xFF2196F3);
inline const QColor progressTrack = QColor::fromRgba(0xFFB8C7CB);
inline const QColor error = QColor::fromRgba(0xFFF44336);
} // namespace FirmwareColour
