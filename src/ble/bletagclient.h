#pragma once

// The tool's side of the bleTag channel: subscribes to the unit's tag reports while the BLE
// tags tab is shown and keeps the list of tags in range, in order of first arrival.

#include "model/bletagreport.h"
#include "base/bytes.h"

#include <functional>
#include <vector>

class BleTagClient
{
public:
    using Send = std::function<void(const Bytes &data)>;
    // Receives the whole list after every change (the session copies it into the record).
    using Publish = std::function<void(const std::vector<BleTagReport> &tags)>;

    BleTagClient(Send send, Publish publish);

    // Clears and publishes the list, then asks the unit for reports.
    void subscribe();
    // Asks the unit to stop reporting; the list stays as it is.
    void unsubscribe();
    // One message of the channel (after the channel byte). A message that cannot be decoded
    // is dropped whole.
    void onMessage(const Bytes &data);

    const std::vector<BleTagReport> &tags() const { return m_tags; }

private:
    void apply(const BleTagReport &report);

    Send m_send;
    Publish m_publish;
    std::vector<BleTagReport> m_tags;
};

// The list rules: an arrival or dwell replaces the tag of the same identity where it stands or
// joins at the end; a departure removes it. Returns false for a report without an event
// type, which changes nothing.
bool applyTagReport(std::vector<BleTagReport> &tags, const BleTagReport &report);
