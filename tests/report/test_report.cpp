/*
 * Builds commissioning reports from known device states and compares them with fixed expected
 * text, as rows in memory, as JSON and as text extracted from a PDF. A state comes either from a
 * simulated line, which must run before its blocks can be read and again before the report is
 * built, or straight from register words decoded without a line. buildReport turns the state into
 * ordered sections of label and value rows, which reportJson and saveReport then take as input.
 * The report time and the shipped firmware version are passed in, so the expected strings stay
 * constant.
 */
#include "session/modelcontroller.h"
#include "report/reportcontent.h"
#include "reportpdf/reportfiles.h"
#include "report/reportjson.h"
#include "support/simulatedline.h"
#include "support/unitwords.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

// The commissioning report of simulated units of each family and of a demo unit.
class TestReport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The fixed offset of 3600 seconds keeps the result independent of the time zone of the
    // machine running the tests. The Unit section shows this moment as 2027-01-15 09:30:00
    // UTC+01:00, the JSON as 2027-01-15T09:30:00+01:00.
    static const QDateTime &madeAt()
    {
        static const QDateTime at(QDate(2027, 1, 15), QTime(9, 30, 0), QTimeZone(3600));
        return at;
    }

    // Identifies the unit and reads every block the report reads.
    static Report reportOf(SimulatedLine &line, const QString &note = {})
    {
        // The controller is fetched only after these runs. If there is still none, no block is
        // read and the report is built from whatever the state holds, so the caller's comparison
        // has to expose it.
        line.run(2);
        if (ModelController *controller = line.session->controller()) {
            // The block list depends on the state, so the unit has to be identified before this
            // loop. The callback drops read errors: a failed read shows up only through the
            // report's rows or sections.
            for (PolledBlock block : reportBlocks(line.state))
                controller->read(block, [](std::optional<TwModbusAdapterError>) {});
        }
        // Results are handed over through callbacks, so the line runs again before the state is
        // turned into a report.
        line.run(3);
        return buildReport(line.state, {madeAt(), note, QStringLiteral("2.5.0")});
    }

    // Keeps the order of the report, so comparing the list also checks the order and number of
    // sections.
    static QStringList titles(const Report &report)
    {
        QStringList out;
        for (const ReportSection &section : report.sections)
            out << section.title;
        return out;
    }

    // Returns the first row that matches both title and label, so with two alarms of the same
    // severity only the first would be seen. A missing row gives a visible marker instead of an
    // empty string, which keeps it distinct from a row whose value is empty.
    static QString value(const Report &report, const QString &section, const QString &label)
    {
        for (const ReportSection &s : report.sections) {
            if (s.title != section)
                continue;
            for (const ReportRow &row : s.rows) {
                if (row.label == label)
                    return row.value;
            }
        }
        return QStringLiteral("<none>");
    }

    // Every name other than bda and mx2 maps to tk2Sv2. A misspelt family in a data row therefore
    // runs as a tk2Sv2 unit and fails, if at all, only in the comparison of its values.
    static UnitFamily family(const QString &name)
    {
        return name == QLatin1String("bda")   ? UnitFamily::bda
               : name == QLatin1String("mx2") ? UnitFamily::mx2
                                              : UnitFamily::tk2Sv2;
    }

