/*
 * Holds the finished contents of the Overview screen as plain data and exposes them to QML one
 * property at a time. overviewView() fills an OverviewView from the device record, rebuild()
 * stores it in m_view, and the getters for changing values read that copy, not the record. Each
 * banner is split into a visibility property and value properties that fall back to an empty or -1
 * value. The chart model is separate: one long-lived object that rebuild() supplies with the gain
 * history.
 */
#pragma once

#include "screens/gauges.h"
#include "screens/historychartmodel.h"
#include "screens/screenpresenter.h"
#include "screens/statuschip.h"
#include "views/screentext.h"

#include <QColor>
#include <QString>
#include <QVariantList>
#include <optional>
#include <QtQmlIntegration>

// A coloured strip at the top of the Overview that leads to another screen.
struct OverviewBanner
{
    QString text;
    QString icon; // icon name under assets/icons
    QColor background;
    QColor foreground;
    // The alarm banners carry 4 here and the firmware banner 9.
    int targetTab; // workspace tab index of the screen it leads to
};

// Everything the Overview shows, decided from the device record.
struct OverviewView
{
    // Holds the most severe alarm present and is empty when there is none.
    std::optional<OverviewBanner> alarmBanner;
    // Set when the unit's firmware is older than the image in the record; it can be present
    // together with the alarm banner.
    std::optional<OverviewBanner> firmwareBanner;

    // Path inside the Qt resources, without the "qrc:/" that renderSource() puts in front.
    QString renderAsset;
    // The device name, or words made from the unique id when the name is absent or empty.
    QString title;
    QString productName;
    QString uptimeText;
    QString lineVoltageText;
    // False for the tk2Sv2 family; the two strings below then stay empty.
    bool showLineCurrent = false;
    QString lineCurrentText;
    QString lineCurrentArrow; // icon name

    // Set by product family alone, bda or mx2, not by what the record holds on the amplifier.
    bool showAmplifier = false;
    StatusChip gainChip;
    QString modeText;
    // The end of each bar is a value on the RF power scale; the presenter turns it into a fraction
    // of the track.
    std::vector<GaugeBar> rfPowerBars;

    // Depends on the vhfPass option being fitted.
    bool showVhf = false;
    StatusChip vhfChip;
    // True only while the VHF network is tracking, so it can be false while a level is still held
    // below.
    bool showBeaconGauge = false;
    // Empty when no level was read or the number was not finite.
    std::optional<double> beaconLevel;
};

// Leaves the record unchanged and needs no presenter, so it can be called on its own.
OverviewView overviewView(const DeviceState &state);
std::optional<OverviewBanner> alarmBanner(const AlarmSummary &alarms);
StatusChip vhfStatusChip(const VhfNetwork &vhf);

// Series styles of the gain history and bands of the RF power history that the Overview
// keeps in the record.
void applyOverviewHistoryStyles(DeviceState &state);

// The Overview screen.
class OverviewPresenter : public ScreenPresenter
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool alarmBannerVisible READ alarmBannerVisible NOTIFY changed)
    Q_PROPERTY(QString alarmBannerText READ alarmBannerText NOTIFY changed)
    Q_PROPERTY(QString alarmBannerIcon READ alarmBannerIcon NOTIFY changed)
    Q_PROPERTY(QColor alarmBannerColour READ alarmBannerColour NOTIFY changed)
    Q_PROPERTY(QColor alarmBannerTextColour READ alarmBannerTextColour NOTIFY changed)
    Q_PROPERTY(int alarmBannerTarget READ alarmBannerTarget NOTIFY changed)
    Q_PROPERTY(bool firmwareBannerVisible READ firmwareBannerVisible NOTIFY changed)
    Q_PROPERTY(QString firmwareBannerText READ firmwareBannerText NOTIFY changed)
    Q_PROPERTY(QString firmwareBannerIcon READ firmwareBannerIcon NOTIFY changed)
    Q_PROPERTY(QColor firmwareBannerColour READ firmwareBannerColour NOTIFY changed)
    Q_PROPERTY(int firmwareBannerTarget READ firmwareBannerTarget NOTIFY changed)

    Q_PROPERTY(QString renderSource READ renderSource NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString productName READ productName NOTIFY changed)
    Q_PROPERTY(QString uptimeText READ uptimeText NOTIFY changed)
    Q_PROPERTY(QString lineVoltageText READ lineVoltageText NOTIFY changed)
    Q_PROPERTY(bool lineCurrentVisible READ lineCurrentVisible NOTIFY changed)
    Q_PROPERTY(QString lineCurrentText READ lineCurrentText NOTIFY changed)
    Q_PROPERTY(QString lineCurrentArrow READ lineCurrentArrow NOTIFY changed)
    Q_PROPERTY(QString lineCurrentArrowName READ lineCurrentArrowName NOTIFY changed)

    Q_PROPERTY(bool amplifierVisible READ amplifierVisible NOTIFY changed)
    Q_PROPERTY(QString gainChipText READ gainChipText NOTIFY changed)
    Q_PROPERTY(QColor gainChipColour READ gainChipColour NOTIFY changed)
    Q_PROPERTY(QString modeText READ modeText NOTIFY changed)
    // [{fraction, colour}] in drawing order; fractions of the track from its left end.
    Q_PROPERTY(QVariantList rfPowerBars READ rfPowerBars NOTIFY changed)
    Q_PROPERTY(QVariantList rfPowerLabels READ rfPowerLabels CONSTANT)
    Q_PROPERTY(HistoryChartModel *gainChart READ gainChart CONSTANT)

    Q_PROPERTY(bool vhfVisible READ vhfVisible NOTIFY changed)
    Q_PROPERTY(QString vhfChipText READ vhfChipText NOTIFY changed)
    Q_PROPERTY(QColor vhfChipColour READ vhfChipColour NOTIFY changed)
    Q_PROPERTY(bool beaconGaugeVisible READ beaconGaugeVisible NOTIFY changed)
    Q_PROPERTY(double beaconFraction READ beaconFraction NOTIFY changed)
    Q_PROPERTY(bool beaconMarkerVisible READ beaconMarkerVisible NOTIFY changed)
    Q_PROPERTY(QVariantList beaconLabels READ beaconLabels CONSTANT)
