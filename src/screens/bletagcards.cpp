/*
 * Turns one BLE tag report into the badge, text lines and RSSI box of a card, keeping no state
 * between calls. bleTagCard fills what all kinds share, the RSSI text and the MAC line, and then
 * picks the rest by tag type. The helpers above it turn raw bytes into hex and a pair of RSSI
 * readings into metres, with "-" where a distance cannot be worked out.
 */
#include "bletagcards.h"

#include "views/valuetext.h"

#include <QStringList>
#include <cmath>

namespace {

constexpr std::size_t kMacBytes = 6;
constexpr std::size_t kUuidBytes = 16;

QString hexByte(std::uint8_t b)
{
    // The fixed width and zero fill keep two digits per byte, so 10 gives "0a"; without them
    // joined bytes could not be told apart.
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
}

QString distanceText(std::optional<int> factory, std::optional<int> rssi, double (*distance)(int, int))
{
    // Absence is tested on the optional, not the value, so a reading of 0 still counts.
    if (!factory || !rssi)
        return QStringLiteral("-");
    return QString::number(distance(*factory, *rssi), 'f', 1) + QLatin1Char('m');
}

BleTagField field(const char *label, const QString &value)
{
    return {QString::fromUtf8(label), value};
}

} // namespace

QString bleMacText(const Bytes &mac)
{
    if (mac.empty())
        return QStringLiteral("-");
    QStringList parts;
    for (std::uint8_t b : mac)
        parts << hexByte(b).toUpper();
    // Four bytes received end as "C4:7C:8D:6A:-:-". More than six are all shown, as nothing is cut
    // off.
    while (std::size_t(parts.size()) < kMacBytes)
        parts << QStringLiteral("-");
    return parts.join(QLatin1Char(':'));
}

QString bleUuidText(const Bytes &uuid)
{
    // The exact length matters beyond layout: the grouping loop below reads 16 bytes without
    // checking its position.
    if (uuid.size() != kUuidBytes)
        return uuid.empty() ? QString()
                            : bleHexText(uuid) + (uuid.size() < kUuidBytes ? QStringLiteral(" -") : QString());
    // Sizes are in bytes, so 4 gives eight hex digits; they must add up to kUuidBytes.
    static constexpr int kGroups[] = {4, 2, 2, 2, 6};
    QStringList groups;
    std::size_t at = 0;
    for (int size : kGroups) {
        QString group;
        for (int i = 0; i < size; ++i)
            group += hexByte(uuid[at++]);
        groups << group;
    }
    return groups.join(QLatin1Char('-'));
}

QString bleHexText(const Bytes &bytes)
{
    QString text;
    for (std::uint8_t b : bytes)
        text += hexByte(b);
    return text;
}

double ibeaconDistance(int factoryRssi1m, int averageRssi)
{
    // Each 20 dB of loss multiplies the distance by ten: a factory value of -59 and an average of
    // -79 give 10 m, equal values give 1 m.
    return std::pow(10.0, (factoryRssi1m - averageRssi) / 20.0);
}

double eddystoneDistance(int factoryRssi0m, int averageRssi)
{
    // Taking off 41 dB turns the 0 m reading into one at 1 m: -18 becomes -59, so an average of
    // -59 gives 1 m.
    return std::pow(10.0, (factoryRssi0m - 41 - averageRssi) / 20.0);
}

BleTagCardView bleTagCard(const BleTagReport &tag)
{
    BleTagCardView card;
    card.rssiText = wholeText(tag.averageRssi);
    // The MAC has to stay the first field of the first line in each kind, because BleTagListModel
    // reads its MacRole from there.
    const std::vector<BleTagField> mac{field("MAC: ", bleMacText(tag.macAddress))};
    const std::vector<BleTagField> name{field("Name: ", tag.name.value_or(QString()))};

    if (!tag.tagType) {
        card.kind = QStringLiteral("generic");
        card.badgeIcon = QStringLiteral("ble-device");
        card.badgeDescription = QStringLiteral("BLE device");
        card.lines = {mac};
        return card;
    }
    using T = TwBleTagTypeEnum;
    // A type without a case here would leave a card with its RSSI text but no kind, badge or
    // lines.
    switch (*tag.tagType) {
    case T::ibeacon:
        card.kind = QStringLiteral("ibeacon");
        card.badgeImage = QStringLiteral("assets/ibeacon-logo.svg");
        card.badgeDescription = QStringLiteral("iBeacon Logo");
        card.lines = {mac,
                      {field("Major: ", QString::number(tag.major)), field("Minor: ", QString::number(tag.minor))},
                      {field("UUID: ", bleUuidText(tag.proximityUuid))}};
        // Setting this, even to "-", is what makes the model report a distance; kinds that leave
        // it unset have none.
        card.distanceText = distanceText(tag.factoryRssi1m, tag.averageRssi, ibeaconDistance);
        break;
    case T::eddystoneUid:
        card.kind = QStringLiteral("eddystoneUid");
        card.badgeImage = QStringLiteral("assets/EddyStone_final-02-UID.svg");
        card.badgeTinted = true;
        card.badgeDescription = QStringLiteral("Eddystone UID Logo");
        card.lines = {
            mac, {field("NS: ", bleHexText(tag.namespaceUuid))}, {field("Instance: ", bleHexText(tag.instanceUuid))}};
        card.distanceText = distanceText(tag.factoryRssi0m, tag.averageRssi, eddystoneDistance);
        break;
    case T::eddystoneTlm:
        card.kind = QStringLiteral("eddystoneTlm");
        card.badgeImage = QStringLiteral("assets/EddyStone_final-02-TLM.svg");
        card.badgeTinted = true;
        card.badgeDescription = QStringLiteral("Eddystone TLM Logo");
        card.lines = {
            mac,
            {field("Uptime: ", realText(tag.uptimeSeconds, 1, QString())),
             field("Voltage: ", realText(tag.batteryVoltage, 3))},
            {field("Count: ", wholeText(tag.advCount, QString())), field("Temp: ", realText(tag.temperature, 1))}};
        break;
    case T::varerLamp:
        card.kind = QStringLiteral("varerLamp");
        card.badgeIcon = QStringLiteral("lamp");
        card.badgeDescription = QStringLiteral("VARER Lamp");
        card.lines = {mac, name};
        break;
    case T::varerTag:
        card.kind = QStringLiteral("varerTag");
        card.badgeIcon = QStringLiteral("tags");
        card.badgeDescription = QStringLiteral("VARER Tag");
        card.lines = {mac, name};
        break;
    }
    return card;
}