private slots:
    // Qt Test runs this before the other tests and skips them if it fails, so the PDF test can
    // rely on the folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Qt Test calls a function ending in _data first and then runs the test of the same name once
    // for each row added here. The column names must match those given to QFETCH and QTEST.
    void sectionsFollowTheScreensTheUnitOffers_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("sections");
        // This simulated unit is expected without VHF diagnostics. The bda case of
        // everyRowFromTheUnitsWords does expect that section, and its words list VHF diagnostics
        // under Fitted options.
        QTest::newRow("bda") << "bda" << QStringList{"Unit",      "Firmware",       "Settings",    "Overview",
                                                     "Amplifier", "HW diagnostics", "Maintenance", "Active alarms"};
        // Network stands where the other two families have Amplifier.
        QTest::newRow("tk2Sv2") << "tk2Sv2"
                                << QStringList{"Unit",      "Firmware",    "Settings",        "Overview",
                                               "Network",   "BLE tags",    "VHF diagnostics", "HW diagnostics",
                                               "Bluetooth", "Maintenance", "Active alarms"};
        QTest::newRow("mx2") << "mx2" << QStringList{"Unit",      "Firmware",    "Settings",        "Overview",
                                                     "Amplifier", "BLE tags",    "VHF diagnostics", "HW diagnostics",
                                                     "Bluetooth", "Maintenance", "Active alarms"};
    }
    void sectionsFollowTheScreensTheUnitOffers()
    {
        QFETCH(QString, family);
        // The class name is needed because the fetched variable family hides the static function
        // of the same name.
        SimulatedLine line(TestReport::family(family));
        QTEST(titles(reportOf(line)), "sections");
    }

    // Spot checks of single rows from simulated units, each found by section and label. These
    // units hold other values than the words used by everyRowFromTheUnitsWords: the last power
    // threshold is 9.0 here and 9.5 there.
    void rowsHoldWhatTheUnitHolds_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::newRow("bda time") << "bda"
                                  << "Unit"
                                  << "Date and time"
                                  << "2027-01-15 09:30:00 UTC+01:00";
        QTest::newRow("bda name") << "bda"
                                  << "Unit"
                                  << "Device name"
                                  << "Tunnel_A_bay_3";
        QTest::newRow("bda type") << "bda"
                                  << "Unit"
                                  << "Product type"
                                  << "Coaxer";
        QTest::newRow("bda serial") << "bda"
                                    << "Unit"
                                    << "Serial number"
                                    << "BD23110457";
        QTest::newRow("bda unique id") << "bda"
                                       << "Unit"
                                       << "Unique ID"
                                       << "3C-71-BF-12-4A";
        QTest::newRow("bda firmware") << "bda"
                                      << "Firmware"
                                      << "Installed version"
                                      << "2.4.1";
        QTest::newRow("bda latest") << "bda"
                                    << "Firmware"
                                    << "Latest shipped version"
                                    << "2.5.0";
        // Follows from the two rows before it: 2.4.1 is installed and 2.5.0 is the shipped version
        // that reportOf passes in.
        QTest::newRow("bda firmware status") << "bda"
                                             << "Firmware"
                                             << "Status"
                                             << "Upgrade available";
        QTest::newRow("bda gain floor") << "bda"
                                        << "Settings"
                                        << "Downlink gain floor"
                                        << "10.0 dB";
        QTest::newRow("bda MCU rail") << "bda"
                                      << "HW diagnostics"
                                      << "MCU rail"
                                      << "3.31 V";
        // Four readings share one row, with the unit written once at the end.
        QTest::newRow("bda thresholds") << "bda"
                                        << "Amplifier"
                                        << "RF power thresholds"
                                        << "-8.0 / -4.0 / 6.0 / 9.0 dBm";
        QTest::newRow("bda task memory") << "bda"
                                         << "Maintenance"
                                         << "Free memory SVC_PORT"
                                         << "912";
        // With no alarm active the section still appears and holds one row, so an empty alarm list
        // can be told from a missing section.
        QTest::newRow("bda no alarm") << "bda"
                                      << "Active alarms"
                                      << "Alarms"
                                      << "No alarms active.";
        QTest::newRow("tk2Sv2 name") << "tk2Sv2"
                                     << "Unit"
                                     << "Device name"
                                     << "Platform_2_north";
        QTest::newRow("tk2Sv2 EoC") << "tk2Sv2"
                                    << "Network"
                                    << "EoC 1 IP address"
                                    << "192.168.10.21/24";
        // In the alarms section the label is the severity, and the value joins the alarm text with
        // its age.
        QTest::newRow("tk2Sv2 PoE alarm") << "tk2Sv2"
                                          << "Active alarms"
                                          << "Minor"
                                          << "PoE undervoltage (Age: > 7 day(s) 14h 2m 30s)";
        QTest::newRow("mx2 name") << "mx2"
                                  << "Unit"
                                  << "Device name"
                                  << "Shaft_4_level_2";
        QTest::newRow("mx2 beacon major") << "mx2"
                                          << "Bluetooth"
                                          << "Major"
                                          << "100";
        QTest::newRow("mx2 beacon TX power") << "mx2"
                                             << "Bluetooth"
                                             << "TX power"
                                             << "-5 dBm";
        QTest::newRow("mx2 beacon UUID") << "mx2"
                                         << "Bluetooth"
                                         << "UUID"
                                         << "f7826da6-4fa2-4e98-8024-bc5b71e0893e";
        QTest::newRow("mx2 VHF TX power") << "mx2"
                                          << "Settings"
                                          << "VHF TX power"
                                          << "10.0 dBm";
    }
    void rowsHoldWhatTheUnitHolds()
    {
        QFETCH(QString, family);
        QFETCH(QString, section);
        QFETCH(QString, label);
        // Each data row gets its own line, so no state carries over from one row to the next.
        SimulatedLine line(TestReport::family(family));
        QTEST(value(reportOf(line), section, label), "value");
    }

    // Every row of the report of a unit whose registers hold the words of unitwords.h: each
    // value as the technician reads it, written from what the words mean.
    void everyRowFromTheUnitsWords_data()
    {
        // Each expected row is one string of section, label and value joined by a bar, in the
        // order the report gives them. Inserting a row in the wrong place here fails the test even
        // when its text is right.
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("rows");
        // The families come from the helper, so one added there gets a case here too. Its name
        // would match neither flag below, and it would be held to the bda rows.
        for (const QString &family : unitwords::familyNames()) {
            const bool tk2 = family == QLatin1String("tk2Sv2");
            const bool mx2 = family == QLatin1String("mx2");
            // These two flags decide which blocks of rows are expected. bda has the amplifier
            // only, tk2Sv2 has BLE only, and mx2 has both.
            const bool amplifier = !tk2;
            const bool ble = tk2 || mx2;
            const QString name = tk2 ? "Platform_2_north" : mx2 ? "Shaft_4_level_2" : "Tunnel_A_bay_3";
            // The name, uptime and several readings occur again in later sections, so a changed
            // word in the helper usually means changing more than one line here.
            QStringList rows{
                "Unit|Date and time|2027-01-15 09:30:00 UTC+01:00",
                QString("Unit|Product type|")
                    + (tk2   ? "FourWay2"
                       : mx2 ? "Coaxer2"
                             : "Coaxer"),
                "Unit|Device name|" + name,
                QString("Unit|Part number|")
                    + (tk2   ? "MERLO-TK2-POE"
                       : mx2 ? "MERLO-MX2-V75"
                             : "MERLO-MX-V75"),
                QString("Unit|Serial number|")
                    + (tk2   ? "TK0007"
                       : mx2 ? "MX2-0815"
                             : "BD0042"),
                QString("Unit|Unique ID|") + (tk2 ? "01-02-03-04-05" : "3C-71-BF-12-4A"),
                QString("Unit|PCB revision|") + (tk2 ? "B" : "C"),
                QString("Unit|Product revision|") + (tk2 ? "PROTO" : "B"), // not reported, board B
                QString("Unit|Fitted options|") + (tk2 ? "POE controller, VHF diagnostics" : "VHF diagnostics"),
                QString("Unit|AUX board type|") + (tk2 ? "Ethernet (1 x EoC, 4 x RJ45)" : "LED"),
                QString("Unit|AUX board revision|") + (tk2 ? "A" : "B"),
                "Unit|Main power source|Main",
                "Unit|Uptime|1d, 3h 46m 40s",
                "Firmware|Installed version|2.4.1",
                "Firmware|Latest shipped version|2.5.0",
                "Firmware|Status|Upgrade available",
                "Settings|Device name|" + name,
            };
            // This row belongs between the device name and the VHF TX power, so it cannot be moved
            // into the later amplifier block.
            if (amplifier)
                rows << "Settings|Downlink gain floor|-8.5 dB";
            rows << "Settings|VHF TX power|12.5 dBm"
                 << "Settings|Pilot (fallback)|On"
                 << "Settings|Pilot channel|1234"
                 << "Settings|Pilot frequency|170.7000 MHz";
            // Major and minor are shown as unsigned decimals. 43981 is 0xABCD, which would read as
            // -21555 if taken as a signed 16-bit value, and 4660 is 0x1234, which would become
            // 13330 with its bytes swapped.
            if (ble)
                rows << "Settings|Beacon advertising|On"
                     << "Settings|Beacon interval|1000 ms"
                     << "Settings|Beacon major|4660"
                     << "Settings|Beacon minor|43981"
                     << "Settings|Beacon TX power|-15 dBm";
            // The gains and powers return under Amplifier, and the line voltage and supply current
            // under HW diagnostics, with the same digits. Both places must show the same reading
            // alike.
            rows << "Overview|Downlink gain|15.3 dB"
                 << "Overview|Uplink gain|-2.4 dB"
                 << "Overview|Input (downlink)|-31.7 dBm"
                 << "Overview|Output (downlink)|14.2 dBm"
                 << "Overview|Line voltage|48.17 V"
                 << "Overview|Supply current|0.642 A"
                 << "Overview|VHF network connected|Yes";
            // The value of the AGC state ends in a space. The comparison is exact, so trimming it
            // here fails the test.
            if (amplifier)
                rows << "Amplifier|Gain control switch|Auto"
                     << "Amplifier|Gain control algorithm|Auto"
                     << "Amplifier|AGC state|Locked "
                     << "Amplifier|Beacon target|-62.0 dBm"
                     << "Amplifier|RF power target|7.5 dBm"
                     << "Amplifier|Downlink gain|15.3 dB"
                     << "Amplifier|Uplink gain|-2.4 dB"
                     << "Amplifier|Input power (downlink)|-31.7 dBm"
                     << "Amplifier|Output power (downlink)|14.2 dBm"
                     << "Amplifier|RF power thresholds|-8.0 / -4.0 / 6.0 / 9.5 dBm";
            // EoC 2 is disabled and still lists its address, firmware and speeds. Port 2 has no
            // link and shows a dash, and a port whose PoE is not delivering shows the state in
            // place of the watts, as with ports 2 and 3.
            if (tk2)
                rows << "Network|ETH pass-through enabled|Yes"
                     << "Network|VLANs enabled|No"
                     << "Network|EoC 1 enabled|Yes"
                     << "Network|EoC 1 IP address|192.168.10.21/24"
                     << "Network|EoC 1 gateway|192.168.10.1"
                     << "Network|EoC 1 MAC address|00:1A:2B:3C:4D:5E"
                     << "Network|EoC 1 firmware|1.8.2"
                     << "Network|EoC 1 bandplan|100 MHz"
                     << "Network|EoC 1 RX / TX speed|180 / 165 Mbps"
                     << "Network|EoC 2 enabled|No"
                     << "Network|EoC 2 IP address|10.0.4.2/16"
                     << "Network|EoC 2 gateway|10.0.0.1"
                     << "Network|EoC 2 MAC address|00:1A:2B:3C:4D:5F"
                     << "Network|EoC 2 firmware|1.8.3"
                     << "Network|EoC 2 bandplan|50 MHz"
                     << "Network|EoC 2 RX / TX speed|0 / 0 Mbps"
                     << "Network|Port 1 link|Up, 1000 Mbps"
                     << "Network|Port 1 PoE|On, 6.42 W"
                     << "Network|Port 2 link|-"
                     << "Network|Port 2 PoE|Short circuit"
                     << "Network|Port 3 link|Up, 100 Mbps"
                     << "Network|Port 3 PoE|RSIG too high";
            // The section keeps its count row when no tag has been heard.
            if (ble)
                rows << "BLE tags|Tags heard|0";
            // Expected for all three families, since the words of each list VHF diagnostics among
            // the fitted options. The TX power repeats the 12.5 dBm from Settings.
            rows << "VHF diagnostics|Connected|Yes"
                 << "VHF diagnostics|Network state|PXC found"
                 << "VHF diagnostics|Beacon input level|-47.3 dBm"
                 << "VHF diagnostics|Downlink base frequency|145.1625 MHz"
                 << "VHF diagnostics|Uplink base frequency|155.2750 MHz"
                 << "VHF diagnostics|Downlink channel|37"
                 << "VHF diagnostics|Uplink channel|205"
                 << "VHF diagnostics|TX power|12.5 dBm"
                 << "VHF diagnostics|TX power range|-10.0 to 27.0 dBm";
            // The degree sign is outside ASCII, so the literal is decoded explicitly as UTF-8.
            // Decimals differ by quantity: one for temperature and humidity, two for rails and
            // power, three for currents. The pass current keeps its minus sign.
            rows << QString::fromUtf8("HW diagnostics|Board temperature|-12.5 \u00b0C")
                 << "HW diagnostics|Board humidity|45.7 %"
                 << "HW diagnostics|Line voltage|48.17 V"
                 << "HW diagnostics|Radio rail|5.12 V"
                 << "HW diagnostics|MCU rail|3.31 V"
                 << "HW diagnostics|Downlink LNA rail|4.98 V"
                 << "HW diagnostics|Downlink PA rail|5.03 V"
                 << "HW diagnostics|Uplink LNA rail|4.87 V"
                 << "HW diagnostics|Uplink PA rail|4.94 V"
                 << "HW diagnostics|Minor SMPS rail|3.62 V"
                 << "HW diagnostics|Major SMPS rail|5.88 V"
                 << "HW diagnostics|Supply current|0.642 A"
                 << "HW diagnostics|Downlink subsystem current|0.187 A"
                 << "HW diagnostics|Uplink subsystem current|0.153 A"
                 << "HW diagnostics|Pass current|-2.345 A"
                 << "HW diagnostics|Downlink power usage|0.94 W"
                 << "HW diagnostics|Uplink power usage|0.76 W";
            // The first five values are the beacon settings listed under Settings, here with
            // shorter labels, and the UUID appears only in this section.
            if (ble)
                rows << "Bluetooth|Advertising|On"
                     << "Bluetooth|Interval|1000 ms"
                     << "Bluetooth|Major|4660"
                     << "Bluetooth|Minor|43981"
                     << "Bluetooth|TX power|-15 dBm"
                     << "Bluetooth|UUID|f7826da6-4fa2-4e98-8024-bc5b71e0893e";
            // The uptime stands for 100000 seconds: 86400 for the day, 10800 for 3 hours, 2760 for
            // 46 minutes and 40 more. The same task list is expected for every family, including
            // the BLE and POE entries for bda.
            rows << "Maintenance|Uptime|1d, 3h 46m 40s"
                 << "Maintenance|Free memory HEAP|23456"
                 << "Maintenance|Free memory APP|1200"
                 << "Maintenance|Free memory SVC_PORT|912"
                 << "Maintenance|Free memory BLE|3408"
                 << "Maintenance|Free memory COMMS_DL|2100"
                 << "Maintenance|Free memory COMMS_UL|2200"
                 << "Maintenance|Free memory LMAC|1500"
                 << "Maintenance|Free memory UMAC|1600"
                 << "Maintenance|Free memory POE|800";
            // The critical alarm comes before the minor one. The two ages are written differently:
            // 36000 seconds gives 10h 00m 00s with padded minutes and seconds, while the age
            // marked as over 7 days has an unpadded 2m.
            rows << "Active alarms|Critical|Line current too high (Age: 10h 00m 00s)"
                 << "Active alarms|Minor|PoE undervoltage (Age: > 7 day(s) 14h 2m 30s)";
            QTest::newRow(qPrintable(family)) << family << rows;
        }
    }
    // Uses no simulated line: the words are decoded directly into a fresh state, so no controller,
    // polling or run order affects the result. What is checked is the decoding together with the
    // wording of the report.
    void everyRowFromTheUnitsWords()
    {
        QFETCH(QString, family);
        DeviceState state;
        unitwords::decodeAll(unitwords::familyNamed(family), state);
        const Report report = buildReport(state, {madeAt(), QString(), QStringLiteral("2.5.0")});
        QStringList rows;
        for (const ReportSection &section : report.sections) {
            for (const ReportRow &row : section.rows)
                rows << section.title + QLatin1Char('|') + row.label + QLatin1Char('|') + row.value;
        }
        // Compares the whole list, so an extra, missing or moved row fails just as a wrong value
        // does.
        QTEST(rows, "rows");
    }

    // Follows a demo unit from before its readings exist to a finished report. The state is used
    // directly after the runs, without the block reads that reportOf makes.
    void demoReportIsMarkedAsDemo()
    {
        // The line is created from a product name here instead of a family, and that name must
        // come back as the product type.
        SimulatedLine line(QStringLiteral("Coaxer+Ethernet"));
        line.run(1);
        // Checks the negative case first. After one run there are no demo readings yet, and after
        // two more there are, so the run counts matter.
        QVERIFY(!demoReadingsPresent(line.state));
        line.run(2);
        QVERIFY(demoReadingsPresent(line.state));
        const Report report = buildReport(line.state,
                                          {madeAt(), QStringLiteral("Bench test"), QStringLiteral("2.5.0")});
        const QJsonObject json = reportJson(report);
        // The demo mark is carried twice, in the title for a reader and as a separate flag for a
        // program.
        QCOMPARE(json[QStringLiteral("title")].toString(), QStringLiteral("Commissioning report (DEMO)"));
        QCOMPARE(json[QStringLiteral("demo")].toBool(), true);
        QCOMPARE(json[QStringLiteral("madeAt")].toString(), QStringLiteral("2027-01-15T09:30:00+01:00"));
        QCOMPARE(json[QStringLiteral("note")].toString(), QStringLiteral("Bench test"));
        QCOMPARE(value(report, QStringLiteral("Unit"), QStringLiteral("Product type")),
                 QStringLiteral("Coaxer+Ethernet"));
        QCOMPARE(value(report, QStringLiteral("Unit"), QStringLiteral("Serial number")), QStringLiteral("DEMO1"));
        QVERIFY(titles(report).contains(QStringLiteral("Network")));
        // Its firmware as the demo's Firmware screen says: the image it holds is its own version.
        QCOMPARE(offeredFirmwareVersion(line.state), std::optional<QString>(QStringLiteral("1.0.0")));
        // The same state gives a different status once the offered version replaces the fixed
        // 2.5.0. With 1.0.0 offered, the status becomes Latest.
        const Report offered = buildReport(line.state, {madeAt(), QString(), offeredFirmwareVersion(line.state)});
        QCOMPARE(value(offered, QStringLiteral("Firmware"), QStringLiteral("Status")), QStringLiteral("Latest"));
    }

    void jsonCarriesEverySectionAndRow()
    {
        SimulatedLine line(UnitFamily::bda);
        const Report report = reportOf(line, QStringLiteral("Checked after the splice."));
        const QJsonObject json = reportJson(report);
        const QJsonArray sections = json[QStringLiteral("sections")].toArray();
        // The cast gives both sides the same type, which QCOMPARE requires.
        QCOMPARE(sections.size(), qsizetype(report.sections.size()));
        const QJsonObject unit = sections.at(0).toObject();
        QCOMPARE(unit[QStringLiteral("title")].toString(), QStringLiteral("Unit"));
        // Index 2 is the third row of the Unit section, after the time and the product type.
        // Comparing the whole object also rejects additional keys. The parentheses keep the commas
        // inside the braces from splitting the macro's arguments.
        QCOMPARE(unit[QStringLiteral("rows")].toArray().at(2).toObject(),
                 (QJsonObject{{"label", "Device name"}, {"value", "Tunnel_A_bay_3"}}));
        // The file name contains the part number, MERLO-MX-V75 for this unit.
        QCOMPARE(json[QStringLiteral("picture")].toString(),
                 QStringLiteral("assets/renders/MERLO-MX-V75_rendered.png"));
        QCOMPARE(json[QStringLiteral("note")].toString(), QStringLiteral("Checked after the splice."));
    }

    // Saves a real report and reads the PDF back through an external tool, so it checks text that
    // can be extracted from the pages, not their appearance.
    void pdfTextHoldsIdentityAndReadings()
    {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty()) {
            // CI installs it: there a missing tool is a broken install step, not a reason to skip.
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                QFAIL("pdftotext (poppler-utils) is not installed, and CI is true: scripts/install-deps.sh --tests");
            QSKIP("pdftotext (poppler-utils) is not installed: scripts/install-deps.sh --tests");
        }
        SimulatedLine line(UnitFamily::bda);
        const Report report = reportOf(line, QStringLiteral("Signal checked at both ends."));
        const QString pdf = m_dir.filePath(QStringLiteral("bda.pdf"));
        const QString json = m_dir.filePath(QStringLiteral("bda.json"));
        // An empty optional means success; otherwise it holds the message for the user. This call
        // writes both files.
        QCOMPARE(saveReport(report, pdf, json), std::nullopt);
        QProcess process;
        // The layout option keeps text that stands side by side on one line, and the final dash
        // sends the result to standard output instead of a file.
        process.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // False if the tool could not start or is still running after 30 seconds. The exit code is
        // not looked at, so a failed conversion shows up as missing text below.
        QVERIFY(process.waitForFinished(30000));
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        // Each text must come out unbroken, so a label or value that wraps onto a second line in
        // the PDF would fail here.
        for (const char *expected : {"Commissioning report", "Serial number", "BD23110457", "Tunnel_A_bay_3",
                                     "Line voltage", "-8.0 / -4.0 / 6.0 / 9.0 dBm", "Upgrade available",
                                     "Downlink gain floor", "Signal checked at both ends.", "Page 1"}) {
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        }
        QFile written(json);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Compares parsed objects, so indentation and key order in the file do not matter.
        QCOMPARE(QJsonDocument::fromJson(written.readAll()).object(), reportJson(report));
    }

    // Both cases depend on the file system of a Unix machine: the first folder must not exist and
    // /tmp must be a directory. The expected message names the path and then the reason.
    void failedWriteSaysWhyAndKeepsTheEarlierFile_data()
    {
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing folder")
            << "/nonexistent-folder/report.pdf"
            << "Could not write the report to /nonexistent-folder/report.pdf: No such file or directory";
        QTest::newRow("a folder") << "/tmp"
                                  << "Could not write the report to /tmp: Filename refers to a directory";
    }
    void failedWriteSaysWhyAndKeepsTheEarlierFile()
    {
        QFETCH(QString, pdf);
        SimulatedLine line(UnitFamily::bda);
        const Report report = reportOf(line);
        // No JSON path is passed here. A save that succeeds becomes an empty string, which matches
        // neither message, so an unexpected success fails the test.
        QTEST(saveReport(report, pdf).value_or(QString()), "message");
    }

    // Pins how the JSON path is derived from the PDF path. A pdf suffix is replaced whatever its
    // case, and a name without a suffix gets .json appended.
    void jsonBesideThePdf_data()
    {
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<QString>("json");
        QTest::newRow("pdf") << "/home/t/bay3.pdf"
                             << "/home/t/bay3.json";
        QTest::newRow("upper case") << "/home/t/bay3.PDF"
                                    << "/home/t/bay3.json";
        QTest::newRow("no suffix") << "/home/t/bay3"
                                   << "/home/t/bay3.json";
        // Only the last suffix is replaced: site.v2.pdf keeps the .v2 and becomes site.v2.json.
        QTest::newRow("dots") << "/home/t/site.v2.pdf"
                              << "/home/t/site.v2.json";
    }
    void jsonBesideThePdf()
    {
        QFETCH(QString, pdf);
        QTEST(jsonPathBeside(pdf), "json");
    }
};

// Generates main, which creates the application object and runs the private slots. The moc include
// after it is needed because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestReport)
#include "test_report.moc"
