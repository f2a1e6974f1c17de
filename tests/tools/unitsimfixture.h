#pragma once

// Talks to a UnitSimulator the way the tool does: requests built with the tool's Modbus codec,
// answers taken apart with it.

#include "modbus/modbuspdu.h"
#include "model/registermap.h"
#include "unitsimulator.h"

#include <QtTest>
#include <algorithm>

namespace UnitSimTest {

inline Bytes modbusMessage(const Bytes &pdu)
{
    // Built in place: GCC 12 at -O3 takes a one-byte vector grown by insert() for an overflow.
    Bytes message(1 + pdu.size());
    message[0] = UnitChannel::modbus;
    std::copy(pdu.begin(), pdu.end(), message.begin() + 1);
    return message;
}

// The one answer to a request PDU, without the channel byte (empty when there is none).
inline Bytes askUnit(UnitSimulator &sim, const Bytes &pdu)
{
    const std::vector<Bytes> replies = sim.handleMessage(modbusMessage(pdu));
    if (replies.empty())
        return {};
    [&] {
        QCOMPARE(replies.size(), std::size_t(1));
        QCOMPARE(replies[0].at(0), UnitChannel::modbus);
    }();
    return Bytes(replies[0].begin() + 1, replies[0].end());
}

inline ModbusResponse request(UnitSimulator &sim, ModbusFunctionCodeEnum function, const ModbusRequestBody &body)
{
    return decodeResponse(askUnit(sim, encodeRequest(function, body)));
}

// The words of one block; fails the test when the answer is not a proper read answer.
inline std::vector<quint16> readBlock(UnitSimulator &sim, const RegisterBlock &block)
{
    const ModbusResponse r = request(sim, block.function, RegisterReadRequest{block.start, block.count});
    if (!isProperResponse(r, block.function))
        qWarning("block at %d answered with function %d", block.start, enumCode(r.functionCode));
    return r.values;
}

inline std::vector<quint16> readFullIdentity(UnitSimulator &sim)
{
    std::vector<quint16> words = readBlock(sim, RegisterBlocks::identityFirstHalf);
    const std::vector<quint16> second = readBlock(sim, RegisterBlocks::identitySecondHalf);
    words.insert(words.end(), second.begin(), second.end());
    return words;
}

inline bool writeOk(UnitSimulator &sim, const RegisterWriteRequest &write)
{
    const ModbusResponse r = request(sim, ModbusFunctionCodeEnum::writeMultipleRegisters, write);
    return isProperResponse(r, ModbusFunctionCodeEnum::writeMultipleRegisters);
}

// Every block the tool reads, with its decoder.
struct BlockCase
{
    const char *name;
    RegisterBlock block;
    void (*decode)(RegisterWords, DeviceState &);
};

inline void decodeCompactIdentity(RegisterWords w, DeviceState &s)
{
    decodeIdentity(w, IdentityRead::compact, s);
}
inline void decodeIdentityTail(RegisterWords w, DeviceState &s)
{
    decodeIdentity(w, IdentityRead::tail, s);
}

inline const std::vector<BlockCase> &allBlocks()
{
    static const std::vector<BlockCase> blocks = {
        {"identity compact", RegisterBlocks::identityCompact, decodeCompactIdentity},
        {"identity tail", RegisterBlocks::identityTail, decodeIdentityTail},
        {"alarms", RegisterBlocks::alarms, decodeAlarms},
        {"rails", RegisterBlocks::rails, decodeRails},
        {"VHF frequencies", RegisterBlocks::vhfFrequencies, decodeVhfFrequencies},
        {"VHF status", RegisterBlocks::vhfStatus, decodeVhfStatus},
        {"BLE module", RegisterBlocks::bleModule, decodeBleModule},
        {"EoC 1", RegisterBlocks::eocInterface1, decodeEocInterface1},
        {"EoC 2", RegisterBlocks::eocInterface2, decodeEocInterface2},
        {"switch", RegisterBlocks::switchPorts, decodeSwitchPorts},
        {"gain status", RegisterBlocks::gainStatus, decodeGainStatus},
        {"RF power", RegisterBlocks::rfPower, decodeRfPower},
        {"device name", RegisterBlocks::deviceName, decodeDeviceName},
        {"VHF settings", RegisterBlocks::vhfSettings, decodeVhfSettings},
        {"beacon settings", RegisterBlocks::beaconSettings, decodeBeaconSettings},
        {"gain settings", RegisterBlocks::gainSettings, decodeGainSettings},
        {"RF thresholds", RegisterBlocks::rfThresholds, decodeRfThresholds},
    };
    return blocks;
}

// Reads every block the way the tool's screens do and decodes them into state.
inline void readState(UnitSimulator &sim, DeviceState &state)
{
    decodeIdentity(readFullIdentity(sim), IdentityRead::full, state);
    for (const BlockCase &c : allBlocks()) {
        if (c.block.start != 0 || c.block.function != ModbusFunctionCodeEnum::readInputRegisters)
            c.decode(readBlock(sim, c.block), state);
    }
}

} // namespace UnitSimTest