public:
    // Fixed limits of the gain chart, passed on with the history at each rebuild().
    static constexpr double kGainChartMin = 6.0;
    static constexpr double kGainChartMax = 26.0;

    explicit OverviewPresenter(QObject *parent = nullptr);

    const OverviewView &view() const { return m_view; }

    bool alarmBannerVisible() const { return m_view.alarmBanner.has_value(); }
    QString alarmBannerText() const { return m_view.alarmBanner ? m_view.alarmBanner->text : QString(); }
    QString alarmBannerIcon() const { return m_view.alarmBanner ? m_view.alarmBanner->icon : QString(); }
    QColor alarmBannerColour() const { return m_view.alarmBanner ? m_view.alarmBanner->background : QColor(); }
    QColor alarmBannerTextColour() const { return m_view.alarmBanner ? m_view.alarmBanner->foreground : QColor(); }
    // -1 stands for no banner and is not a tab index, so check alarmBannerVisible() first.
    int alarmBannerTarget() const { return m_view.alarmBanner ? m_view.alarmBanner->targetTab : -1; }
    bool firmwareBannerVisible() const { return m_view.firmwareBanner.has_value(); }
    QString firmwareBannerText() const { return m_view.firmwareBanner ? m_view.firmwareBanner->text : QString(); }
    QString firmwareBannerIcon() const { return m_view.firmwareBanner ? m_view.firmwareBanner->icon : QString(); }
    QColor firmwareBannerColour() const { return m_view.firmwareBanner ? m_view.firmwareBanner->background : QColor(); }
    int firmwareBannerTarget() const { return m_view.firmwareBanner ? m_view.firmwareBanner->targetTab : -1; }

    QString renderSource() const
    {
        // An empty asset stays empty: a bare "qrc:/" would be taken for something to load.
        return m_view.renderAsset.isEmpty() ? QString() : QStringLiteral("qrc:/") + m_view.renderAsset;
    }
    QString title() const { return m_view.title; }
    QString productName() const { return m_view.productName; }
    QString uptimeText() const { return m_view.uptimeText; }
    QString lineVoltageText() const { return m_view.lineVoltageText; }
    bool lineCurrentVisible() const { return m_view.showLineCurrent; }
    QString lineCurrentText() const { return m_view.lineCurrentText; }
    QString lineCurrentArrow() const { return m_view.lineCurrentArrow; }
    QString lineCurrentArrowName() const;

    bool amplifierVisible() const { return m_view.showAmplifier; }
    QString gainChipText() const { return m_view.gainChip.text; }
    QColor gainChipColour() const { return m_view.gainChip.colour; }
    QString modeText() const { return m_view.modeText; }
    QVariantList rfPowerBars() const;
    QVariantList rfPowerLabels() const;
    // The pointer stays the same for the presenter's life, which is what lets the property be
    // CONSTANT; only the model's contents change.
    HistoryChartModel *gainChart() const { return m_gainChart; }

    bool vhfVisible() const { return m_view.showVhf; }
    QString vhfChipText() const { return m_view.vhfChip.text; }
    QColor vhfChipColour() const { return m_view.vhfChip.colour; }
    bool beaconGaugeVisible() const { return m_view.showBeaconGauge; }
    double beaconFraction() const;
    // Separate from the gauge's visibility: while tracking without a reading, the gauge shows and
    // the marker does not.
    bool beaconMarkerVisible() const { return m_view.beaconLevel.has_value(); }
    QVariantList beaconLabels() const;

protected:
    void rebuild(DeviceState &state) override;

private:
    OverviewView m_view;
    // Created in the constructor with the presenter as parent, which deletes it.
    HistoryChartModel *m_gainChart;
};
