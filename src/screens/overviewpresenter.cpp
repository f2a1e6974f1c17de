/*
 * Decides what the Overview screen shows and prepares it for QML. overviewView() reads the device
 * record and fills a plain OverviewView; alarmBanner() and vhfStatusChip() settle the parts where
 * several conditions compete. rebuild() also writes chart styles into the record, so it needs a
 * writable state, and then hands the gain history to the chart model. The getters here work from
 * the stored view and the fixed gauge scales.
 */
#include "overviewpresenter.h"

#include "model/firmwareversion.h"
#include "model/productinfo.h"
#include "views/devicevalues.h"
#include "screens/screencolours.h"

#include <QVariantMap>
#include <cmath>

namespace {

// Both numbers are written by hand and must follow the tab order, or a banner would lead to the
// wrong screen.
constexpr int kAlarmsTab = 4;   // NetappScreenId alarms
constexpr int kFirmwareTab = 9; // NetappScreenId firmware

QVariantList labelList(const LinearGaugeScale &scale)
{
    QVariantList out;
    for (const auto &label : scale.labels()) {
        // The scale itself places each label, so text and gauge stay aligned when both use the
        // same scale.
        out.append(QVariantMap{{QStringLiteral("text"), label.text},
                               {QStringLiteral("fraction"), scale.fraction(label.value)}});
    }
    return out;
}

QString modeText(const GainControl &gc)
{
    // Pilot control with the switch at auto is told apart from other pilot settings; everything
    // else shows the algorithm's own text.
    if (gc.algorithm == TwGainCtrlAlgorithmEnum::pilot && gc.switchPosition == TwGainCtrlSwPosEnum::auto_)
        return QStringLiteral("Pilot (fallback)");
    return enumText(gc.algorithm);
}

} // namespace

std::optional<OverviewBanner> alarmBanner(const AlarmSummary &alarms)
{
    // Tested from the most severe down, so with critical and minor both present only the critical
    // banner shows. An absent flag counts as no alarm.
    if (alarms.criticalPresent.value_or(false))
        return OverviewBanner{QStringLiteral("A critical alarm has been detected"), QStringLiteral("critical"),
                              ScreenColour::red, ScreenColour::white, kAlarmsTab};
    if (alarms.majorPresent.value_or(false))
        return OverviewBanner{QStringLiteral("A major alarm has been detected"), QStringLiteral("error"),
                              ScreenColour::orange, ScreenColour::black, kAlarmsTab};
    if (alarms.minorPresent.value_or(false))
        return OverviewBanner{QStringLiteral("A minor alarm has been detected"), QStringLiteral("warning"),
                              ScreenColour::amber, ScreenColour::black, kAlarmsTab};
    return std::nullopt;
}

StatusChip vhfStatusChip(const VhfNetwork &vhf)
{
    // The uplink pilot wins over a connection, and either one hides the network state.
    if (vhf.pilotEnabled.value_or(false))
        return {QStringLiteral("UPLINK PILOT"), ScreenColour::blue};
    if (vhf.connected.value_or(false))
        return {QStringLiteral("CONNECTED"), ScreenColour::green};
    QColor colour = ScreenColour::grey;
    // Idle and unknown keep the grey set above.
    switch (vhf.networkState) {
    case TwNbNetworkState::tracking:
        colour = ScreenColour::green;
        break;
    case TwNbNetworkState::syncing:
    case TwNbNetworkState::scanning:
        colour = ScreenColour::orange;
        break;
    case TwNbNetworkState::idle:
    case TwNbNetworkState::unknown:
        break;
    }
    return {enumText(vhf.networkState).toUpper(), colour};
}

