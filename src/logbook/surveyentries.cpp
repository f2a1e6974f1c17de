/*
 * Holds the one table of the quantities a survey follows, with lookups by enum value and by key,
 * and splits the command line's name for a line. The table lives as long as the program, so
 * references into it stay good.
 */
#include "surveyentries.h"

const std::vector<SurveyQuantityInfo> &surveyQuantities()
{
    static const std::vector<SurveyQuantityInfo> kQuantities = {
        {SurveyQuantity::lineVoltage, "line-voltage", "unit.rails.lineVoltage", false},
        {SurveyQuantity::rfInput, "rf-input", "amplifier.rfPower.input.power", false},
        {SurveyQuantity::rfOutput, "rf-output", "amplifier.rfPower.output.power", false},
        {SurveyQuantity::downlinkGain, "downlink-gain", "amplifier.gainControl.downlink.gain", true},
        {SurveyQuantity::uplinkGain, "uplink-gain", "amplifier.gainControl.uplink.gain", true},
        {SurveyQuantity::beaconLevel, "beacon", "network.vhf.beaconInputLevel", false},
        {SurveyQuantity::temperature, "temperature", "unit.environment.temperature", false},
    };
    return kQuantities;
}

const SurveyQuantityInfo &surveyQuantity(SurveyQuantity quantity)
{
    // The enum value is the index, so the table must keep the order of SurveyQuantity: rfOutput is
    // 2 and finds the third row.
    return surveyQuantities().at(std::size_t(quantity));
}

std::optional<SurveyQuantity> surveyQuantityByKey(const QString &key)
{
    for (const SurveyQuantityInfo &info : surveyQuantities()) {
        if (key == QLatin1String(info.key))
            return info.quantity;
    }
    return std::nullopt;
}

std::optional<LineName> parseLineName(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    // "A/B/C" gives three parts and "A" one; both are refused.
    if (parts.size() != 2)
        return std::nullopt;
    LineName name{parts[0].trimmed(), parts[1].trimmed()};
    if (name.site.isEmpty() || name.line.isEmpty())
        return std::nullopt;
    return name;
}
