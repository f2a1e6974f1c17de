#include "hwdiagnosticspresenter.h"

#include <QVariantMap>
#include <cmath>

namespace {

const QString kVolt = QStringLiteral("V");
const QString kAmpere = QStringLiteral("A");
const QString kWatt = QStringLiteral("W");

} // namespace

std::vector<InfoSectionView> hwDiagnosticsSections(const DeviceState &state)
{
    const SupplyRails &r = state.unit.rails;
    const bool fourway = state.family == TwProductFamilyEnum::tk2Sv2;
    std::vector<InfoSectionView> sections;

    InfoSectionView line{QStringLiteral("Line"), 0, {}};
    line.rows.push_back(InfoRow::fromReal(QStringLiteral("Line voltage"), r.lineVoltage, 2, kVolt));
    std::optional<double> power;
    if (r.lineVoltage && r.supplyCurrent)
        power = *r.lineVoltage * *r.supplyCurrent;
    line.rows.push_back(InfoRow::fromReal(QStringLiteral("Power usage"), power, 2, kWatt));
    if (!fourway) {
        // The sign of the pass current is shown by the arrow only.
        const bool reverse = r.passCurrent && *r.passCurrent < 0.0;
        const std::optional<double> magnitude = r.passCurrent ? std::optional<double>(std::abs(*r.passCurrent))
                                                              : std::nullopt;
        line.rows.push_back(InfoRow::fromReal(QStringLiteral("Pass current"), magnitude, 3,
                                              reverse ? QStringLiteral("A\u2192") : QStringLiteral("A\u2190")));
    }
    sections.push_back(std::move(line));

    if (state.unit.identity.hasOption(TwFittedOptions::vhfPass)) {
        InfoSectionView rf{QStringLiteral("RF Rails"), 0, {}};
        if (!fourway) {
            rf.rows = {
                InfoRow::fromReal(QStringLiteral("Uplink LNA"), r.uplinkLnaVoltage, 2, kVolt),
                InfoRow::fromReal(QStringLiteral("Uplink PA"), r.uplinkPaVoltage, 2, kVolt),
                InfoRow::fromReal(QStringLiteral("Uplink subsystem"), r.uplinkSubsystemCurrent, 3, kAmpere),
                InfoRow::fromReal(QString(), r.uplinkPower, 2, kWatt),
                InfoRow::fromReal(QStringLiteral("Downlink LNA"), r.downlinkLnaVoltage, 2, kVolt),
                InfoRow::fromReal(QStringLiteral("Downlink PA"), r.downlinkPaVoltage, 2, kVolt),
                InfoRow::fromReal(QStringLiteral("Downlink subsystem"), r.downlinkSubsystemCurrent, 3, kAmpere),
                InfoRow::fromReal(QString(), r.downlinkPower, 2, kWatt),
            };
        }
        rf.rows.push_back(InfoRow::fromReal(QStringLiteral("Radio"), r.radioVoltage, 2, kVolt));
        sections.push_back(std::move(rf));
    }

    InfoSectionView device{QStringLiteral("Device Rails"), 0, {}};
    device.rows = {
        InfoRow::fromReal(QStringLiteral("Supply current"), r.supplyCurrent, 3, kAmpere),
        InfoRow::fromReal(QStringLiteral("MCU"), r.mcuVoltage, 2, kVolt),
        InfoRow::fromReal(QStringLiteral("Minor SMPS"), r.minorSmpsVoltage, 2, kVolt),
    };
    if (fourway)
        device.rows.push_back(InfoRow::fromReal(QStringLiteral("Major SMPS"), r.majorSmpsVoltage, 2, kVolt));
    sections.push_back(std::move(device));

    const EnvironmentReadings &env = state.unit.environment;
    sections.push_back(
        {QStringLiteral("Environment"),
         8,
         {InfoRow::fromReal(QStringLiteral("Board temperature"), env.temperature, 1, QStringLiteral("\u00B0C")),
          InfoRow::fromReal(QStringLiteral("Board humidity"), env.humidity, 1, QStringLiteral("%"))}});
    return sections;
}

QVariantList infoSectionsToVariant(const std::vector<InfoSectionView> &sections)
{
    QVariantList out;
    for (const auto &section : sections) {
        out.append(QVariantMap{{QStringLiteral("title"), section.title},
                               {QStringLiteral("indent"), section.indent},
                               {QStringLiteral("rows"), infoRowsToVariant(section.rows)}});
    }
    return out;
}

HwDiagnosticsPresenter::HwDiagnosticsPresenter(QObject *parent) : ScreenPresenter(parent) {}

void HwDiagnosticsPresenter::rebuild(DeviceState &state)
{
    m_sections = infoSectionsToVariant(hwDiagnosticsSections(state));
}
