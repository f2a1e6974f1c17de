// tarnwell-cli's text, without a process: the record of a unit of each family (the words of
// unitwords.h) as status, identify, alarms and watch print it, and the settings as set --help
// lists them.

#include "cli/command.h"
#include "cli/helptext.h"
#include "cli/textoutput.h"
#include "session/screenpolls.h"
#include "settings/settingwrites.h"
#include "support/unitwords.h"
#include "views/activealarms.h"

#include <QRegularExpression>
#include <QTest>
#include <memory>

namespace {

// Finds a command by its exact name and returns a reference into the list that commands() gives.
// An unknown name ends the test program in qFatal, so the return after it is not reached and
// merely gives the function a result on every path.
const Command &command(const char *name)
{
    for (const Command &c : commands()) {
        if (qstrcmp(c.name, name) == 0)
            return c;
    }
    qFatal("no command %s", name);
    return commands().front();
}

// "Label  value" with the label's padding squeezed to two spaces: what a row says.
QStringList squeezed(const QStringList &lines)
{
    // Two or more spaces count as padding, while single spaces within a label or value stay. An
    // indented "Line voltage", several spaces and "48.17 V" become "Line voltage  48.17 V", so the
    // tables need not know the column width.
    static const QRegularExpression padding(QStringLiteral("  +"));
    QStringList out;
    for (const QString &line : lines)
        out << line.trimmed().replace(padding, QStringLiteral("  "));
    return out;
}

// A unit of the family whose every block has been read.
std::unique_ptr<DeviceState> unitOf(const QString &family)
{
    // The caller owns the state. Where a test dereferences the result inside a larger expression,
    // the state lives until that full expression ends, so the texts made from it must not point
    // back into it.
    auto state = std::make_unique<DeviceState>();
    unitwords::decodeAll(unitwords::familyNamed(family), *state);
    return state;
}

} // namespace

// Most tests here take one path: unitOf() fills a DeviceState, recordText() turns it into a record
// limited to one screen's polled blocks, textLines() lays that out as lines, and squeezed() strips
// the layout before comparing. The alarm and change tests then edit the state in place and make
// the text again.
class TestCliText : public QObject
{
    Q_OBJECT

private slots:
    // What status prints after reading a screen's blocks: the screens' labels, units, decimals and
    // texts; only the parts the unit has; the alarms as a list, not as their slots.
    void statusReadsLikeTheScreens_data()
    {
        // screen is the index given to screenPolls(): 0 for the overview, 7 for Bluetooth, 8 for
        // maintenance.
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("screen");
        QTest::addColumn<QStringList>("rows");   // rows that are there, squeezed
        QTest::addColumn<QStringList>("absent"); // texts no line holds
        // Texts that would show raw slots or parts the unit lacks. They are added to the absent
        // list of the first three rows and match anywhere in a line, in this exact case.
        const QStringList rawFields{"Alarm slot", "third flag", "invalid", "Port 4", "Demo"};
        QTest::newRow("bda overview") << "bda" << 0
                                      << QStringList{"Unit",
                                                     "Product type  Coaxer",
                                                     "Device name  Tunnel_A_bay_3",
                                                     "Unique ID  3C-71-BF-12-4A",
                                                     "Product revision  B",
                                                     "Fitted options  VHF diagnostics",
                                                     "Uptime  1d, 3h 46m 40s",
                                                     "Board temperature  -12.5 \u00b0C",
                                                     "Free memory UMAC  1600", // with VHF diagnostics fitted
                                                     "Alarms",
                                                     "Critical  Line current too high  Age: 10h 00m 00s",
                                                     "Minor  PoE undervoltage  Age: > 7 day(s) 14h 2m 30s",
                                                     "Supply rails",
                                                     "Line voltage  48.17 V",
                                                     "Pass current  -2.345 A",
                                                     "Downlink base frequency  145.1625 MHz",
                                                     "Beacon input level  -47.3 dBm",
                                                     "Downlink gain  15.3 dB",
                                                     "Output power (downlink)  14.2 dBm",
                                                     "RF power threshold 4  9.5 dBm"}
                                      << (QStringList{"Ethernet", "EoC", "Bluetooth", "Port 1", "Free memory POE"}
                                          + rawFields);
        // Port 2 shows how a row depends on its neighbour: its link is down, so the link row stays
        // but the speed row goes, and its detection reads a short circuit, so there is no power
        // row.
        QTest::newRow("tk2Sv2 overview")
            << "tk2Sv2" << 0
            << QStringList{"Product type  FourWay2",
                           "Product revision  PROTO", // not reported, board revision B
                           "Fitted options  POE controller, VHF diagnostics",
                           "EoC 1",
                           "EoC 1 IP address  192.168.10.21",
                           "EoC 1 MAC address  00:1A:2B:3C:4D:5E",
                           "EoC 1 bandplan  100 MHz",
                           "EoC 1 RX speed  180 Mbps",
                           "Ethernet",
                           "Port 1 link up  Yes",
                           "Port 1 speed  1000 Mbps",
                           "Port 2 link up  No",
                           "Free memory POE  800",     // with the PoE controller
                           "Port 1 PoE detection  On", // it found a device, and powers it
                           "Port 1 PoE power out  6.42 W",
                           "Port 2 PoE detection  Short circuit"}
            // A board with one EoC interface; no amplifier; port 4 not there; port 2's link down.
            << (QStringList{"EoC 2", "Gain control", "Composite RF power", "Downlink gain", "Port 4", "Port 2 speed",
                            "Port 2 PoE power out"}
                + rawFields);
        // unitOf() has read every block, so the supply rails and the VHF network are in the state
        // too. They stay out because recordText() is limited to the polls it is given.
        QTest::newRow("mx2 bluetooth") << "mx2" << 7
                                       << QStringList{"Bluetooth beacon",
                                                      "Advertising  On",
                                                      "Interval  1000 ms",
                                                      "Major  4660",
                                                      "TX power  -15 dBm",
                                                      "UUID  f7826da6-4fa2-4e98-8024-bc5b71e0893e",
                                                      "Critical  Line current too high  Age: 10h 00m 00s"}
                                       // Only what the Bluetooth screen reads, beside the identity.
                                       << (QStringList{"Supply rails", "Line voltage", "VHF network", "Environment"}
                                           + rawFields);
        // The Bluetooth data is known here as well, but this screen does not poll it.
        QTest::newRow("mx2 maintenance") << "mx2" << 8
                                         << QStringList{"Device name  Shaft_4_level_2", "Free memory HEAP  23456"}
                                         << QStringList{"Bluetooth beacon", "Supply rails"};
    }

