// Every validator of the setting rows as one table: the entered text, the bounds or base a
// validator takes from the unit, and the message expected ("" when the text is accepted).
// Then every raster point of the 4096 pilot channels above a few bases.

#include "model/settingvalidators.h"

#include <QTest>

using OptReal = std::optional<double>;
// QFETCH and addColumn pass values through QVariant, which needs the type registered. The alias
// gives the macro a single name to work with.
Q_DECLARE_METATYPE(OptReal)

namespace {

// Names the validator a row is meant for, so that functions with different parameters can share
// one table.
enum class Kind { integer0To65535, integer100To5000, name, gainFloor, withinBounds, raster };

// Calls the validator for kind. For withinBounds a and b are the lower and upper bound, for raster
// a is the base in Hz, and the other kinds ignore both. An empty result means the text is
// accepted.
ValidationMessage run(Kind kind, const QString &text, OptReal a, OptReal b)
{
    // There is no default label, so a compiler can warn when a new Kind has no case here.
    switch (kind) {
    case Kind::integer0To65535:
        return validateInteger0To65535(text);
    case Kind::integer100To5000:
        return validateInteger100To5000(text);
    case Kind::name:
        return validateDeviceName(text);
    case Kind::gainFloor:
        return validateGainFloor(text);
    case Kind::withinBounds:
        return validateRealWithinBounds(text, a, b);
    case Kind::raster:
        return validateRasterFrequency(text, a);
    }
    // Not reached for the kinds listed above. It gives the function a return value on the path
    // after the switch.
    return std::nullopt;
}

// The messages are compared character by character, so a change of wording in a validator has to
// be repeated here.
const QString kNameTooLong = QStringLiteral("Name is too long (Max 20 Characters)");
const QString kNameChars = QStringLiteral("Name has invalid characters (Only A-Z,a-z,-,_ and 0-9 allowed)");
const QString kRaster150 = QStringLiteral("150.0 .. 165.0, in 0.0125 increments");

} // namespace

// The macro specialises a Qt template and has to stand at global scope, so it comes after the
// unnamed namespace is closed and before the first use of Kind as a column.
Q_DECLARE_METATYPE(Kind)

class TestSettingValidators : public QObject
{
    Q_OBJECT
private slots:
    // Many rows differ from an accepted text in one respect only, which pins both the limit and
    // the message. Where a text breaks two rules, the expected message also fixes which check
    // comes first.
    void validators_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptReal>("a"); // lower bound, or the base in Hz
        QTest::addColumn<OptReal>("b"); // upper bound
        QTest::addColumn<QString>("message");
        const OptReal none;
        // The message comes before the bounds here so that rows without bounds can leave them out.
        // The values are streamed in the order of addColumn, with the message last, and the two
        // orders must not be mixed up.
        auto row = [&](const char *tag, Kind kind, const QString &text, const QString &message, OptReal a = {},
                       OptReal b = {}) { QTest::newRow(tag) << kind << text << a << b << message; };

        using K = Kind;
        row("0..65535: 65535 accepted", K::integer0To65535, "65535", "");
        row("0..65535: 0 accepted", K::integer0To65535, "0", "");
        row("0..65535: 65536", K::integer0To65535, "65536", "0 .. 65535");
        // The characters are checked before the range, so a minus sign gives the message about
        // digits although -1 is also out of range.
        row("0..65535: -1 fails the pattern", K::integer0To65535, "-1", "Only 0-9 allowed");
        // An empty text contains no wrong character and so gets the range message.
        row("0..65535: empty", K::integer0To65535, "", "0 .. 65535");
        // Digits alone pass the character check, but the number does not fit an integer. That
        // counts as out of range.
        row("0..65535: too long to read", K::integer0To65535, "99999999999999999999999", "0 .. 65535");
        row("0..65535: leading zeros", K::integer0To65535, "00042", "");
        row("0..65535: a letter", K::integer0To65535, "12a", "Only 0-9 allowed");
        row("0..65535: plus sign", K::integer0To65535, "+5", "Only 0-9 allowed");
        row("0..65535: decimal point", K::integer0To65535, "5.0", "Only 0-9 allowed");
        row("0..65535: space", K::integer0To65535, "5 ", "Only 0-9 allowed");

