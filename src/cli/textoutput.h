#pragma once

#include <QJsonObject>
#include <QStringList>

// The text form of a JSON object: one "path: value" line per leaf, keys in alphabetical order, such as
// "unit.identity.partNumber: MERLO-MX-V75" or "network.ethernet.ethSwitch.ports[0].linkUp: true".
// Lists of plain values stay on one line: "unit.identity.uniqueId: [60, 113, 191, 18, 74, 1]".
QStringList textLines(const QJsonObject &object);
