#pragma once

#include "screens/historychartmodel.h"
#include "screens/statuschip.h"
#include "views/screentext.h"
#include "screens/settingrow.h"
#include "screens/settingspresenter.h"

#include <QVariantList>
#include <vector>
#include <QtQmlIntegration>

// Everything the Amplifier screen shows, decided from the record and the screen's state.
struct AmplifierView
{
    StatusChip gainChip;
    QString modeText;
    std::vector<InfoRow> gainRows;
    std::vector<InfoRow> rfPowerRows;
    QString gainFloorText;        // current, "-" when absent
    QString pendingGainFloorText; // empty when absent
    bool gainFloorLocked = true;
    QString gainFloorLockReason; // why it is locked, or empty
};

AmplifierView amplifierView(const DeviceState &state, bool beaconRowsHidden, bool applying);
// "Auto", "Pilot (fallback)", the algorithm's display text, or "-".
QString amplifierModeText(const GainControl &gainControl);
// A detector reading: "3.5", "less than -10.0", "more than 9.0", or "-".
QString rfPowerText(const RfPowerReading &reading);
// The series styles and (with all four thresholds) the bands the Amplifier's charts draw.
void applyAmplifierHistoryStyles(DeviceState &state);

// The Amplifier screen: gain control, composite RF power and the downlink gain floor.
class AmplifierPresenter : public SettingsPresenter
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString gainChipText READ gainChipText NOTIFY changed)
    Q_PROPERTY(QColor gainChipColour READ gainChipColour NOTIFY changed)
    Q_PROPERTY(QVariantList gainRows READ gainRows NOTIFY changed)
    Q_PROPERTY(QVariantList rfPowerRows READ rfPowerRows NOTIFY changed)
    Q_PROPERTY(bool beaconRowsHidden READ beaconRowsHidden NOTIFY changed)
    Q_PROPERTY(bool applying READ applying NOTIFY changed)
    Q_PROPERTY(HistoryChartModel *gainChart READ gainChart CONSTANT)
    Q_PROPERTY(HistoryChartModel *rfPowerChart READ rfPowerChart CONSTANT)
    Q_PROPERTY(SettingTextRow *gainFloorRow READ gainFloorRow CONSTANT)
public:
    static constexpr double kGainChartMin = 6.0;
    static constexpr double kGainChartMax = 26.0;
    static constexpr double kRfChartMin = -11.0;
    static constexpr double kRfChartMax = 11.0;

    explicit AmplifierPresenter(QObject *parent = nullptr);

    const AmplifierView &view() const { return m_view; }
    QString gainChipText() const { return m_view.gainChip.text; }
    QColor gainChipColour() const { return m_view.gainChip.colour; }
    QVariantList gainRows() const;
    QVariantList rfPowerRows() const;
    bool beaconRowsHidden() const { return m_beaconRowsHidden; }
    bool applying() const { return m_applying; }
    HistoryChartModel *gainChart() const { return m_gainChart; }
    HistoryChartModel *rfPowerChart() const { return m_rfPowerChart; }
    SettingTextRow *gainFloorRow() const { return m_gainFloorRow; }

    // A tap on the gain-control table.
    Q_INVOKABLE void toggleBeaconRows();

protected:
    void rebuild(DeviceState &state) override;

private:
    void saveGainFloor(const QString &text, SettingRow::Completion done);

    AmplifierView m_view;
    bool m_beaconRowsHidden = true;
    bool m_applying = false;
    HistoryChartModel *m_gainChart;
    HistoryChartModel *m_rfPowerChart;
    SettingTextRow *m_gainFloorRow;
};
