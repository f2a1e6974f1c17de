/*
 * Turns the amplifier part of the device state into rows, a lock reason and two charts, and sends
 * a new gain floor to the unit. amplifierView and the text functions only compute from their
 * arguments; rebuild hands the results to the charts and the setting row. A save sets m_applying,
 * which keeps the row locked in each rebuild until the write's callback clears it and asks for the
 * values again.
 */
#include "amplifierpresenter.h"

#include "views/lockreasons.h"
#include "session/devicesession.h"
#include "session/modelcontroller.h"
#include "screens/screencolours.h"

#include <QPointer>

namespace {

const QString kDb = QStringLiteral("dB");
const QString kDbm = QStringLiteral("dBm");
const QColor kBrand = QColor::fromRgba(0xFF002D72);
const QColor kDarkYellow = QColor::fromRgba(0xFFF57F17);
const QColor kBandRed = QColor::fromRgba(0xFFFF0000);

} // namespace

// Checks the algorithm against the switch position. With algorithm pilot, the switch at pilot
// gives the plain name, at auto_ it gives "Pilot (fallback)" and elsewhere a dash; auto_ needs the
// switch at auto_ too. Manual and shutdown ignore the switch.
QString amplifierModeText(const GainControl &gc)
{
    using A = TwGainCtrlAlgorithmEnum;
    using P = TwGainCtrlSwPosEnum;
    switch (gc.algorithm) {
    case A::manual:
    case A::shutdown:
        return enumText(gc.algorithm);
    case A::pilot:
        if (gc.switchPosition == P::pilot)
            return enumText(gc.algorithm);
        if (gc.switchPosition == P::auto_)
            return QStringLiteral("Pilot (fallback)");
        return QStringLiteral("-");
    case A::auto_:
        return gc.switchPosition == P::auto_ ? QStringLiteral("Auto") : QStringLiteral("-");
    case A::unknown:
        break;
    }
    return QStringLiteral("-");
}

// The sample state tells how to take the number: 12.3 with outOfRangeLow gives "less than 12.3".
// An unknown state gives a dash even when a power is present.
QString rfPowerText(const RfPowerReading &reading)
{
    using S = TwRfPowerLastSampleStateEnum;
    const QString value = realText(reading.power, 1);
    // Without this an absent power could come out as "less than -".
    if (value == QLatin1String("-"))
        return value;
    switch (reading.lastSampleState) {
    case S::inRange:
        return value;
    case S::outOfRangeLow:
        return QStringLiteral("less than ") + value;
    case S::outOfRangeHigh:
        return QStringLiteral("more than ") + value;
    case S::unknown:
        break;
    }
    return QStringLiteral("-");
}

AmplifierView amplifierView(const DeviceState &state, bool beaconRowsHidden, bool applying)
{
    const GainControl &gc = state.amplifier.gainControl;
    AmplifierView v;
    v.gainChip = gainControlChip(gc.agcState, gc.algorithm, gc.switchPosition);
    v.modeText = amplifierModeText(gc);
    v.gainRows = {InfoRow{QStringLiteral("Mode"), v.modeText, std::nullopt},
                  InfoRow::fromReal(QStringLiteral("Downlink gain"), gc.downlink.gain, 1, kDb),
                  InfoRow::fromReal(QStringLiteral("Uplink gain"), gc.uplink.gain, 1, kDb)};
    if (gc.algorithm == TwGainCtrlAlgorithmEnum::auto_ && !beaconRowsHidden) {
        v.gainRows.push_back(InfoRow::fromReal(QStringLiteral("Beacon target"), gc.beaconTarget, 1, kDbm));
        v.gainRows.push_back(
            InfoRow::fromReal(QStringLiteral("Beacon input level"), state.network.vhf.beaconInputLevel, 1, kDbm));
    }
    if (gc.algorithm == TwGainCtrlAlgorithmEnum::pilot)
        v.gainRows.push_back(InfoRow::fromReal(QStringLiteral("RF power target"), gc.rfPowerTarget, 1, kDbm));

    const RfPower &rf = state.amplifier.rfPower;
    v.rfPowerRows = {InfoRow{QStringLiteral("Input (downlink)"), rfPowerText(rf.input), kDbm},
                     InfoRow{QStringLiteral("Output (downlink)"), rfPowerText(rf.output), kDbm}};

    v.gainFloorText = realText(gc.downlink.gainFloor, 1);
    // An empty text stands for no pending value, where a dash would look like one.
    v.pendingGainFloorText = gc.downlink.pendingGainFloor ? realText(gc.downlink.pendingGainFloor, 1) : QString();
    // Either condition locks the floor. If both hold, the unit that cannot be written to gives the
    // reason, since it would still lock the row after the save ends.
    v.gainFloorLocked = applying || !state.gainSettingsWritable;
    if (!state.gainSettingsWritable)
        v.gainFloorLockReason = LockReason::demoUnit();
    else if (applying)
        v.gainFloorLockReason = LockReason::applying();
    return v;
}

