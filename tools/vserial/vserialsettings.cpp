/*
 * Decides whether a requested serial configuration fits the one line the simulated unit accepts. A
 * request is first laid over the port's current settings, and the merged result is then compared
 * field by field with the unit's values. Differences are gathered into one text, and an empty text
 * means a match. Nothing here touches a port or keeps state.
 */
#include "vserialsettings.h"

namespace {

// lineMismatch spells these values out in its messages, so change both together.
constexpr int kUnitBaudRate = 115200;
constexpr int kUnitDataBits = 8;
constexpr int kUnitStopBits = 1;

int keepUnset(int current, int requested, int unset)
{
    // A request can therefore never turn a set field back to unset.
    return requested == unset ? current : requested;
}

void note(std::string &out, const std::string &what)
{
    // The separator goes only between entries, so the text stays empty until a first difference is
    // noted.
    out += out.empty() ? what : ", " + what;
}

std::string valueOrUnset(int value, int unset)
{
    return value == unset ? std::string("unset") : std::to_string(value);
}

} // namespace

namespace Vserial {

sp_port_config mergedConfig(const sp_port_config &current, const sp_port_config &requested)
{
    sp_port_config merged;
    merged.baudrate = keepUnset(current.baudrate, requested.baudrate, -1);
    merged.bits = keepUnset(current.bits, requested.bits, -1);
    merged.stopbits = keepUnset(current.stopbits, requested.stopbits, -1);
    merged.parity = keepUnset(current.parity, requested.parity, SP_PARITY_INVALID);
    merged.flowcontrol = keepUnset(current.flowcontrol, requested.flowcontrol, -1);
    merged.dtr = keepUnset(current.dtr, requested.dtr, SP_DTR_INVALID);
    return merged;
}

std::string lineMismatch(const sp_port_config &config)
{
    std::string out;
    // An unset field differs as well. With 9600 baud, DTR unset and the rest right, the result is
    // "baud rate 9600 (the unit runs at 115200), DTR unset (the unit needs it on, 1)".
    if (config.baudrate != kUnitBaudRate)
        note(out, "baud rate " + valueOrUnset(config.baudrate, -1) + " (the unit runs at 115200)");
    if (config.bits != kUnitDataBits)
        note(out, "data bits " + valueOrUnset(config.bits, -1) + " (the unit uses 8)");
    if (config.parity != SP_PARITY_NONE)
        note(out, "parity " + valueOrUnset(config.parity, SP_PARITY_INVALID) + " (the unit uses none, 0)");
    if (config.stopbits != kUnitStopBits)
        note(out, "stop bits " + valueOrUnset(config.stopbits, -1) + " (the unit uses 1)");
    if (config.flowcontrol != SP_FLOWCONTROL_NONE)
        note(out, "flow control " + valueOrUnset(config.flowcontrol, -1) + " (the unit uses none, 0)");
    if (config.dtr != SP_DTR_ON)
        note(out, "DTR " + valueOrUnset(config.dtr, SP_DTR_INVALID) + " (the unit needs it on, 1)");
    return out;
}

} // namespace Vserial