        row("100..5000: 100", K::integer100To5000, "100", "");
        row("100..5000: 5000", K::integer100To5000, "5000", "");
        row("100..5000: 99", K::integer100To5000, "99", "100 .. 5000");
        row("100..5000: 5001", K::integer100To5000, "5001", "100 .. 5000");
        // The character message is worded differently from the one for 0 .. 65535, so the two
        // validators cannot share one text.
        row("100..5000: 1a", K::integer100To5000, "1a", "Field has invalid characters (Only 0-9 allowed)");
        row("100..5000: empty", K::integer100To5000, "", "100 .. 5000");
        row("100..5000: minus sign", K::integer100To5000, "-100", "Field has invalid characters (Only 0-9 allowed)");
        row("100..5000: plus sign", K::integer100To5000, "+100", "Field has invalid characters (Only 0-9 allowed)");
        row("100..5000: decimal point", K::integer100To5000, "100.0",
            "Field has invalid characters (Only 0-9 allowed)");
        row("100..5000: space", K::integer100To5000, "1 00", "Field has invalid characters (Only 0-9 allowed)");
        row("100..5000: too long to read", K::integer100To5000, "99999999999999999999999", "100 .. 5000");

        row("name: 20 letters", K::name, "abcdefghijABCDEFGHIJ", "");
        row("name: 21 letters", K::name, "abcdefghijABCDEFGHIJk", kNameTooLong);
        // This text is too long and also contains a space. The length message must win.
        row("name: 21 with a space: length first", K::name, "abcdefghij ABCDEFGHIJ", kNameTooLong);
        row("name: a space", K::name, "Shaft B", kNameChars);
        row("name: dash, underscore, digits", K::name, "Shaft-B_07", "");
        // No minimum length is required. writeDeviceName turns an empty name into ten zero words.
        row("name: empty accepted", K::name, "", "");
        row("name: not ASCII", K::name, QStringLiteral("Tunnel\u00E9"), kNameChars);
        row("name: a dot", K::name, "Bay.3", kNameChars);
        row("name: a slash", K::name, "Bay/3", kNameChars);
        row("name: a symbol", K::name, "Bay#3", kNameChars);
        row("name: one character", K::name, "B", "");
        row("name: a dash alone", K::name, "-", "");

        row("gain floor: -1.0", K::gainFloor, "-1.0", "");
        row("gain floor: 10", K::gainFloor, "10", "");
        row("gain floor: 2.5", K::gainFloor, "2.5", "");
        // The text is compared as typed, without first being cut to tenths. Cut to tenths, 10.05
        // would be 10.0 and pass.
        row("gain floor: 10.05", K::gainFloor, "10.05", "-1.0 .. 10.0");
        row("gain floor: -1.1", K::gainFloor, "-1.1", "-1.0 .. 10.0");
        // The character check looks at single characters only, so 1-2 passes it and fails when it
        // is read as a number. The answer is then the range message.
        row("gain floor: 1-2 cannot be read", K::gainFloor, "1-2", "-1.0 .. 10.0");
        row("gain floor: comma", K::gainFloor, "2,5", "Only 0-9,.,- allowed");
        row("gain floor: empty", K::gainFloor, "", "-1.0 .. 10.0");
        row("gain floor: a dot alone", K::gainFloor, ".", "-1.0 .. 10.0");
        row("gain floor: 10.0", K::gainFloor, "10.0", "");
        row("gain floor: 10.1", K::gainFloor, "10.1", "-1.0 .. 10.0");
        row("gain floor: a letter", K::gainFloor, "2a", "Only 0-9,.,- allowed");
        row("gain floor: plus sign", K::gainFloor, "+2", "Only 0-9,.,- allowed");
        row("gain floor: space", K::gainFloor, " 2", "Only 0-9,.,- allowed");