OverviewView overviewView(const DeviceState &state)
{
    OverviewView v;
    const DeviceIdentity &id = state.unit.identity;
    const SupplyRails &rails = state.unit.rails;

    v.alarmBanner = alarmBanner(state.unit.alarms);

    // An absent version on either side goes in as an empty string, and firmwareVersionAtLeast()
    // decides what that means.
    const QString unitVersion = id.firmwareVersion.value_or(QString());
    const QString shippedVersion = state.firmware.imageInfo ? state.firmware.imageInfo->version : QString();
    if (!firmwareVersionAtLeast(unitVersion, shippedVersion)) {
        v.firmwareBanner = OverviewBanner{QStringLiteral("FW upgrade available"), QStringLiteral("upgrade"),
                                          ScreenColour::blue, ScreenColour::white, kFirmwareTab};
    }

    v.renderAsset = productRenderAsset(id.partNumber, state.family, id.auxBoardType, id.fittedOptions);
    const QString deviceName = id.deviceName.value_or(QString());
    v.title = deviceName.isEmpty() ? identityWordsText(id.uniqueId) : deviceName;
    v.productName = shownText(QStringLiteral("productType"), state);
    v.uptimeText = QStringLiteral("Uptime: ") + uptimeText(state.unit.uptime);

    v.lineVoltageText = QStringLiteral("Line:   ") + realText(rails.lineVoltage, 1) + QStringLiteral(" V");
    v.showLineCurrent = state.family != TwProductFamilyEnum::tk2Sv2;
    if (v.showLineCurrent) {
        const std::optional<double> current = rails.passCurrent;
        // The sign goes to the arrow alone: -0.25 A is written as 0.25 with arrow-right, +0.25 A
        // as 0.25 with arrow-left.
        const std::optional<double> magnitude = current ? std::optional<double>(std::abs(*current)) : std::nullopt;
        v.lineCurrentText = QStringLiteral("  ") + realText(magnitude, 3) + QStringLiteral(" A");
        // Same sense as the pass current's "A←" on the hardware screen.
        v.lineCurrentArrow = current.value_or(0.0) > 0.0 ? QStringLiteral("arrow-left") : QStringLiteral("arrow-right");
    }

    const GainControl &gc = state.amplifier.gainControl;
    // The chip, mode and bars below are filled in for every family; this flag alone says whether
    // they are to be shown.
    v.showAmplifier = state.family == TwProductFamilyEnum::bda || state.family == TwProductFamilyEnum::mx2;
    v.gainChip = gainControlChip(gc.agcState, gc.algorithm, gc.switchPosition);
    v.modeText = modeText(gc);
    v.rfPowerBars = ::rfPowerBars(state.amplifier.rfPower.output.power, state.amplifier.thresholds);

    const VhfNetwork &vhf = state.network.vhf;
    v.showVhf = id.hasOption(TwFittedOptions::vhfPass);
    v.vhfChip = vhfStatusChip(vhf);
    v.showBeaconGauge = vhf.networkState == TwNbNetworkState::tracking;
    v.beaconLevel = vhf.beaconInputLevel;
    // NaN or infinity is treated as no reading, which hides the marker and keeps such a value out
    // of beaconFraction().
    if (v.beaconLevel && !std::isfinite(*v.beaconLevel))
        v.beaconLevel.reset();
    return v;
}

void applyOverviewHistoryStyles(DeviceState &state)
{
    state.gainHistory.setStyle(kDownlinkSeries, argb(ScreenColour::red), 3.0);
    state.gainHistory.setStyle(kUplinkSeries, argb(ScreenColour::cyan), 2.0);
    // The bands are derived from the thresholds, so this must run again when those change.
    state.rfPowerHistory.setBands(rfPowerBands(state.amplifier.thresholds));
}

OverviewPresenter::OverviewPresenter(QObject *parent)
    : ScreenPresenter(parent), m_gainChart(new HistoryChartModel(this))
{
}

void OverviewPresenter::rebuild(DeviceState &state)
{
    // Styles go in first, so the chart is handed a history that already carries them.
    applyOverviewHistoryStyles(state);
    m_view = overviewView(state);
    m_gainChart->setRecord(state.gainHistory, kGainChartMin, kGainChartMax);
}

QString OverviewPresenter::lineCurrentArrowName() const
{
    // No arrow is set when the line current is hidden, and then there is nothing to name.
    if (m_view.lineCurrentArrow.isEmpty())
        return QString();
    return m_view.lineCurrentArrow == QLatin1String("arrow-left") ? QStringLiteral("Current flows left")
                                                                  : QStringLiteral("Current flows right");
}

QVariantList OverviewPresenter::rfPowerBars() const
{
    QVariantList out;
    for (const auto &bar : m_view.rfPowerBars) {
        out.append(QVariantMap{{QStringLiteral("fraction"), kRfPowerScale.fraction(bar.end)},
                               {QStringLiteral("colour"), bar.colour}});
    }
    return out;
}

QVariantList OverviewPresenter::rfPowerLabels() const
{
    return labelList(kRfPowerScale);
}

double OverviewPresenter::beaconFraction() const
{
    // Without a reading this is the fraction of 0.0, a mere filler: beaconMarkerVisible() is false
    // then.
    return kBeaconScale.fraction(m_view.beaconLevel.value_or(0.0));
}

QVariantList OverviewPresenter::beaconLabels() const
{
    return labelList(kBeaconScale);
}
