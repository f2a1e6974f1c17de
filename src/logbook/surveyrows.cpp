/*
 * Builds the survey table: for each position of the line it sets the chosen round's latest reading
 * beside the baseline round's and marks values out of bounds and gains that moved.
 * buildSurveyReport groups both sets of readings by position, picks each row's state, then has
 * cellOf fill one cell per quantity. Values are rounded to the decimals from the table of values
 * before they are compared, so the marks agree with the numbers shown. Nothing is kept between
 * calls.
 */
#include "surveyrows.h"

#include "views/devicevalues.h"
#include "views/valuetext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

const DeviceValue &valueOf(SurveyQuantity quantity)
{
    return deviceValue(QString::fromLatin1(surveyQuantity(quantity).path));
}

// The quantities' numbers in a reading's snapshot, as recorded; absent: not read.
using Numbers = std::map<SurveyQuantity, double>;

// In the snapshot's JSON a path leads to an array whose first item is the number as text: "52.4"
// under unit.rails.lineVoltage gives 52.4. Text that is not a JSON object gives no numbers, so
// each quantity then counts as not read.
Numbers numbersOf(const SurveyReading &reading)
{
    const QJsonObject stored = QJsonDocument::fromJson(reading.valuesText).object();
    Numbers out;
    for (const SurveyQuantityInfo &info : surveyQuantities()) {
        const QJsonValue item = stored.value(QLatin1String(info.path));
        if (!item.isArray())
            continue;
        bool ok = false;
        const double number = item.toArray().at(0).toString().toDouble(&ok);
        if (ok && std::isfinite(number))
            out[info.quantity] = number;
    }
    return out;
}

std::optional<double> numberIn(const Numbers &numbers, SurveyQuantity quantity)
{
    const auto it = numbers.find(quantity);
    if (it == numbers.end())
        return std::nullopt;
    return it->second;
}

// The latest reading at each position, and how many there were.
struct PositionReadings
{
    // Points into the vector given to byPosition, which must outlive the map and stay unchanged
    // meanwhile.
    const SurveyReading *latest = nullptr;
    int count = 0;
};

std::map<qint64, PositionReadings> byPosition(const std::vector<SurveyReading> &readings)
{
    std::map<qint64, PositionReadings> out;
    for (const SurveyReading &reading : readings) {
        PositionReadings &at = out[reading.positionId];
        // Readings come oldest first; the id breaks a tie of the same millisecond.
        if (!at.latest || reading.taken > at.latest->taken
            || (reading.taken == at.latest->taken && reading.id > at.latest->id))
            at.latest = &reading;
        ++at.count;
    }
    return out;
}

// Compares at the value's own decimals, so a value shown as the limit is within it.
double rounded(SurveyQuantity quantity, double value)
{
    const double scale = std::pow(10.0, surveyQuantityDecimals(quantity));
    return std::round(value * scale) / scale;
}

SurveyCell cellOf(SurveyQuantity quantity, std::optional<double> value, std::optional<double> baseline,
                  const std::optional<SurveyLimit> &limit, double gainTolerance)
{
    SurveyCell cell;
    cell.quantity = quantity;
    cell.value = value;
    cell.baseline = baseline;
    cell.shown = value ? surveyValueText(quantity, *value) : absentDash();
    if (value && baseline) {
        // Both sides are rounded before subtracting, so the change is the difference of the
        // numbers as shown. With one decimal, 20.54 against 19.96 is 20.5 - 20.0 = 0.5, within a
        // tolerance of 0.5, although the raw difference is 0.58.
        cell.change = rounded(quantity, *value) - rounded(quantity, *baseline);
        cell.changeShown = surveyChangeText(quantity, *cell.change);
        // A hair over the tolerance in binary still counts as within it.
        cell.gainChanged = surveyQuantity(quantity).gain && std::abs(*cell.change) > gainTolerance + 1e-9;
    }
    if (value && limit) {
        const double shown = rounded(quantity, *value);
        // The bound itself is within limits: with one decimal and an upper bound of 30, 30.04
        // counts as 30.0 and passes, while 30.06 counts as 30.1 and is marked.
        cell.belowLimit = limit->lower && shown < *limit->lower;
        cell.aboveLimit = limit->upper && shown > *limit->upper;
    }
    return cell;
}

} // namespace

bool SurveyRow::anyOutOfLimits() const
{
    return std::any_of(cells.begin(), cells.end(), [](const SurveyCell &c) { return c.outOfLimits(); });
}

bool SurveyRow::anyGainChanged() const
{
    return std::any_of(cells.begin(), cells.end(), [](const SurveyCell &c) { return c.gainChanged; });
}

const SurveyCell &SurveyRow::cell(SurveyQuantity quantity) const
{
    // Relies on one cell per quantity in enum order, as buildSurveyReport pushes them; on a row
    // without cells at() throws.
    return cells.at(std::size_t(quantity));
}

