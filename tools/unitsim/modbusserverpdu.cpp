/*
 * Takes Modbus requests apart and builds the matching answers, with the function code first and
 * words high byte first. Parsing checks the size before each read, and marks a bad request in
 * wellFormed instead of dropping it, so the caller can still answer it. Limits on counts and
 * addresses are not checked here.
 */
#include "modbusserverpdu.h"

namespace ModbusServerPdu {

namespace {
quint16 wordAt(std::span<const std::uint8_t> pdu, std::size_t offset)
{
    return quint16(pdu[offset] << 8 | pdu[offset + 1]);
}

void putWord(Bytes &out, quint16 word)
{
    out.push_back(std::uint8_t(word >> 8));
    out.push_back(std::uint8_t(word & 0xFF));
}
} // namespace

std::optional<Request> parseRequest(std::span<const std::uint8_t> pdu)
{
    if (pdu.empty())
        return std::nullopt;
    Request r;
    r.function = pdu[0];
    // Done for every function, so even a malformed or unknown request carries its start address
    // when those bytes are present.
    if (pdu.size() >= 3)
        r.start = wordAt(pdu, 1);

    switch (r.function) {
    case kReadHolding:
    case kReadInput:
        r.wellFormed = pdu.size() == 5;
        if (pdu.size() >= 5)
            r.count = wordAt(pdu, 3);
        break;
    case kWriteSingle:
        r.wellFormed = pdu.size() == 5;
        r.count = 1;
        if (pdu.size() >= 5)
            r.values.push_back(wordAt(pdu, 3));
        break;
    case kWriteMultiple: {
        if (pdu.size() < 6) {
            r.wellFormed = false;
            break;
        }
        r.count = wordAt(pdu, 3);
        const std::size_t byteCount = pdu[5];
        // Two registers need a byte count of 4 and 10 bytes in all. The count byte ends at 255, so
        // more than 127 registers can never match.
        r.wellFormed = byteCount == std::size_t(r.count) * 2 && pdu.size() == 6 + byteCount;
        if (r.wellFormed) {
            for (std::size_t i = 0; i < r.count; ++i)
                r.values.push_back(wordAt(pdu, 6 + 2 * i));
        }
        break;
    }
    default:
        r.wellFormed = pdu.size() >= 3;
        break;
    }
    return r;
}

Bytes readAnswer(quint8 function, std::span<const quint16> words)
{
    // The byte count is a single byte: 127 words give 254, but 128 would wrap to 0.
    Bytes out{function, std::uint8_t(words.size() * 2)};
    for (quint16 w : words)
        putWord(out, w);
    return out;
}

Bytes writeMultipleAnswer(quint16 start, quint16 count)
{
    Bytes out{kWriteMultiple};
    putWord(out, start);
    putWord(out, count);
    return out;
}

Bytes exceptionAnswer(quint8 function, quint8 exceptionCode)
{
    // The high bit marks an exception, so a refused 0x03 answers as 0x83.
    return Bytes{std::uint8_t(function | 0x80), exceptionCode};
}

} // namespace ModbusServerPdu