void applyAmplifierHistoryStyles(DeviceState &state)
{
    state.gainHistory.setStyle(kDownlinkSeries, argb(ScreenColour::red), 3.0);
    state.gainHistory.setStyle(kUplinkSeries, argb(ScreenColour::cyan), 2.0);
    state.rfPowerHistory.setStyle(kOutputDownlinkSeries, argb(kBrand), 2.0);
    // Three of the thresholds are dereferenced below, so no bands are set unless all are there.
    // The bands join without gaps: with t1 = 10, t3 = 20 and t4 = 25, green runs from 10 to 20,
    // yellow from 20 to 25, and red fills both ends of the chart.
    const RfPowerThresholds &t = state.amplifier.thresholds;
    if (!t.allPresent())
        return;
    state.rfPowerHistory.setBands({{AmplifierPresenter::kRfChartMin, *t.t1, argb(translucent(kBandRed))},
                                   {*t.t1, *t.t3, argb(translucent(ScreenColour::green))},
                                   {*t.t3, *t.t4, argb(translucent(kDarkYellow))},
                                   {*t.t4, AmplifierPresenter::kRfChartMax, argb(translucent(kBandRed))}});
}

AmplifierPresenter::AmplifierPresenter(QObject *parent)
    : SettingsPresenter(parent), m_gainChart(new HistoryChartModel(this)), m_rfPowerChart(new HistoryChartModel(this)),
      m_gainFloorRow(new SettingTextRow(
          QStringLiteral("Downlink gain floor (dB)"), validateGainFloor,
          [this](const QString &text, SettingRow::Completion done) { saveGainFloor(text, std::move(done)); }, this))
{
    // Locked until a rebuild brings values and finds a session.
    m_gainFloorRow->setLocked(true);
}

QVariantList AmplifierPresenter::gainRows() const
{
    return infoRowsToVariant(m_view.gainRows);
}

QVariantList AmplifierPresenter::rfPowerRows() const
{
    return infoRowsToVariant(m_view.rfPowerRows);
}

void AmplifierPresenter::toggleBeaconRows()
{
    m_beaconRowsHidden = !m_beaconRowsHidden;
    redraw();
}

void AmplifierPresenter::rebuild(DeviceState &state)
{
    // Styles and bands go onto the records before the charts are given them.
    applyAmplifierHistoryStyles(state);
    m_view = amplifierView(state, m_beaconRowsHidden, m_applying);
    m_gainChart->setRecord(state.gainHistory, kGainChartMin, kGainChartMax);
    m_rfPowerChart->setRecord(state.rfPowerHistory, kRfChartMin, kRfChartMax);
    m_gainFloorRow->setValues(m_view.gainFloorText, m_view.pendingGainFloorText, m_view.gainFloorLocked || !session());
    m_gainFloorRow->setLockReason(m_view.gainFloorLockReason);
}

void AmplifierPresenter::saveGainFloor(const QString &text, SettingRow::Completion done)
{
    ScreenSession *screenSession = session();
    DeviceState *state = device();
    if (!screenSession || !state) {
        // done is called on this path too, so the row is not left waiting for an answer.
        done();
        return;
    }
    // The row locks and shows the value being saved.
    state->amplifier.gainControl.downlink.pendingGainFloor = text.toDouble();
    // Set before redraw, so that a view built from it is locked.
    m_applying = true;
    redraw();
    DeviceSession &deviceSession = screenSession->session();
    screenSession->write(&ModelController::writeGainFloor, {{QStringLiteral("gain-floor"), text}},
                         QStringLiteral("Amplifier screen"),
                         [self = QPointer(this), &deviceSession, done](TwModelControllerError) {
                             // The presenter may be destroyed while the write runs. The row is its
                             // child and goes with it, so done is not called either.
                             if (!self)
                                 return;
                             // The same steps follow success and failure: clear the flag, then ask
                             // for the values again, so the screen can show what the unit holds
                             // and not what was typed. The controller can be gone by now, in which
                             // case the reads are skipped.
                             self->m_applying = false;
                             if (ModelController *controller = deviceSession.controller()) {
                                 const auto ignore = [](std::optional<TwModbusAdapterError>) {};
                                 controller->readGainStatus(ignore);
                                 controller->readRfPower(ignore);
                                 controller->readGainSettings(ignore);
                                 controller->readRfThresholds(ignore);
                             }
                             self->showApplyingChanges();
                             self->redraw();
                             done();
                         });
}
