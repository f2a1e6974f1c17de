/*
 * Checks the settings file's JSON text in both directions. settingsOf turns a filled DeviceState
 * into a SettingsFile, settingsFileText turns that into bytes, and readSettingsFile turns bytes
 * back. The reader answers with a variant that holds either the SettingsFile or one QString
 * refusal, so each test asks which of the two it got before unpacking it. Apart from a few texts
 * written out whole or cut short, the refusal cases change one spot in a small valid text, and the
 * expected message points at that spot.
 */
#include "settings/settingsfile.h"
#include "settingsunit.h"

#include <QTest>

// The settings file's text, and the reader's refusal of anything that is not exactly one.
class TestSettingsFile : public QObject
{
    Q_OBJECT

    static QByteArray validFile()
    {
        return R"({
  "format": "tarnwell-settings",
  "version": 1,
  "source": {
    "family": "mx2",
    "serialNumber": "MX24031502"
  },
  "settings": {
    "gain-floor": 8.5,
    "pilot": true,
    "name": "Bay_3",
    "beacon-minor": 11
  }
})";
    }

    // The valid file with one piece of text replaced.
    static QByteArray edited(const char *from, const char *to)
    {
        QByteArray text = validFile();
        const qsizetype at = text.indexOf(from);
        // Stops a debug build when a case names text that validFile no longer holds. Only the
        // first occurrence is replaced, so from must be long enough to hit the intended place.
        Q_ASSERT(at >= 0);
        return text.replace(at, qsizetype(qstrlen(from)), to);
    }

