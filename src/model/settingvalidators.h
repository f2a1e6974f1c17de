#pragma once

// The checks of every text a user types into a setting row. Each validator takes the entered
// text and returns nothing when it may be saved, else the message shown under the editor.
// Pure functions: the screens and the command-line tool share them.

#include <QString>
#include <optional>

using ValidationMessage = std::optional<QString>;

// Beacon major and minor.
ValidationMessage validateInteger0To65535(const QString &text);
// Beacon advertising interval (ms).
ValidationMessage validateInteger100To5000(const QString &text);
// Device name: at most 20 of A-Z, a-z, 0-9, "-" and "_"; the empty name is accepted.
ValidationMessage validateDeviceName(const QString &text);
// Downlink gain floor (dB).
ValidationMessage validateGainFloor(const QString &text);
// A real number within bounds the unit reports (VHF TX power); anything that reads as a
// number is accepted while either bound is absent.
ValidationMessage validateRealWithinBounds(const QString &text, std::optional<double> lower,
                                           std::optional<double> upper);
// A frequency in MHz on the 12.5 kHz raster, at most 4095 steps above the base (Hz);
// anything of digits and dots is accepted while the base is absent.
ValidationMessage validateRasterFrequency(const QString &text, std::optional<double> baseHz);

// The raster channel of a frequency in MHz above the base (Hz): the whole number of 12.5 kHz
// steps. The frequency is taken to the nearest hertz first, so a text such as "30.0125" that
// has no exact binary form lands on its own channel, not the one below.
std::optional<int> rasterChannel(double mhz, double baseHz);

// The inclusive range check of the validators; a value that is not a number is outside.
bool withinRange(double value, double lower, double upper);
bool withinRange(qint64 value, qint64 lower, qint64 upper);

// The shortest text of a real number that reads back as the same number, with at least
// one decimal: 150.0, -10.0, 30.5, 150.0125.
QString shortestRealText(double value);