        row("bounds: inside", K::withinBounds, "12.5", "", -10.0, 30.5);
        row("bounds: lower end", K::withinBounds, "-10", "", -10.0, 30.5);
        row("bounds: above", K::withinBounds, "31", "-10.0 .. 30.5", -10.0, 30.5);
        row("bounds: cannot be read", K::withinBounds, "--3", "-10.0 .. 30.5", -10.0, 30.5);
        row("bounds: letters", K::withinBounds, "3dB", "Only 0-9,.,- allowed", -10.0, 30.5);
        // With one bound absent the other is not applied either: 999 is accepted although the
        // upper bound is 30.5.
        row("bounds: a bound absent", K::withinBounds, "999", "", none, 30.5);
        // Without bounds even a text that is not a number is accepted.
        row("bounds: both absent, unreadable", K::withinBounds, "1-2", "");
        // The bounds in the message are printed with at least one decimal, so 0 and 20 appear as
        // 0.0 and 20.0.
        row("bounds: whole-number bounds print one decimal", K::withinBounds, "25", "0.0 .. 20.0", 0.0, 20.0);
        row("bounds: upper end", K::withinBounds, "30.5", "", -10.0, 30.5);
        row("bounds: a step above", K::withinBounds, "30.6", "-10.0 .. 30.5", -10.0, 30.5);
        row("bounds: a step below", K::withinBounds, "-10.1", "-10.0 .. 30.5", -10.0, 30.5);
        row("bounds: comma", K::withinBounds, "1,5", "Only 0-9,.,- allowed", -10.0, 30.5);
        row("bounds: plus sign", K::withinBounds, "+5", "Only 0-9,.,- allowed", -10.0, 30.5);
        row("bounds: space", K::withinBounds, "5 ", "Only 0-9,.,- allowed", -10.0, 30.5);
        row("bounds: empty", K::withinBounds, "", "-10.0 .. 30.5", -10.0, 30.5);

