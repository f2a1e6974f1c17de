#pragma once

// What one card of the BLE tags screen shows for a tag: its badge, its text lines and its
// RSSI box. Pure functions of a BleTagReport.

#include "model/bletagreport.h"

#include <QString>
#include <optional>
#include <vector>

// "C4:7C:8D:6A:3F:01". A MAC cut short shows what came and "-" for each missing byte; none at all is "-".
QString bleMacText(const Bytes &mac);
// 16 bytes grouped 8-4-4-4-12 in lower-case hex; "" when empty. Any other length cannot be
// grouped: its bytes in hex, then " -" for the missing rest.
QString bleUuidText(const Bytes &uuid);
// All bytes in lower-case hex without separators ("" when empty).
QString bleHexText(const Bytes &bytes);

// Estimated distance in metres from the RSSI at 1 m (iBeacon) or at 0 m (Eddystone UID).
double ibeaconDistance(int factoryRssi1m, int averageRssi);
double eddystoneDistance(int factoryRssi0m, int averageRssi);

struct BleTagField
{
    QString label; // "MAC: ", "Major: " ...
    QString value;

    bool operator==(const BleTagField &) const = default;
};

struct BleTagCardView
{
    QString kind;             // "ibeacon", "eddystoneUid", "eddystoneTlm", "varerLamp", "varerTag", "generic"
    QString badgeImage;       // an asset path, or "" when the badge is an icon
    bool badgeTinted = false; // the image is drawn in the theme colour
    QString badgeIcon;        // icon name under assets/icons when there is no image
    QString badgeDescription; // what the badge shows, for the accessible name
    std::vector<std::vector<BleTagField>> lines; // each line holds one or two fields
    QString rssiText;                            // the average RSSI, or "-"
    std::optional<QString> distanceText;         // "1.0m" or "-", for the kinds that estimate it

    bool operator==(const BleTagCardView &) const = default;
};

BleTagCardView bleTagCard(const BleTagReport &tag);
