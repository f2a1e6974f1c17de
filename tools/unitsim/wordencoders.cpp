/*
 * Packs numbers, flags, text and byte lists into 16-bit register words; the scaled encoders round
 * and clamp before masking, the others cut or zero-fill.
 */
#include "wordencoders.h"

#include <algorithm>
#include <cmath>

namespace WordEncode {

namespace {
int scaled(double value, double divisor, int lowest, int highest)
{
    const long raw = std::lround(value * divisor);
    return int(std::clamp<long>(raw, lowest, highest));
}
} // namespace

quint16 s15(double value, double divisor)
{
    // The mask drops the sign extension so that bit 15 stays clear: -1.5 with divisor 10 becomes
    // -15, sent as 0x7FF1.
    return quint16(scaled(value, divisor, -16384, 16383) & 0x7FFF);
}

quint16 s9(double value, double divisor)
{
    return quint16(scaled(value, divisor, -256, 255) & 0x01FF);
}

quint16 s16(int value)
{
    return quint16(value & 0xFFFF);
}

quint16 field(int value, int low, int width)
{
    const int mask = (1 << width) - 1;
    // Excess high bits are cut, not clamped: 9 in a 3-bit field at bit 4 gives 0x0010.
    return quint16((value & mask) << low);
}

quint16 flag(bool on, int bit)
{
    return on ? quint16(1u << bit) : quint16(0);
}

void text(const QByteArray &latin1, std::span<quint16> words)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Without quint8, a character from 0x80 up could sign-extend into its neighbour's byte;
        // "ABC" over two words gives 0x4142, 0x4300.
        const auto at = [&](std::size_t k) -> quint16 {
            return k < std::size_t(latin1.size()) ? quint8(latin1[qsizetype(k)]) : 0;
        };
        words[i] = quint16(at(2 * i) << 8 | at(2 * i + 1));
    }
}

void bytes(std::span<const int> values, std::span<quint16> words)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto at = [&](std::size_t k) -> quint16 { return k < values.size() ? quint16(values[k] & 0xFF) : 0; };
        words[i] = quint16(at(2 * i) << 8 | at(2 * i + 1));
    }
}

quint16 u32High(quint32 value)
{
    return quint16(value >> 16);
}

quint16 u32Low(quint32 value)
{
    return quint16(value & 0xFFFF);
}

} // namespace WordEncode
