#pragma once

// How the unit packs its values into 16-bit register words. Written independently of the
// tool's decoders, so that reading the simulated unit cross-checks them.

#include <QtGlobal>
#include <QByteArray>
#include <span>

namespace WordEncode {

// The word the unit sends for a reading it does not have.
inline constexpr quint16 kNotAvailable = 0x7FFF;

// A value in units of 1/divisor as a 15-bit two's-complement number in bits 0-14 (bit 15 clear),
// rounded to the nearest step and clamped to -16384..16383.
quint16 s15(double value, double divisor = 1.0);
// A value in units of 1/divisor as a 9-bit two's-complement number in bits 0-8, clamped to
// -256..255.
quint16 s9(double value, double divisor = 1.0);
// A value as a full 16-bit two's-complement word (what a writer sends for a negative setting).
quint16 s16(int value);
// value placed in the field of width bits starting at bit low (bit 15 is the most significant).
quint16 field(int value, int low, int width);
quint16 flag(bool on, int bit);

// Two characters per word, first one high, zero-filled to words.size() words; a longer text is cut.
void text(const QByteArray &latin1, std::span<quint16> words);
// Two bytes per word, first one high.
void bytes(std::span<const int> values, std::span<quint16> words);
quint16 u32High(quint32 value);
quint16 u32Low(quint32 value);

} // namespace WordEncode
