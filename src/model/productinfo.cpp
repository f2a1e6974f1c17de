/*
 * Derives a product's type name and picture path from its part number, and for the picture also
 * from the family, auxiliary board type and fitted options. Both functions strip the series text
 * and match what is left against model prefixes. productRenderAsset() lets the decoded enums
 * choose the model where they can and turns to the part number text only after that. Input that
 * matches nothing ends in "-" or the UNKNOWN picture.
 */
#include "productinfo.h"

#include <algorithm>

namespace {

QString stripSeries(QString partNumber)
{
    // remove() deletes every occurrence, wherever it stands, and is case-sensitive.
    // "KV480-MX2-V75" becomes "MX2-V75"; a number without one of these series comes back
    // unchanged.
    for (const char *series : {"NORVIK-", "MERLO-", "HX-", "KV480-"})
        partNumber.remove(QLatin1String(series));
    return partNumber;
}

QString renderPath(const QString &name)
{
    return QStringLiteral("assets/renders/%1_rendered.png").arg(name);
}

const QString kUnknownRender = QStringLiteral("assets/renders/UNKNOWN_rendered.png");

bool has(const std::vector<TwFittedOptions> &options, TwFittedOptions option)
{
    return std::find(options.begin(), options.end(), option) != options.end();
}

// Line amplifier pictures: H-series units (HX, NORVIK) share the NORVIK ones.
QString amplifierRender(const QString &model, bool hSeries)
{
    // Everything outside the H-series gets a MERLO picture, KV480 numbers included: "MXN2" gives
    // "assets/renders/MERLO-MXN2-V75_rendered.png".
    return renderPath((hSeries ? QStringLiteral("NORVIK-") : QStringLiteral("MERLO-")) + model
                      + QStringLiteral("-V75"));
}

QString quadPortSeries(const QString &partNumber, bool hSeries)
{
    if (hSeries)
        return QStringLiteral("HX");
    if (partNumber.startsWith(QLatin1String("MERLO")))
        return QStringLiteral("MERLO");
    // Also the answer for a number that names no series at all.
    return QStringLiteral("KV480");
}

} // namespace

QString productTypeName(const std::optional<QString> &partNumber)
{
    if (!partNumber)
        return QStringLiteral("-");
    const QString rest = stripSeries(*partNumber);
    // The dash belongs to each prefix, so "MX-" cannot match "MX2-V75" and the order of the rows
    // does not matter.
    static const std::pair<const char *, const char *> kModels[] = {
        {"MX-", "Coaxer"},    {"MX2-", "Coaxer2"},  {"MXN-", "Coaxer+Ethernet"}, {"MXN2-", "Coaxer2+Ethernet"},
        {"TK2-", "FourWay2"}, {"SV2-", "Relayer2"},
    };
    for (const auto &[prefix, name] : kModels) {
        if (rest.startsWith(QLatin1String(prefix)))
            return QString::fromLatin1(name);
    }
    return QStringLiteral("-");
}

QString productRenderAsset(const std::optional<QString> &partNumber, TwProductFamilyEnum family,
                           TwAuxBrdType auxBoardType, const std::vector<TwFittedOptions> &fittedOptions)
{
    const QString whole = partNumber.value_or(QString());
    // Tested on the whole number, because stripSeries() removes the very text looked for here. An
    // absent number is empty and counts as not H-series.
    const bool hSeries = whole.startsWith(QLatin1String("HX")) || whole.startsWith(QLatin1String("NORVIK"));

    // The fitted options settle model and variant, and this branch always returns. An H-series
    // unit with eocRepeat gives HX-SV2-DC, and NORVIK-SV2-POE once poeCtrl is fitted too; vhfPass
    // matters only outside the H-series.
    if (family == TwProductFamilyEnum::tk2Sv2) {
        const bool eoc = has(fittedOptions, TwFittedOptions::eocRepeat);
        const bool poe = has(fittedOptions, TwFittedOptions::poeCtrl);
        const QString model = eoc ? QStringLiteral("SV2") : QStringLiteral("TK2");
        const QString variant = poe ? QStringLiteral("POE") : QStringLiteral("DC");
        QString series;
        if (hSeries)
            series = poe ? QStringLiteral("NORVIK") : QStringLiteral("HX");
        else if (has(fittedOptions, TwFittedOptions::vhfPass))
            series = QStringLiteral("MERLO");
        else
            series = QStringLiteral("KV480");
        return renderPath(series + QLatin1Char('-') + model + QLatin1Char('-') + variant);
    }

    // With an unknown board type, MX and MXN cannot be told apart, so the part number decides
    // further down. Every known type other than led selects the N model.
    if ((family == TwProductFamilyEnum::mx2 || family == TwProductFamilyEnum::bda)
        && auxBoardType != TwAuxBrdType::unknown) {
        const bool led = auxBoardType == TwAuxBrdType::led;
        QString model;
        if (family == TwProductFamilyEnum::mx2)
            model = led ? QStringLiteral("MX2") : QStringLiteral("MXN2");
        else
            model = led ? QStringLiteral("MX") : QStringLiteral("MXN");
        return amplifierRender(model, hSeries);
    }

    // Catches the absent part number as well, which is an empty string by now.
    if (whole.size() <= 3)
        return kUnknownRender;
    const QString rest = stripSeries(whole);
    // Longer names come first: these prefixes have no dash, so "MX" would also match "MXN2-V75"
    // and "MX2-V75".
    for (const char *model : {"MXN2", "MXN", "MX2", "MX"}) {
        if (rest.startsWith(QLatin1String(model)))
            return amplifierRender(QString::fromLatin1(model), hSeries);
    }
    // "KV480-SV2-DC" is "SV2-DC" here and "DC" after the next removal, which leads to the
    // KV480-SV2-DC picture.
    if (rest.startsWith(QLatin1String("SV2"))) {
        QString variantPart = rest;
        variantPart.remove(QLatin1String("SV2-"));
        QString variant;
        if (variantPart.startsWith(QLatin1String("POE")))
            variant = QStringLiteral("POE");
        else if (variantPart.startsWith(QLatin1String("DC")))
            variant = QStringLiteral("DC");
        else
            return kUnknownRender;
        return renderPath(quadPortSeries(whole, hSeries) + QStringLiteral("-SV2-") + variant);
    }
    if (rest.startsWith(QLatin1String("TK2"))) {
        QString variantPart = rest;
        variantPart.remove(QLatin1String("TK2-"));
        if (variantPart.startsWith(QLatin1String("DC")))
            return renderPath(quadPortSeries(whole, hSeries) + QStringLiteral("-TK2-DC"));
        // A quad-port POE part number of unknown family: the POE picture of its series,
        // with the naming of the tk2Sv2 table (H-series POE units use NORVIK pictures).
        if (variantPart.startsWith(QLatin1String("POE"))) {
            const QString series = hSeries ? QStringLiteral("NORVIK") : quadPortSeries(whole, false);
            return renderPath(series + QStringLiteral("-TK2-POE"));
        }
    }
    return kUnknownRender;
}
