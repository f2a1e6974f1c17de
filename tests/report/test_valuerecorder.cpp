/*
 * Tests the recording of unit values to CSV in two layers. The first calls the formatting
 * functions directly: quoting, the header, and the rows built from a DeviceState decoded out of
 * the fixed words in unitwords.h. The second runs a ValueRecorder on a SimulatedLine: start it on
 * a path, show a screen so that its blocks are polled, advance the virtual clock, stop, and read
 * the file back. The helpers lines(), rowsOf() and fields() take that file apart by line, by event
 * and by column name. Because the clock is virtual, row times are compared to the millisecond.
 */
#include "report/csvrows.h"
#include "report/valuerecorder.h"
#include "support/simulatedline.h"
#include "support/unitwords.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The value recorder against a simulated unit in virtual time. The clock starts at
// 2027-01-15 08:00:00 UTC; the unit answers 20 ms after each request.
class TestValueRecorder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Gives an empty list both for a file that cannot be opened and for an empty one, so callers
    // that need rows have to check for them or expect them.
    static QStringList lines(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // A file ending in a line break splits into one extra empty string: "a\nb\n" gives "a",
        // "b" and "". Just that last one is dropped below, so a blank line anywhere else still
        // shows up in a test.
        QStringList out = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        if (!out.isEmpty() && out.constLast().isEmpty())
            out.removeLast();
        return out;
    }

    // The row's fields by column name, empty fields left out.
    static QMap<QString, QString> fields(const QString &header, const QString &row)
    {
        // Splitting at plain commas ignores quoting, so this works for rows whose values hold no
        // comma. A quoted "Bay 3, north" would count as two values and fail the size check.
        const QStringList names = header.split(QLatin1Char(','));
        const QStringList values = row.split(QLatin1Char(','));
        // On failure QCOMPARE leaves the function with a bare return, which does not compile where
        // a map must be returned. The lambda gives it a void function to leave, and the failure is
        // still recorded.
        [&] { QCOMPARE(values.size(), names.size()); }();
        QMap<QString, QString> out;
        // Bounded by both lists because execution carries on here after a failed size check.
        for (qsizetype i = 0; i < names.size() && i < values.size(); ++i) {
            // Leaving empty cells out lets a test use contains() to ask whether a column was
            // filled, and compare a whole map to prove that no other column was.
            if (!values[i].isEmpty())
                out.insert(names[i], values[i]);
        }
        return out;
    }

    // Picks rows by the second column, and by the third if a block is given; an empty block
    // matches any. value() yields an empty string for a missing column, so a short line is passed
    // over instead of stopping the test.
    static QStringList rowsOf(const QStringList &all, const QString &event, const QString &block = {})
    {
        QStringList out;
        for (const QString &line : all) {
            const QStringList f = line.split(QLatin1Char(','));
            if (f.value(1) == event && (block.isEmpty() || f.value(2) == block))
                out << line;
        }
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Qt Test calls this before the test of the same name and then runs that test once for each
    // row added here.
    void fieldsAreQuotedForSpreadsheets_data()
    {
        // The two result columns belong to two separate steps. csvField adds the quotes CSV needs,
        // while csvTextField puts an apostrophe before text a spreadsheet would take for a formula
        // and adds no quotes itself.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("textField");
        QTest::newRow("plain") << "Tunnel_A_bay_3"
                               << "Tunnel_A_bay_3"
                               << "Tunnel_A_bay_3";
        QTest::newRow("comma") << "Bay 3, north"
                               << "\"Bay 3, north\""
                               << "Bay 3, north";
        // Quotes inside the value are doubled and the whole is wrapped, so "old" becomes ""old""
        // within the outer pair.
        QTest::newRow("quote") << "the \"old\" one"
                               << "\"the \"\"old\"\" one\""
                               << "the \"old\" one";
        QTest::newRow("line break") << "a\nb"
                                    << "\"a\nb\""
                                    << "a\nb";
        // csvField wraps this one for the quotes it contains, not for its equals sign, as the next
        // row without quotes shows.
        QTest::newRow("formula") << "=HYPERLINK(\"x\")"
                                 << "\"=HYPERLINK(\"\"x\"\")\""
                                 << "'=HYPERLINK(\"x\")";
        QTest::newRow("at sign") << "@SUM(A1)"
                                 << "@SUM(A1)"
                                 << "'@SUM(A1)";
        QTest::newRow("plus") << "+1+2"
                              << "+1+2"
                              << "'+1+2";
        // csvField leaves a leading minus alone, which keeps negative readings such as -12.5
        // usable as numbers. The apostrophe comes from csvTextField alone.
        QTest::newRow("minus") << "-2+3"
                               << "-2+3"
                               << "'-2+3";
        // A leading tab gets the apostrophe too, though csvField sees no need to quote it. The
        // carriage return in the next row calls for both.
        QTest::newRow("tab") << "\t=1"
                             << "\t=1"
                             << "'\t=1";
        QTest::newRow("carriage return") << "\r=1"
                                         << "\"\r=1\""
                                         << "'\r=1";
        // The position matters: an equals sign after the first character changes nothing.
        QTest::newRow("formula character inside") << "Bay=3"
                                                  << "Bay=3"
                                                  << "Bay=3";
        // An empty value stays empty in both, with neither quotes nor an apostrophe.
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void fieldsAreQuotedForSpreadsheets()
    {
        QFETCH(QString, value);
        // QTEST compares with the named column of the current data row, so no separate fetch of
        // the expected text is needed.
        QTEST(csvField(value), "field");
        QTEST(csvTextField(value), "textField");
    }

    void headerHasOneColumnPerValue()
    {
        QStringList names = csvHeader().split(QLatin1Char(','));
        // Six leading columns for time, event, block and alarm, then 111 values. Adding or
        // removing a recorded value changes this number.
        QCOMPARE(names.size(), 117);
        QCOMPARE(names.mid(0, 7), (QStringList{"time_utc", "event", "block", "alarm_slot", "alarm_severity",
                                               "alarm_text", "identity.partNumber"}));
        QCOMPARE(names.constLast(), QStringLiteral("rf.threshold4_dBm"));
        // removeDuplicates returns how many names it took out, so 0 means they are unique.
        // fields() depends on this, since a repeated name would overwrite the earlier value in its
        // map. It comes last because it may change the list.
        QCOMPARE(names.removeDuplicates(), 0);
    }

    // The cells of each block's row for a unit whose registers hold the words of unitwords.h,
    // written from what the words mean.
    void blockRowFromTheUnitsWords_data()
    {
        // The family chooses the set of words, the block chooses the row to build, and the cells
        // are the filled columns as name=value in header order.
        QTest::addColumn<QString>("family");
        QTest::addColumn<PolledBlock>("block");
        QTest::addColumn<QStringList>("cells");
        using P = PolledBlock;
        // Shared by two rows below. These words do hold a humidity, unlike the simulated bda used
        // further down, whose humidity cell stays empty.
        const QStringList identity{"identity.partNumber=MERLO-MX-V75",
                                   "identity.serialNumber=BD0042",
                                   "identity.uniqueId=3C-71-BF-12-4A-01",
                                   "identity.firmwareVersion=2.4.1",
                                   "identity.mainPowerSource=main",
                                   "unit.temperature_C=-12.5",
                                   "unit.humidity_pct=45.7",
                                   "unit.uptime_s=100000",
                                   "memory.HEAP=23456",
                                   "memory.APP=1200",
                                   "memory.SVC_PORT=912",
                                   "memory.BLE=3408",
                                   "memory.COMMS_DL=2100",
                                   "memory.COMMS_UL=2200",
                                   "memory.LMAC=1500",
                                   "memory.UMAC=1600",
                                   "memory.POE=800"};
        QTest::newRow("bda identity") << "bda" << P::identity << identity;
        // Three values of its own replace the first three, and mid(3) keeps the other 14 of the 17
        // shared cells.
        QTest::newRow("tk2Sv2 identity") << "tk2Sv2" << P::identity
                                         << (QStringList{"identity.partNumber=MERLO-TK2-POE",
                                                         "identity.serialNumber=TK0007",
                                                         "identity.uniqueId=01-02-03-04-05-FF"}
                                             + identity.mid(3));
        // The state also holds the part and serial numbers by then, yet they are absent here: a
        // row carries what its own block reads, not what is already known.
        QTest::newRow("mx2 identity tail")
            << "mx2" << P::identityTail
            << QStringList{"identity.uniqueId=3C-71-BF-12-4A-01", "identity.firmwareVersion=2.4.1",
                           "identity.mainPowerSource=main"};
        // The three families have different names in their words, so a mix-up between them would
        // show.
        QTest::newRow("bda name") << "bda" << P::deviceName << QStringList{"identity.deviceName=Tunnel_A_bay_3"};
        QTest::newRow("tk2Sv2 name") << "tk2Sv2" << P::deviceName
                                     << QStringList{"identity.deviceName=Platform_2_north"};
        QTest::newRow("mx2 name") << "mx2" << P::deviceName << QStringList{"identity.deviceName=Shaft_4_level_2"};
        // Flags are written as 1 and 0. The count of two matches one critical and one minor alarm,
        // the same two that alarmRowsFromTheUnitsWords expects.
        QTest::newRow("alarms") << "bda" << P::alarms
                                << QStringList{"alarms.criticalPresent=1", "alarms.majorPresent=0",
                                               "alarms.minorPresent=1", "alarms.activeCount=2"};
        // Volts and watts carry two decimals and amperes three, and the pass current keeps its
        // sign.
        QTest::newRow("rails") << "bda" << P::rails
                               << QStringList{"rails.line_V=48.17",
                                              "rails.radio_V=5.12",
                                              "rails.mcu_V=3.31",
                                              "rails.downlinkLna_V=4.98",
                                              "rails.downlinkPa_V=5.03",
                                              "rails.uplinkLna_V=4.87",
                                              "rails.uplinkPa_V=4.94",
                                              "rails.minorSmps_V=3.62",
                                              "rails.majorSmps_V=5.88",
                                              "rails.supplyCurrent_A=0.642",
                                              "rails.downlinkSubsystemCurrent_A=0.187",
                                              "rails.uplinkSubsystemCurrent_A=0.153",
                                              "rails.passCurrent_A=-2.345",
                                              "rails.downlinkPower_W=0.94",
                                              "rails.uplinkPower_W=0.76"};
        // Frequencies are whole hertz without grouping, so 145.1625 MHz reads 145162500.
        QTest::newRow("VHF frequencies") << "mx2" << P::vhfFrequencies
                                         << QStringList{"vhf.downlinkBaseFrequency_Hz=145162500",
                                                        "vhf.uplinkBaseFrequency_Hz=155275000",
                                                        "vhf.downlinkChannel=37", "vhf.uplinkChannel=205"};
        // Levels keep one decimal even when it is zero, as in -10.0, and the network state is
        // written as a word rather than a number.
        QTest::newRow("VHF status") << "tk2Sv2" << P::vhfStatus
                                    << QStringList{"vhf.connected=1", "vhf.networkState=tracking",
                                                   "vhf.beaconInputLevel_dBm=-47.3", "vhf.txPowerMinimum_dBm=-10.0",
                                                   "vhf.txPowerMaximum_dBm=27.0"};
        QTest::newRow("VHF settings") << "bda" << P::vhfSettings
                                      << QStringList{"vhf.txPower_dBm=12.5", "vhf.pilotEnabled=1",
                                                     "vhf.pilotChannel=1234"};
        QTest::newRow("EoC 1") << "tk2Sv2" << P::eocInterface1
                               << QStringList{"eoc1.enabled=1",
                                              "eoc1.ipAddress=192.168.10.21",
                                              "eoc1.prefixLength=24",
                                              "eoc1.gateway=192.168.10.1",
                                              "eoc1.macAddress=00:1A:2B:3C:4D:5E",
                                              "eoc1.firmwareVersion=1.8.2",
                                              "eoc1.bandplan=mhz100",
                                              "eoc1.rxSpeed_Mbps=180",
                                              "eoc1.txSpeed_Mbps=165"};
        // Each value differs from the one for the first interface, so columns swapped between eoc1
        // and eoc2 would be noticed. A disabled interface still has its cells filled, with speeds
        // of 0 instead of blanks.
        QTest::newRow("EoC 2") << "tk2Sv2" << P::eocInterface2
                               << QStringList{"eoc2.enabled=0",
                                              "eoc2.ipAddress=10.0.4.2",
                                              "eoc2.prefixLength=16",
                                              "eoc2.gateway=10.0.0.1",
                                              "eoc2.macAddress=00:1A:2B:3C:4D:5F",
                                              "eoc2.firmwareVersion=1.8.3",
                                              "eoc2.bandplan=mhz50",
                                              "eoc2.rxSpeed_Mbps=0",
                                              "eoc2.txSpeed_Mbps=0"};
        // One block fills both the switch and the PoE columns. Ports 2 and 4 have no link and
        // therefore no speed cell, whereas the PoE ports without output still report 0.00 W.
        QTest::newRow("tk2Sv2 switch and PoE")
            << "tk2Sv2" << P::switchPorts
            << QStringList{"switch.ethernetPresent=1", "switch.passThroughEnabled=1", "switch.vlansEnabled=0",
                           "switch.port1.linkUp=1",    "switch.port1.speed=mbps1000", "switch.port2.linkUp=0",
                           "switch.port3.linkUp=1",    "switch.port3.speed=mbps100",  "switch.port4.linkUp=0",
                           "poe1.enabled=1",           "poe1.detection=good",         "poe1.powerOut_W=6.42",
                           "poe2.enabled=1",           "poe2.detection=shortCircuit", "poe2.powerOut_W=0.00",
                           "poe3.enabled=1",           "poe3.detection=rsigTooHigh",  "poe3.powerOut_W=0.00",
                           "poe4.enabled=0",           "poe4.detection=openCircuit",  "poe4.powerOut_W=0.00"};
        // Major and minor are unsigned: 43981 taken as a signed 16-bit number would come out as
        // -21555. The transmit power is signed.
        QTest::newRow("beacon") << "mx2" << P::beaconSettings
                                << QStringList{"beacon.advertisingEnabled=1", "beacon.interval_ms=1000",
                                               "beacon.major=4660", "beacon.minor=43981", "beacon.txPower_dBm=-15"};
        QTest::newRow("gain status") << "bda" << P::gainStatus
                                     << QStringList{"gain.switchPosition=auto",   "gain.algorithm=auto",
                                                    "gain.agcState=locked",       "gain.downlink_dB=15.3",
                                                    "gain.uplink_dB=-2.4",        "gain.rfPowerTarget_dBm=7.5",
                                                    "gain.beaconTarget_dBm=-62.0"};
        QTest::newRow("gain settings") << "mx2" << P::gainSettings << QStringList{"gain.downlinkFloor_dB=-8.5"};
        // The output level is written even though its state says it is out of range.
        QTest::newRow("RF power") << "bda" << P::rfPower
                                  << QStringList{"rf.inputState=inRange", "rf.input_dBm=-31.7",
                                                 "rf.outputState=outOfRangeHigh", "rf.output_dBm=14.2"};
        QTest::newRow("RF thresholds") << "bda" << P::rfThresholds
                                       << QStringList{"rf.threshold1_dBm=-8.0", "rf.threshold2_dBm=-4.0",
                                                      "rf.threshold3_dBm=6.0", "rf.threshold4_dBm=9.5"};
    }
    void blockRowFromTheUnitsWords()
    {
        QFETCH(QString, family);
        QFETCH(PolledBlock, block);
        DeviceState state;
        // Fills the state from the family's whole set of words, not just the block under test, so
        // a value leaking in from another block would appear as an extra cell.
        unitwords::decodeAll(unitwords::familyNamed(family), state);
        const QMap<QString, QString> row = fields(csvHeader(), csvBlockRow(1799999999250, block, state));
        QStringList cells;
        // The names are walked in header order because the map sorts its keys alphabetically.
        // mid(3) skips time, event and block but keeps the three alarm columns, so a block row
        // that filled one of them would fail.
        for (const QString &name : csvHeader().split(QLatin1Char(',')).mid(3)) {
            if (row.contains(name))
                cells << name + QLatin1Char('=') + row.value(name);
        }
        QTEST(cells, "cells");
        // The clock's start is 1800000000000 ms after the epoch, so this stamp lies 750 ms before
        // it and proves that milliseconds are kept and that the time is UTC.
        QCOMPARE(row.value(QStringLiteral("time_utc")), QStringLiteral("2027-01-15 07:59:59.250"));
    }

    // The alarm block of unitwords.h raises two alarms (an inactive slot raises none) and
    // clears them again when the block reads empty.
    void alarmRowsFromTheUnitsWords()
    {
        // Decodes the alarm words alone; the other parts of the state are not needed for alarm
        // rows.
        DeviceState state;
        decodeAlarms(unitwords::unitWords(TwProductFamilyEnum::bda).alarms, state);
        const std::vector<ActiveAlarm> active = allActiveAlarms(state);
        QStringList rows;
        // Going from no alarms to the active ones makes each of them a raised row. Sections 0 to 5
        // run from the time to the alarm text and cut off the value columns behind them.
        for (const AlarmChange &change : alarmChanges({}, active))
            rows << csvAlarmRow(1799999999250, change).section(QLatin1Char(','), 0, 5);
        // The same comparison with its sides exchanged gives the cleared rows. Starting at section
        // 1 leaves out the time, which the raised rows have already checked.
        for (const AlarmChange &change : alarmChanges(active, {}))
            rows << csvAlarmRow(1799999999250, change).section(QLatin1Char(','), 1, 5);
        QCOMPARE(rows, (QStringList{"2027-01-15 07:59:59.250,alarm raised,alarms,0,critical,Line current too high",
                                    "2027-01-15 07:59:59.250,alarm raised,alarms,3,minor,PoE undervoltage",
                                    "alarm cleared,alarms,0,critical,Line current too high",
                                    "alarm cleared,alarms,3,minor,PoE undervoltage"}));
    }

    void recordsEachCompletedPollOfTheShownScreen()
    {
        SimulatedLine line(UnitFamily::bda);
        line.run(2); // identified
        const QString path = m_dir.filePath(QStringLiteral("hw.csv"));
        ValueRecorder recorder(*line.session, line.clock);
        // start() returns nothing on success and a message on failure. It is called before the
        // screen is shown so that the first poll is recorded.
        QCOMPARE(recorder.start(path), std::nullopt);
        line.session->showScreen(6); // HW diagnostics: alarms, rails, identity
        line.run(3);
        recorder.stop();

        const QStringList all = lines(path);
        QCOMPARE(all.first(), csvHeader());
        // Two seconds ran before start(), hence 08:00:02; the three that follow put the stopped
        // row at 08:00:05.
        QCOMPARE(all.at(1).section(QLatin1Char(','), 0, 2), QStringLiteral("2027-01-15 08:00:02.000,started,"));
        QCOMPARE(all.constLast().section(QLatin1Char(','), 0, 2), QStringLiteral("2027-01-15 08:00:05.000,stopped,"));
        // Each poll's first read comes a second after the screen is shown, the next a second
        // after its answer; the full identity read waits 500 ms between its two halves.
        QStringList events;
        // mid(1) passes over the header.
        for (const QString &l : all.mid(1))
            events << l.section(QLatin1Char(','), 0, 2);
        // Traced: the alarms are asked for at 03.000 and answered at 03.020, the rails follow at
        // 03.040. The identity's first half arrives at 03.060, and after 500 ms the second is
        // asked for at 03.560 and arrives at 03.580. The alarms come round again 1 s after 03.020,
        // answered at 04.040. A second identity read would finish at 05.120, after the stop, so it
        // has no row.
        QCOMPARE(events, (QStringList{"2027-01-15 08:00:02.000,started,", "2027-01-15 08:00:03.020,read,alarms",
                                      "2027-01-15 08:00:03.040,read,rails", "2027-01-15 08:00:03.580,read,identity",
                                      "2027-01-15 08:00:04.040,read,alarms", "2027-01-15 08:00:04.060,read,rails",
                                      "2027-01-15 08:00:05.000,stopped,"}));
        const QString rails = rowsOf(all, QStringLiteral("read"), QStringLiteral("rails")).first();
        // Line voltage, supply and pass current wander from 54.20 V, 0.412 A and -1.250 A (the unit's seed is fixed).
        const QMap<QString, QString> expected{{"time_utc", "2027-01-15 08:00:03.040"},
                                              {"event", "read"},
                                              {"block", "rails"},
                                              {"rails.line_V", "54.06"},
                                              {"rails.radio_V", "3.30"},
                                              {"rails.mcu_V", "3.31"},
                                              {"rails.downlinkLna_V", "5.02"},
                                              {"rails.downlinkPa_V", "8.05"},
                                              {"rails.uplinkLna_V", "4.98"},
                                              {"rails.uplinkPa_V", "7.96"},
                                              {"rails.minorSmps_V", "6.01"},
                                              {"rails.majorSmps_V", "12.04"},
                                              {"rails.supplyCurrent_A", "0.410"},
                                              {"rails.downlinkSubsystemCurrent_A", "0.185"},
                                              {"rails.uplinkSubsystemCurrent_A", "0.120"},
                                              {"rails.passCurrent_A", "-1.236"},
                                              {"rails.downlinkPower_W", "2.45"},
                                              {"rails.uplinkPower_W", "1.10"}};
        // Comparing the whole map also fails if a column outside this block is filled.
        QCOMPARE(fields(all.first(), rails), expected);
        const QString identity = rowsOf(all, QStringLiteral("read"), QStringLiteral("identity")).first();
        const QMap<QString, QString> id = fields(all.first(), identity);
        QCOMPARE(id.value("identity.partNumber"), QStringLiteral("MERLO-MX-V75"));
        QCOMPARE(id.value("identity.serialNumber"), QStringLiteral("BD23110457"));
        QCOMPARE(id.value("identity.firmwareVersion"), QStringLiteral("2.4.1"));
        // value() gives an empty string for a column that fields() left out.
        QCOMPARE(id.value("unit.humidity_pct"), QString()); // the bda has no humidity sensor
        QCOMPARE(id.value("memory.SVC_PORT"), QStringLiteral("912"));
        QVERIFY(!id.contains("rails.line_V")); // another block's value stays empty
    }

    void alarmRaisedAndClearedRows()
    {
        SimulatedLine line(UnitFamily::bda);
        line.run(2);
        const QString path = m_dir.filePath(QStringLiteral("alarms.csv"));
        ValueRecorder recorder(*line.session, line.clock);
        QCOMPARE(recorder.start(path), std::nullopt);
        line.session->showScreen(4); // Alarms
        line.run(60);                // the unit's weak-beacon alarm stands from 30 s to 50 s of its uptime
        recorder.stop();
        const QStringList all = lines(path);
        const QStringList raised = rowsOf(all, QStringLiteral("alarm raised"));
        const QStringList cleared = rowsOf(all, QStringLiteral("alarm cleared"));
        // One row for the whole time the alarm stands: polls that find it unchanged add nothing.
        QCOMPARE(raised.size(), 1);
        QCOMPARE(cleared.size(), 1);
        // The time is that of the poll that first saw the alarm, not the moment it began. Polls
        // are 1.02 s apart, 1 s of waiting and 20 ms for the answer, and the cleared row at 49.960
        // comes twenty polls, or 20.4 s, later.
        QCOMPARE(fields(all.first(), raised.first()), (QMap<QString, QString>{{"time_utc", "2027-01-15 08:00:29.560"},
                                                                              {"event", "alarm raised"},
                                                                              {"block", "alarms"},
                                                                              {"alarm_slot", "0"},
                                                                              {"alarm_severity", "major"},
                                                                              {"alarm_text", "Beacon weak"}}));
        QCOMPARE(cleared.first().section(QLatin1Char(','), 0, 5),
                 QStringLiteral("2027-01-15 08:00:49.960,alarm cleared,alarms,0,major,Beacon weak"));
    }

    void theLinkFallingEndsTheRecording()
    {
        SimulatedLine line(UnitFamily::tk2Sv2);
        line.run(2);
        const QString path = m_dir.filePath(QStringLiteral("pulled.csv"));
        ValueRecorder recorder(*line.session, line.clock);
        QCOMPARE(recorder.start(path), std::nullopt);
        line.session->showScreen(0);
        line.run(2);
        // Read while the recorder is still running, so rows have to reach the file as they are
        // made. Were they held back until the end, more than one row would be added below.
        const QStringList before = lines(path);
        line.link->setConnected(false);
        // No time has run since the link fell, so the recorder has to stop as part of that change.
        QVERIFY(!recorder.isRecording());
        // Two more seconds give a stray poll the chance to write; the size check below allows for
        // the stopped row and nothing else.
        line.run(2);
        const QStringList after = lines(path);
        // Everything written before stays; one last row says why the recording ended.
        QCOMPARE(after.mid(0, before.size()), before);
        QCOMPARE(after.size(), before.size() + 1);
        // The reason goes in the sixth column, the one that holds the text in alarm rows. The
        // stamp is the moment the link fell, 2 s plus 2 s after the clock's start.
        QCOMPARE(after.constLast().section(QLatin1Char(','), 0, 5),
                 QStringLiteral("2027-01-15 08:00:04.000,stopped,,,,connection ended"));
    }

    void aRecordingIsContinuedUnderOneHeader()
    {
        SimulatedLine line(UnitFamily::mx2);
        line.run(2);
        const QString path = m_dir.filePath(QStringLiteral("twice.csv"));
        ValueRecorder recorder(*line.session, line.clock);
        QCOMPARE(recorder.start(path), std::nullopt);
        line.run(1);
        recorder.stop();
        // Starting again on the same path appends: the earlier rows stay, and the header is not
        // written a second time.
        QCOMPARE(recorder.start(path), std::nullopt);
        line.run(1);
        recorder.stop();
        const QStringList all = lines(path);
        QCOMPARE(all.count(csvHeader()), 1);
        // Two started rows show that the first recording was not overwritten.
        QCOMPARE(rowsOf(all, QStringLiteral("started")).size(), 2);
    }

    void demoUnitIsRecordedOnceASecond()
    {
        // Built from a name instead of a family, which gives the demo unit.
        SimulatedLine line(QStringLiteral("Coaxer"));
        line.run(3);
        const QString path = m_dir.filePath(QStringLiteral("demo.csv"));
        ValueRecorder recorder(*line.session, line.clock);
        QCOMPARE(recorder.start(path), std::nullopt);
        line.session->showScreen(6); // alarms, rails, identity
        line.run(3);
        recorder.stop();
        const QStringList all = lines(path);
        // Three rows in three seconds, where the simulated bda gave two on the same screen: there
        // the answer times and the first second's wait push the next read past the end.
        QCOMPARE(rowsOf(all, QStringLiteral("read"), QStringLiteral("rails")).size(), 3);
        const QMap<QString, QString> id = fields(
            all.first(), rowsOf(all, QStringLiteral("read"), QStringLiteral("identity")).first());
        QCOMPARE(id.value("identity.serialNumber"), QStringLiteral("DEMO1"));
    }

    // The paths and system messages are those of Linux. The cases fail at different points:
    // /dev/full when something is written, the other two when the file is opened.
    void fileThatCannotBeWrittenSaysWhy_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("full disk") << "/dev/full"
                                   << "Could not write the recording to /dev/full: No space left on device";
        QTest::newRow("missing folder")
            << "/nonexistent-folder/values.csv"
            << "Could not write the recording to /nonexistent-folder/values.csv: No such file or directory";
        QTest::newRow("a folder") << "/tmp"
                                  << "Could not write the recording to /tmp: Is a directory";
    }
    void fileThatCannotBeWrittenSaysWhy()
    {
        QFETCH(QString, path);
        SimulatedLine line(UnitFamily::bda);
        line.run(2);
        ValueRecorder recorder(*line.session, line.clock);
        // Success would turn into an empty string here, which matches none of the expected
        // messages, so a start that wrongly succeeds fails the test.
        QTEST(recorder.start(path).value_or(QString()), "message");
        QVERIFY(!recorder.isRecording());
        // A failed start has to leave the recorder stopped for good, and not let a later poll
        // bring it back.
        line.run(2); // no poll writes anywhere
        QVERIFY(!recorder.isRecording());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestValueRecorder)
#include "test_valuerecorder.moc"