private slots:
    void writesEverySettingOneALineInTableOrder()
    {
        DeviceState state;
        fillSettingsUnit(state);
        const SettingsFile file = settingsOf(state, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));
        // Compared as text because parsing would lose what matters here: the order of the keys,
        // 10.0 rather than 10 for a real, and the newline after the last brace.
        QCOMPARE(QString::fromUtf8(settingsFileText(file)), QStringLiteral(R"({
  "format": "tarnwell-settings",
  "version": 1,
  "source": {
    "family": "mx2",
    "partNumber": "MERLO-MX2-V75",
    "serialNumber": "MX24031502",
    "firmwareVersion": "2.4.1",
    "deviceName": "Shaft_4_level_2",
    "savedAt": "2026-03-04T05:06:07Z"
  },
  "settings": {
    "gain-floor": 10.0,
    "vhf-tx-power": 10.0,
    "pilot": true,
    "pilot-frequency": 157.5,
    "name": "Shaft_4_level_2",
    "beacon-minor": 7,
    "beacon-major": 100,
    "beacon-interval": 1000,
    "beacon-enabled": true,
    "beacon-tx-power": -5
  }
}
)"));
    }

    void leavesOutWhatTheUnitDoesNotHave()
    {
        DeviceState state;
        fillSettingsUnit(state);
        state.network.ble.blePresent = false;
        state.network.ble.beacon = BeaconSettings{};
        state.network.ble.beaconTxPower.reset();
        state.network.vhf.uplinkBaseFrequency.reset(); // no pilot frequency without its base
        const QByteArray text = settingsFileText(settingsOf(state, QDateTime::currentDateTimeUtc()));
        // What the unit lacks must lose its key altogether, not appear as null. The searches cover
        // the whole text, so no value the fixture fills in may contain these words either.
        QVERIFY2(!text.contains("null"), text.constData());
        QVERIFY2(!text.contains("beacon"), text.constData());
        QVERIFY2(!text.contains("pilot-frequency"), text.constData());
        // The flag needs no base frequency, so it stays although its frequency is gone.
        QVERIFY2(text.contains("\"pilot\": true"), text.constData());
    }

    void readsWhatItWrote()
    {
        DeviceState state;
        fillSettingsUnit(state);
        // JSON must escape both the quote and the backslash, so a name written out raw would not
        // come back the same.
        state.unit.identity.deviceName = QStringLiteral("Quote\"and\\slash");
        const SettingsFile saved = settingsOf(state, QDateTime::currentDateTimeUtc());
        const auto read = readSettingsFile(QStringLiteral("s.json"), settingsFileText(saved));
        // QFAIL prints the refusal and leaves the test; otherwise std::get below would throw and
        // the reason would be lost.
        if (const QString *refusal = std::get_if<QString>(&read))
            QFAIL(qPrintable(*refusal));
        const SettingsFile &file = std::get<SettingsFile>(read);
        QCOMPARE(file.family, saved.family);
        QCOMPARE(file.serialNumber, saved.serialNumber);
        QCOMPARE(file.deviceName, QStringLiteral("Quote\"and\\slash"));
        // Compared with the time settingsOf stored, not with the clock, so that stored value has
        // to survive the text without loss.
        QCOMPARE(file.savedAt, saved.savedAt);
        QCOMPARE(file.values, saved.values);
    }

    // The column is where the reader stopped: at most a word past the fault.
    void refusesWithOneMessage_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << "s.json: line 1, column 1: not JSON (illegal value)";
        // The 1 stands in column 13 and the reader stops just behind it.
        QTest::newRow("missing colon, line 3") << edited("\"version\": 1", "\"version\" 1")
                                               << "s.json: line 3, column 14: not JSON (missing name separator)";
        // The word tru begins in column 14, so column 18 lies just behind the comma that follows
        // it.
        QTest::newRow("bad word, line 10")
            << edited("true", "tru") << "s.json: line 10, column 18: not JSON (illegal value)";
        // The first two lines take 35 characters with their newlines. That leaves five of the
        // third, up to the e of "version, and the text ends at column 6.
        QTest::newRow("cut short") << validFile().left(40)
                                   << "s.json: line 3, column 6: not JSON (unterminated string)";
        QTest::newRow("not an object") << QByteArray("[1, 2]") << "s.json: not a settings file (not a JSON object)";
        QTest::newRow("another format") << edited("tarnwell-settings", "tarnwell-report")
                                        << "s.json: format: \"tarnwell-report\" is not \"tarnwell-settings\"";
        QTest::newRow("no format") << edited("\"format\": \"tarnwell-settings\",", "")
                                   << "s.json: format: missing, so not a settings file";
        QTest::newRow("newer version") << edited("\"version\": 1", "\"version\": 2")
                                       << "s.json: version: 2 is newer than this tool reads (1)";
        QTest::newRow("version as text") << edited("\"version\": 1", "\"version\": \"1\"")
                                         << "s.json: version: expected a whole number, found a text";
        // This case and the next two put a stray key at the top level, in source and in settings;
        // the message gives the path to it.
        QTest::newRow("unknown key") << edited("\"version\": 1,", "\"version\": 1, \"comment\": \"x\",")
                                     << "s.json: comment: unknown key";
        QTest::newRow("unknown source key")
            << edited("\"family\"", "\"colour\": \"red\", \"family\"") << "s.json: source.colour: unknown key";
        QTest::newRow("unknown setting") << edited("gain-floor", "gain-flor")
                                         << "s.json: settings.gain-flor: unknown key";
        QTest::newRow("no family") << edited("\"family\": \"mx2\",", "") << "s.json: source.family: missing";
        QTest::newRow("family as number")
            << edited("\"mx2\"", "4") << "s.json: source.family: expected a text, found a number";
        QTest::newRow("flag as text") << edited("\"pilot\": true", "\"pilot\": \"on\"")
                                      << "s.json: settings.pilot: expected true or false, found a text";
        QTest::newRow("real as text") << edited("8.5", "\"8.5\"")
                                      << "s.json: settings.gain-floor: expected a number, found a text";
        // JSON has a single number type, so being whole depends on the value: 11.5 is found to be
        // "a number" and still refused.
        QTest::newRow("fraction for a whole number")
            << edited("\"beacon-minor\": 11", "\"beacon-minor\": 11.5")
            << "s.json: settings.beacon-minor: expected a whole number, found a number";
        QTest::newRow("null value") << edited("\"beacon-minor\": 11", "\"beacon-minor\": null")
                                    << "s.json: settings.beacon-minor: expected a whole number, found null";
        QTest::newRow("name as number") << edited("\"Bay_3\"", "3")
                                        << "s.json: settings.name: expected a text, found a number";
        QTest::newRow("settings as list") << QByteArray(
            R"({"format": "tarnwell-settings", "version": 1, "source": {"family": "mx2"}, "settings": []})")
                                          << "s.json: settings: expected an object, found a list";
    }

    void refusesWithOneMessage()
    {
        QFETCH(QByteArray, text);
        const auto read = readSettingsFile(QStringLiteral("s.json"), text);
        // std::get throws on the wrong alternative, so a text that was read after all has to fail
        // here first.
        QVERIFY(std::holds_alternative<QString>(read));
        QTEST(std::get<QString>(read), "message");
    }

    void survivesAnyBytes()
    {
        // Bytes that are no text at all, and a text cut at every length.
        QByteArray noise;
        // 151 is odd and so shares no factor with 256: the 512 steps produce each byte value
        // exactly twice, beginning 7, 158, 53.
        for (int i = 0; i < 512; ++i)
            noise.append(char((i * 151 + 7) & 0xFF));
        QVERIFY(std::holds_alternative<QString>(readSettingsFile(QStringLiteral("s.json"), noise)));
        const QByteArray file = validFile();
        for (qsizetype length = 0; length < file.size() - 1; ++length)
            QVERIFY(std::holds_alternative<QString>(readSettingsFile(QStringLiteral("s.json"), file.left(length))));
        // The counterpart to the loop: the uncut text is accepted, so the refusals come from the
        // cutting.
        QVERIFY(std::holds_alternative<SettingsFile>(readSettingsFile(QStringLiteral("s.json"), file)));
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include has to follow because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settingsfile.moc"
