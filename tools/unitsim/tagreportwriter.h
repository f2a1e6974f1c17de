#pragma once

// The unit's side of a tag report: the TLV entries of one heard tag, as its BLE module
// writes them on the bleTag channel.

#include "ble/bletagreport.h"
#include "base/bytes.h"

// The whole channel message (action byte tagReport, then the entries, without the channel
// byte): MAC, type, event, a last-heard age, then every field the report holds.
Bytes writeTagReport(const BleTagReport &report);
