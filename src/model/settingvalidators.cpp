/*
 * Judges typed text and gives back either nothing or the message to show. The numeric checks go
 * from a character pattern to a parse and then an inclusive range test, so the first failed stage
 * decides the message. Empty text skips the pattern stage, because "wrong characters" would
 * mislead there; where a number is required it fails the parse and gets the range message. The
 * frequency check also needs the value to fall on a channel of the raster. Nothing here keeps
 * state between calls.
 */
#include "settingvalidators.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

constexpr double kRasterStepHz = 12500.0;
constexpr qint64 kRasterStepWholeHz = 12500;
constexpr int kLastRasterChannel = 4095;

bool matchesWhole(const QString &text, const char *pattern)
{
    // Anchoring makes the pattern cover the whole text; without it "12a" would pass "[0-9]+" on
    // its first two characters.
    const QRegularExpression re(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)));
    return re.match(text).hasMatch();
}

std::optional<qint64> readInteger(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<double> readReal(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

ValidationMessage integerInRange(const QString &text, qint64 lower, qint64 upper, const QString &patternMessage)
{
    if (!text.isEmpty() && !matchesWhole(text, "[0-9]+"))
        return patternMessage;
    const auto value = readInteger(text);
    // The range message also answers empty text and a run of digits too long for 64 bits, since
    // both fail in readInteger.
    if (!value || !withinRange(*value, lower, upper))
        return QStringLiteral("%1 .. %2").arg(lower).arg(upper);
    return std::nullopt;
}

} // namespace

bool withinRange(double value, double lower, double upper)
{
    if (std::isnan(value))
        return false;
    return lower <= value && value <= upper;
}

bool withinRange(qint64 value, qint64 lower, qint64 upper)
{
    return lower <= value && value <= upper;
}

QString shortestRealText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // A whole value prints without a point, so 150 gives "150" and then "150.0". Text with an
    // exponent, infinity and NaN stay as they are, because a suffix would spoil them.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

ValidationMessage validateInteger0To65535(const QString &text)
{
    return integerInRange(text, 0, 65535, QStringLiteral("Only 0-9 allowed"));
}

ValidationMessage validateInteger100To5000(const QString &text)
{
    return integerInRange(text, 100, 5000, QStringLiteral("Field has invalid characters (Only 0-9 allowed)"));
}

ValidationMessage validateDeviceName(const QString &text)
{
    // The length is tested first, so a long name with bad characters gets the length message.
    if (text.size() > 20)
        return QStringLiteral("Name is too long (Max 20 Characters)");
    if (!text.isEmpty() && !matchesWhole(text, "[a-zA-Z0-9\\-\\_]+"))
        return QStringLiteral("Name has invalid characters (Only A-Z,a-z,-,_ and 0-9 allowed)");
    return std::nullopt;
}

ValidationMessage validateGainFloor(const QString &text)
{
    if (!text.isEmpty() && !matchesWhole(text, "[0-9\\-\\.]+"))
        return QStringLiteral("Only 0-9,.,- allowed");
    // The pattern lets "1-2" or "--" through; the parse stops them here. "1e1" would parse, but
    // the pattern has already refused its letter.
    const auto value = readReal(text);
    if (!value || !withinRange(*value, -1.0, 10.0))
        return QStringLiteral("-1.0 .. 10.0");
    return std::nullopt;
}

ValidationMessage validateRealWithinBounds(const QString &text, std::optional<double> lower,
                                           std::optional<double> upper)
{
    if (!text.isEmpty() && !matchesWhole(text, "[0-9\\-\\.]+"))
        return QStringLiteral("Only 0-9,.,- allowed");
    if (!lower || !upper)
        return std::nullopt;
    const auto value = readReal(text);
    if (!value || !withinRange(*value, *lower, *upper))
        return shortestRealText(*lower) + QStringLiteral(" .. ") + shortestRealText(*upper);
    return std::nullopt;
}

std::optional<int> rasterChannel(double mhz, double baseHz)
{
    if (!std::isfinite(mhz) || !std::isfinite(baseHz))
        return std::nullopt;
    const double offset = std::round(mhz * 1000000.0) - std::round(baseHz);
    // Far outside the raster: no channel, and no overflow when taken as a whole number.
    if (offset < 0.0 || offset > kRasterStepHz * (kLastRasterChannel + 1))
        return std::nullopt;
    // Both terms were rounded to whole hertz, so the cast drops no fraction. For 30.0125 MHz over
    // a base of 30000000 Hz the offset is 12500, which is channel 1; an offset of 6250 leaves a
    // remainder and has no channel.
    const auto wholeHz = static_cast<qint64>(offset);
    if (wholeHz % kRasterStepWholeHz != 0)
        return std::nullopt;
    return static_cast<int>(wholeHz / kRasterStepWholeHz);
}

ValidationMessage validateRasterFrequency(const QString &text, std::optional<double> baseHz)
{
    if (!text.isEmpty() && !matchesWhole(text, "[0-9\\.]+"))
        return QStringLiteral("Only 0-9,. allowed");
    if (!baseHz)
        return std::nullopt;
    const QString message = shortestRealText(*baseHz / 1000000.0) + QStringLiteral(" .. ")
                            + shortestRealText(*baseHz / 1000000.0 + 15.0) + QStringLiteral(", in 0.0125 increments");
    const auto value = readReal(text);
    if (!value)
        return message;
    const auto channel = rasterChannel(*value, *baseHz);
    // rasterChannel lets an offset of exactly 4096 steps through, so the last channel is enforced
    // here.
    if (!channel || !withinRange(qint64(*channel), 0, kLastRasterChannel))
        return message;
    return std::nullopt;
}
