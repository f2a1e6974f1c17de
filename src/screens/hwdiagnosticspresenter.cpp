/*
 * Builds the hardware diagnostics screen as titled sections of rows and converts them to variant
 * lists for QML. hwDiagnosticsSections chooses sections and rows by product family and fitted
 * options, and rebuild replaces the stored list with its result. Most rows are looked up by a
 * field path through valueRow; power usage and pass current are worked out here from the rail
 * readings.
 */
#include "hwdiagnosticspresenter.h"

#include <QVariantMap>
#include <cmath>

namespace {

// A supply rail under the screen's label, with the unit and decimals of the table of values.
InfoRow rail(const char *label, const char *field, const DeviceState &state)
{
    // The field becomes the end of a path, so "mcuVoltage" asks for "unit.rails.mcuVoltage"; a
    // name passed in has to match that path exactly.
    return valueRow(QString::fromUtf8(label), QStringLiteral("unit.rails.") + QString::fromUtf8(field), state);
}

} // namespace

std::vector<InfoSectionView> hwDiagnosticsSections(const DeviceState &state)
{
    const SupplyRails &r = state.unit.rails;
    // This family gets no pass current and no uplink or downlink rows, but has a Major SMPS row of
    // its own.
    const bool fourway = state.family == TwProductFamilyEnum::tk2Sv2;
    std::vector<InfoSectionView> sections;

    InfoSectionView line{QStringLiteral("Line"), 0, {}};
    line.rows.push_back(rail("Line voltage", "lineVoltage", state));
    std::optional<double> power;
    // The power stays absent unless both readings are present; 24 V and 0.5 A give 12 W.
    if (r.lineVoltage && r.supplyCurrent)
        power = *r.lineVoltage * *r.supplyCurrent;
    line.rows.push_back(InfoRow::fromReal(QStringLiteral("Power usage"), power, 2, QStringLiteral("W")));
    if (!fourway) {
        // The sign of the pass current is shown by the arrow only.
        const bool reverse = r.passCurrent && *r.passCurrent < 0.0;
        // A pass current of -0.25 shows as 0.25 with the right arrow. An absent one stays absent
        // and takes the left arrow, since reverse is then false.
        const std::optional<double> magnitude = r.passCurrent ? std::optional<double>(std::abs(*r.passCurrent))
                                                              : std::nullopt;
        line.rows.push_back(InfoRow::fromReal(QStringLiteral("Pass current"), magnitude, 3,
                                              reverse ? QStringLiteral("A\u2192") : QStringLiteral("A\u2190")));
    }
    sections.push_back(std::move(line));

    // Without this option the whole section goes, the Radio row included; with it, the tk2Sv2
    // family still gets a section holding only Radio.
    if (state.unit.identity.hasOption(TwFittedOptions::vhfPass)) {
        InfoSectionView rf{QStringLiteral("RF Rails"), 0, {}};
        if (!fourway) {
            // The two power rows have an empty label because they continue the subsystem row above
            // them, so the order of this list matters.
            rf.rows = {
                rail("Uplink LNA", "uplinkLnaVoltage", state),
                rail("Uplink PA", "uplinkPaVoltage", state),
                rail("Uplink subsystem", "uplinkSubsystemCurrent", state),
                rail("", "uplinkPower", state),
                rail("Downlink LNA", "downlinkLnaVoltage", state),
                rail("Downlink PA", "downlinkPaVoltage", state),
                rail("Downlink subsystem", "downlinkSubsystemCurrent", state),
                rail("", "downlinkPower", state),
            };
        }
        rf.rows.push_back(rail("Radio", "radioVoltage", state));
        sections.push_back(std::move(rf));
    }

    InfoSectionView device{QStringLiteral("Device Rails"), 0, {}};
    device.rows = {
        rail("Supply current", "supplyCurrent", state),
        rail("MCU", "mcuVoltage", state),
        rail("Minor SMPS", "minorSmpsVoltage", state),
    };
    if (fourway)
        device.rows.push_back(rail("Major SMPS", "majorSmpsVoltage", state));
    sections.push_back(std::move(device));

    // These paths lie under "unit.environment.", outside the prefix that rail adds, so valueRow is
    // called directly.
    sections.push_back(
        {QStringLiteral("Environment"),
         8,
         {valueRow(QStringLiteral("Board temperature"), QStringLiteral("unit.environment.temperature"), state),
          valueRow(QStringLiteral("Board humidity"), QStringLiteral("unit.environment.humidity"), state)}});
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
    // Only stores the new list; the changed signal that the sections property depends on is not
    // emitted in this method.
    m_sections = infoSectionsToVariant(hwDiagnosticsSections(state));
}