std::optional<SurveyLimit> SurveyReport::limitOf(SurveyQuantity quantity) const
{
    for (const SurveyLimit &limit : limits) {
        if (limit.quantity == quantity)
            return limit;
    }
    return std::nullopt;
}

QString surveyQuantityLabel(SurveyQuantity quantity)
{
    return valueOf(quantity).label;
}

QString surveyQuantityUnit(SurveyQuantity quantity)
{
    return valueOf(quantity).unit;
}

int surveyQuantityDecimals(SurveyQuantity quantity)
{
    return valueOf(quantity).decimals;
}

QString surveyValueText(SurveyQuantity quantity, double value)
{
    return withUnit(realText(value, surveyQuantityDecimals(quantity)), surveyQuantityUnit(quantity));
}

QString surveyChangeText(SurveyQuantity quantity, double change)
{
    // At one decimal, a change of 0.26 becomes "+0.3" and one of -0.04 a plain "0.0".
    const int decimals = surveyQuantityDecimals(quantity);
    QString text = realText(change, decimals);
    // No "-0.0": a change too small to show is none.
    if (rounded(quantity, change) == 0)
        text = realText(0.0, decimals);
    else if (change > 0)
        text.prepend(QLatin1Char('+'));
    return withUnit(text, surveyQuantityUnit(quantity));
}

QString surveyMetresText(double metres)
{
    return QString::number(metres, 'g', 12) + QStringLiteral(" m");
}

QString surveyRowStateText(SurveyRow::State state)
{
    switch (state) {
    case SurveyRow::State::read:
        return QStringLiteral("read");
    case SurveyRow::State::notVisited:
        return QStringLiteral("not visited");
    case SurveyRow::State::empty:
        return QStringLiteral("no unit");
    }
    return {};
}

SurveyReport buildSurveyReport(const SurveyInput &input)
{
    SurveyReport report;
    report.line = input.line;
    report.round = input.round;
    report.baseline = input.baseline;
    report.limits = input.limits;
    report.made = QDateTime::currentDateTimeUtc();
    // Both maps point into input's readings, so input must stay unchanged until the report is
    // built.
    const auto current = byPosition(input.readings);
    const auto base = byPosition(input.baselineReadings);

    std::vector<SurveyPosition> positions = input.positions;
    std::stable_sort(positions.begin(), positions.end(),
                     [](const SurveyPosition &a, const SurveyPosition &b) { return a.metres < b.metres; });
    for (const SurveyPosition &position : positions) {
        SurveyRow row;
        row.positionId = position.id;
        row.metres = position.metres;
        row.place = position.place;

        const SurveyPlacement *standing = nullptr;
        std::vector<QString> stoodHere;
        for (const SurveyPlacement &placement : input.placements) {
            if (placement.positionId != position.id)
                continue;
            if (!placement.removed)
                standing = &placement;
            stoodHere.push_back(placement.serial);
        }

        Numbers numbers;
        // A reading outranks the placement: the row names the unit that was read, even if another
        // stands there by now.
        const auto read = current.find(position.id);
        if (read != current.end()) {
            const SurveyReading &reading = *read->second.latest;
            row.state = SurveyRow::State::read;
            row.serial = reading.serial;
            row.family = reading.family;
            row.firmware = reading.firmware;
            row.alarms = reading.alarms;
            row.readAt = reading.taken;
            row.readingsInRound = read->second.count;
            numbers = numbersOf(reading);
            // Counts positions, not readings: three readings at one position add 1 here and set
            // readingsInRound to 3.
            ++report.visited;
        } else if (standing) {
            row.state = SurveyRow::State::notVisited;
            row.serial = standing->serial;
            row.family = standing->family;
        } else {
            row.state = SurveyRow::State::empty;
        }
        for (const QString &serial : stoodHere) {
            if (serial != row.serial
                && std::find(row.earlierSerials.begin(), row.earlierSerials.end(), serial) == row.earlierSerials.end())
                row.earlierSerials.push_back(serial);
        }

        Numbers baseline;
        // The baseline is matched by position, not by unit, so a replacement is compared with the
        // unit read there in the baseline round; baselineSerial is filled when the two serials
        // differ.
        const auto then = base.find(position.id);
        if (then != base.end()) {
            baseline = numbersOf(*then->second.latest);
            if (then->second.latest->serial != row.serial)
                row.baselineSerial = then->second.latest->serial;
        }
        // Positions without a reading get their cells too, with no value and thus no mark, so that
        // cell() and the CSV columns still fit.
        for (const SurveyQuantityInfo &info : surveyQuantities()) {
            row.cells.push_back(cellOf(info.quantity, numberIn(numbers, info.quantity),
                                       numberIn(baseline, info.quantity), report.limitOf(info.quantity),
                                       input.line.gainToleranceDb));
        }
        // A row counts once, however many of its cells are marked.
        if (row.anyOutOfLimits() || row.anyGainChanged())
            ++report.marked;
        report.rows.push_back(std::move(row));
    }
    return report;
}