        row("raster: 150.025", K::raster, "150.025", "", 150e6);
        row("raster: 150.0125", K::raster, "150.0125", "", 150e6);
        row("raster: the base", K::raster, "150", "", 150e6);
        // 0.02 MHz above the base is 0.02 / 0.0125 = 1.6 steps, so it lies between two channels.
        row("raster: 150.02 off the raster", K::raster, "150.02", kRaster150, 150e6);
        // This is exactly one step below the base. It is on the raster, but its channel would be
        // -1.
        row("raster: 149.9875 below the base", K::raster, "149.9875", kRaster150, 150e6);
        row("raster: 200 is 4000 steps", K::raster, "200", "", 150e6);
        // 51.1875 / 0.0125 = 4095, the last channel of 0 to 4095. The next row is one step further
        // and is refused.
        row("raster: 4095 steps", K::raster, "201.1875", "", 150e6);
        row("raster: 4096 steps", K::raster, "201.2", kRaster150, 150e6);
        row("raster: minus sign", K::raster, "-150", "Only 0-9,. allowed", 150e6);
        row("raster: cannot be read", K::raster, "150..1", kRaster150, 150e6);
        row("raster: empty", K::raster, "", kRaster150, 150e6);
        // Without a base there is nothing to measure against, so even an unreadable text is
        // accepted.
        row("raster: no base", K::raster, "1.2.3", "");
        // Both ends of the range in the message move with the base, here from 136.5 to 151.5.
        row("raster: another base", K::raster, "136.4", "136.5 .. 151.5, in 0.0125 increments", 136.5e6);
        row("raster: huge", K::raster, "99999999999999999999", kRaster150, 150e6);
        row("raster: a letter", K::raster, "150a", "Only 0-9,. allowed", 150e6);
        row("raster: comma", K::raster, "150,025", "Only 0-9,. allowed", 150e6);
        row("raster: plus sign", K::raster, "+150", "Only 0-9,. allowed", 150e6);
        row("raster: space", K::raster, "150 ", "Only 0-9,. allowed", 150e6);
    }
    void validators()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        QFETCH(OptReal, a);
        QFETCH(OptReal, b);
        QFETCH(QString, message);
        // An accepted text gives no message, which value_or turns into an empty string to match
        // the "" in the table.
        QCOMPARE(run(kind, text, a, b).value_or(QString()), message);
    }

    void rangeCheck()
    {
        QVERIFY(withinRange(-1.0, -1.0, 10.0));
        QVERIFY(withinRange(10.0, -1.0, 10.0));
        // Comparisons with NaN are false, so a check written as "refuse if below or above" would
        // let it through. It has to be refused.
        QVERIFY(!withinRange(std::nan(""), -1.0, 10.0));
        QVERIFY(withinRange(qint64(5000), 100, 5000));
        QVERIFY(!withinRange(qint64(99), 100, 5000));
    }

    // Every raster point typed as the screen shows it (4 decimals) or in its shortest form
    // is accepted and lands on its own channel. Above 30 MHz, for example, plain double
    // arithmetic puts 30.0125 a fraction of a hertz off the raster.
    void rasterSweep_data()
    {
        // The bases are whole hertz and multiples of 100 Hz, so four decimals in MHz show each
        // raster point exactly.
        QTest::addColumn<double>("baseHz");
        QTest::newRow("150 MHz") << 150e6;
        QTest::newRow("136.5 MHz") << 136.5e6;
        QTest::newRow("155 MHz") << 155e6;
        QTest::newRow("30 MHz") << 30e6;
        QTest::newRow("30.0875 MHz") << 30.0875e6;
        QTest::newRow("400.0125 MHz") << 400.0125e6;
    }
    void rasterSweep()
    {
        QFETCH(double, baseHz);
        // Failures are counted rather than compared inside the loop, where the first one would end
        // the sweep.
        int refused = 0;
        int misplaced = 0;
        for (int channel = 0; channel < 4096; ++channel) {
            // The expected frequency is computed in whole hertz, so the reference itself carries
            // no rounding error.
            const qint64 hz = qint64(baseHz) + qint64(channel) * 12500;
            // For 150012500 Hz the whole part is 150, and the rest 12500 / 100 = 125 is padded to
            // four digits, giving "150.0125". Without the zero padding it would read 150.125.
            const QString fixed =
                QStringLiteral("%1.%2").arg(hz / 1000000).arg(hz % 1000000 / 100, 4, 10, QLatin1Char('0'));
            // Channel 0 of the first base, for instance, is tried as "150.0000" and as "150.0".
            // The two forms agree where all four decimals are needed.
            for (const QString &text : {fixed, shortestRealText(fixed.toDouble())}) {
                // A message means the text was refused, so the condition is true on failure.
                if (validateRasterFrequency(text, baseHz))
                    ++refused;
                // Being accepted is not enough: the text must also lead back to the channel it was
                // made from, and not to a neighbour.
                if (rasterChannel(text.toDouble(), baseHz) != channel)
                    ++misplaced;
            }
        }
        QCOMPARE(refused, 0);
        QCOMPARE(misplaced, 0);
    }

    // Whole numbers keep one decimal, while others show as many as they need. The range messages
    // print their bounds in this form.
    void shortestText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 150.0 << "150.0";
        QTest::newRow("negative whole") << -10.0 << "-10.0";
        QTest::newRow("half") << 30.5 << "30.5";
        QTest::newRow("raster") << 150.0125 << "150.0125";
        QTest::newRow("zero") << 0.0 << "0.0";
    }
    void shortestText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(shortestRealText(value), text);
    }
};

// The tests need no GUI, so a main with a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestSettingValidators)
#include "test_settingvalidators.moc"