    // A row must equal a whole squeezed line, whereas an absent text is searched for as a part of
    // each raw line. A row can therefore be as short as "Unit", but an absent text has to be
    // specific enough not to occur inside a legitimate label.
    void statusReadsLikeTheScreens()
    {
        QFETCH(QString, family);
        QFETCH(int, screen);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, absent);
        const auto state = unitOf(family);
        // Kept with its padding, for the printout on failure and for the absent texts.
        const QStringList lines = textLines(recordText(*state, screenPolls(screen)));
        const QStringList shown = squeezed(lines);
        // The listing is printed before QVERIFY2, since a failing check returns from the test at
        // once.
        for (const QString &row : rows) {
            if (!shown.contains(row))
                qInfo().noquote() << lines.join(u'\n'); // the whole listing: a failure message is cut short
            QVERIFY2(shown.contains(row), qPrintable(row));
        }
        for (const QString &text : absent) {
            for (const QString &line : lines)
                QVERIFY2(!line.contains(text), qPrintable(text + QStringLiteral(" in: ") + line));
        }
    }

    // The rows of a section are indented, their values in one column; sections apart.
    void sectionsAndColumns()
    {
        // The second line must be the product type, whose value "Coaxer2" fixes the column that
        // all indented rows are measured against.
        const QStringList lines = textLines(recordText(*unitOf(QStringLiteral("mx2")), screenPolls(4)));
        QCOMPARE(lines.first(), QStringLiteral("Unit"));
        const qsizetype column = lines[1].indexOf(QLatin1String("Coaxer2"));
        // If the product type is not on that line, indexOf gives -1 and the test stops here,
        // before column - 1 is used as an index below. A value past position 4 also leaves room
        // for the indent and a label.
        QVERIFY(column > 4);
        for (const QString &line : lines) {
            if (line.isEmpty() || !line.startsWith(QLatin1String("  ")))
                continue; // a blank line between sections, or a title
            // The size is tested first because indexing past the end of a QString is not allowed.
            // Then a space just before the column and a character in it mean that the value starts
            // exactly there.
            QVERIFY2(line.size() > column && line[column - 1] == u' ' && line[column] != u' ', qPrintable(line));
        }
        const qsizetype alarms = lines.indexOf(QStringLiteral("Alarms"));
        // Ensures that there is a line before the title to look at. That line must be empty, and a
        // null QString compares equal to an empty one.
        QVERIFY(alarms > 1);
        QCOMPARE(lines[alarms - 1], QString());
    }

    void identityNamesTheDevice()
    {
        // The whole list is compared, so the order of the rows counts, and an extra row or a
        // section title would fail.
        QCOMPARE(squeezed(textLines(identityText(*unitOf(QStringLiteral("tk2Sv2"))))),
                 (QStringList{"Product type  FourWay2", "Device name  Platform_2_north", "Product family  TK2/SV2",
                              "Part number  MERLO-TK2-POE", "Serial number  TK0007", "Firmware version  2.4.1",
                              "Firmware update required  No"}));
    }

    void alarmsAsTheAlarmsScreenListsThem()
    {
        const auto unit = unitOf(QStringLiteral("bda"));
        DeviceState &state = *unit;
        // Severities come as titles with their alarms below and an empty line between them, again
        // compared in full.
        QCOMPARE(squeezed(textLines(alarmsText(state))),
                 (QStringList{"Critical", "Line current too high  Age: 10h 00m 00s", "", "Minor",
                              "PoE undervoltage  Age: > 7 day(s) 14h 2m 30s"}));
        // A flag without an active slot: the screen's empty section.
        state.unit.alarms.majorPresent = true;
        // Titles follow the present flags, not the slots: majorPresent alone brings up "Major".
        QVERIFY(squeezed(textLines(alarmsText(state))).contains(QStringLiteral("Major")));
        // The slots still hold their alarms; clearing the three flags is enough for the text to
        // say that there are none.
        state.unit.alarms.criticalPresent = false;
        state.unit.alarms.majorPresent = false;
        state.unit.alarms.minorPresent = false;
        QCOMPARE(textLines(alarmsText(state)), QStringList{QStringLiteral("No alarms active.")});
        // filter() is case-sensitive, so "alarm" matches the sentence but not the title "Alarms".
        // The result shows that the full listing uses the same sentence, once.
        QCOMPARE(squeezed(textLines(recordText(state, screenPolls(4)))).filter(QStringLiteral("alarm")),
                 QStringList{QStringLiteral("No alarms active.")});
    }

    // watch into a pipe: a line per change, never the whole listing again.
    void changesBetweenTwoListings()
    {
        // The same state is edited below while before is kept, so a record has to hold its own
        // texts; if it looked back into the state, both listings would be equal and no change
        // would show.
        const auto unit = unitOf(QStringLiteral("bda"));
        DeviceState &state = *unit;
        const std::span<const PolledBlock> overview = screenPolls(0);
        const auto before = recordText(state, overview);
        // Two equal listings give no lines at all, not even one with the time.
        QCOMPARE(changedLines(before, before, QStringLiteral("08:00:03")), QStringList());

        // Was 48.17 V in the decoded unit, so this gives one changed row.
        state.unit.rails.lineVoltage = 48.21;
        state.unit.alarms.criticalPresent = false; // slot 0's critical alarm went
        state.unit.alarms.entries[0].diagnosticCode = 0;
        state.unit.alarms.majorPresent = true; // slot 4: a major line fault, code 5, 10 s old
        // Neither the code nor the age of slot 4 is set here: both come from the decoded blocks
        // and show up once the slot is active.
        state.unit.alarms.active[4] = true;
        state.unit.alarms.entries[3].ageSaturated = false; // an age that changes is no change of its own
        // The minor alarm in slot 3 now has another age, but the expected lines hold nothing for
        // it. Otherwise a running alarm would print a line at every poll.
        state.unit.alarms.entries[3].age = 3600;
        // Each line starts with the time, then section and label. New and changed rows come first
        // in listing order, and what has gone follows at the end with "cleared" and without its
        // age.
        QCOMPARE(changedLines(before, recordText(state, overview), QStringLiteral("08:00:04")),
                 (QStringList{"08:00:04  Alarms / Major: " + alarmDiagnosticText(5) + "  Age:   10s",
                              "08:00:04  Supply rails / Line voltage: 48.21 V",
                              "08:00:04  Alarms / Critical: Line current too high cleared"}));
    }

    // set --help: every setting with the values it takes, the ranges as its row's check has them.
    void setHelpGivesEveryRange_data()
    {
        // range is looked for in the help text, while the other three go through the setting's own
        // check: lowest and highest must be accepted, outside refused. This ties what the help
        // promises to what the check does.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("range"); // as the help gives it
        QTest::addColumn<QString>("lowest");
        QTest::addColumn<QString>("highest");
        QTest::addColumn<QString>("outside");
        QTest::newRow("gain-floor") << "gain-floor"
                                    << "-1.0 to 10.0"
                                    << "-1.0"
                                    << "10.0"
                                    << "10.1";
        QTest::newRow("beacon-minor") << "beacon-minor"
                                      << "0 to 65535"
                                      << "0"
                                      << "65535"
                                      << "65536";
        QTest::newRow("beacon-major") << "beacon-major"
                                      << "0 to 65535"
                                      << "0"
                                      << "65535"
                                      << "65536";
        // The refused value lies below the range here; the numeric rows above go past the upper
        // end.
        QTest::newRow("beacon-interval") << "beacon-interval"
                                         << "100 to 5000"
                                         << "100"
                                         << "5000"
                                         << "99";
        // For a setting that takes a list, lowest and highest are simply its first and last
        // entries. -30 keeps to the steps of 5 but is not in the list.
        QTest::newRow("beacon-tx-power") << "beacon-tx-power"
                                         << "0, -5, -10, -15, -20 or -25"
                                         << "0"
                                         << "-25"
                                         << "-30";
        QTest::newRow("pilot") << "pilot"
                               << "on or off"
                               << "on"
                               << "off"
                               << "maybe";
        QTest::newRow("beacon-enabled") << "beacon-enabled"
                                        << "on or off"
                                        << "on"
                                        << "off"
                                        << "maybe";
        // The longest accepted name has exactly 20 characters and uses each permitted kind, with
        // both - and _. One more letter makes 21 and is refused.
        QTest::newRow("name") << "name"
                              << "up to 20 of A-Z a-z 0-9 - _"
                              << "A"
                              << "Abcdefghij_klmno-pq9"
                              << "Abcdefghij_klmno-pq9x";
        // The unit's own bounds: with none known the check cannot refuse a number.
        // The unit's own: here from -10.0 to 20.0 dBm, above an uplink base of 150 MHz.
        QTest::newRow("vhf-tx-power") << "vhf-tx-power"
                                      << "the unit's own range"
                                      << "-10"
                                      << "20"
                                      << "20.5";
        // Given in MHz, while the state holds the base in Hz. 149.9875 is one step of 0.0125 below
        // the base of 150, and 201.1875 is 4095 such steps above it.
        QTest::newRow("pilot-frequency") << "pilot-frequency"
                                         << "the unit's own range"
                                         << "150.0"
                                         << "201.1875"
                                         << "149.9875";
    }

    void setHelpGivesEveryRange()
    {
        QFETCH(QString, setting);
        QFETCH(QString, range);
        const QStringList help = commandHelp(command("set")).split(QLatin1Char('\n'));
        // The pattern wants two spaces, the name and another space, so "pilot" does not also find
        // "pilot-frequency". Exactly one line may match.
        const QStringList line = help.filter(QRegularExpression(QStringLiteral("^  %1 ").arg(setting)));
        QCOMPARE(line.size(), 1);
        QVERIFY2(line[0].contains(range), qPrintable(line[0]));
        // The pointer is used without a check, so each row must name a setting that findSetting()
        // knows.
        const SettingWrite &write = *findSetting(setting);
        DeviceState state;
        // vhf-tx-power and pilot-frequency take their limits from the state. Without these values
        // the check would have nothing to refuse 20.5 or 149.9875 with, and the last comparison
        // would fail.
        state.network.vhf.txPowerMinimum = -10.0;
        state.network.vhf.txPowerMaximum = 20.0;
        state.network.vhf.uplinkBaseFrequency = 150e6;
        QFETCH(QString, lowest);
        QFETCH(QString, highest);
        QFETCH(QString, outside);
        // check() returns nullopt when it accepts the text and holds a value when it refuses.
        QCOMPARE(write.check(state, lowest), std::nullopt);
        QCOMPARE(write.check(state, highest), std::nullopt);
        QVERIFY(write.check(state, outside).has_value());
    }

    // The exit code sentence must stand both in a command's help and in the program's, so changing
    // the wording means changing it in both. identify stands in for the commands here.
    void helpOfTheTimeoutAndTheExitCodes()
    {
        const QString help = commandHelp(command("identify"));
        QVERIFY2(help.contains(QLatin1String("(default 15)")), qPrintable(help));
        QVERIFY(help.contains(QLatin1String("after 10 s of silence")));
        QVERIFY(help.contains(QLatin1String("4 a question was answered no")));
        QVERIFY(programHelp().contains(QLatin1String("4 a question was answered no")));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file has to be
// included because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestCliText)
#include "test_clitext.moc"
