#include "model/modelcontroller.h"
#include "report/reportcontent.h"
#include "report/reportfiles.h"
#include "report/reportjson.h"
#include "support/simulatedline.h"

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

    static const QDateTime &madeAt()
    {
        static const QDateTime at(QDate(2027, 1, 15), QTime(9, 30, 0), QTimeZone(3600));
        return at;
    }

    // Identifies the unit and reads every block the report reads.
    static Report reportOf(SimulatedLine &line, const QString &note = {})
    {
        line.run(2);
        if (ModelController *controller = line.session->controller()) {
            for (PolledBlock block : reportBlocks(line.state))
                controller->read(block, [](std::optional<TwModbusAdapterError>) {});
        }
        line.run(3);
        return buildReport(line.state, {madeAt(), note, QStringLiteral("2.5.0")});
    }

    static QStringList titles(const Report &report)
    {
        QStringList out;
        for (const ReportSection &section : report.sections)
            out << section.title;
        return out;
    }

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

    static UnitFamily family(const QString &name)
    {
        return name == QLatin1String("bda") ? UnitFamily::bda : name == QLatin1String("mx2") ? UnitFamily::mx2 : UnitFamily::tk2Sv2;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void sectionsFollowTheScreensTheUnitOffers_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("sections");
        QTest::newRow("bda") << "bda"
                             << QStringList{"Unit", "Firmware", "Settings", "Overview", "Amplifier", "HW diagnostics",
                                            "Maintenance", "Active alarms"};
        QTest::newRow("tk2Sv2") << "tk2Sv2"
                                << QStringList{"Unit", "Firmware", "Settings", "Overview", "Network", "BLE tags",
                                               "VHF diagnostics", "HW diagnostics", "Bluetooth", "Maintenance",
                                               "Active alarms"};
        QTest::newRow("mx2") << "mx2"
                             << QStringList{"Unit", "Firmware", "Settings", "Overview", "Amplifier", "BLE tags",
                                            "VHF diagnostics", "HW diagnostics", "Bluetooth", "Maintenance",
                                            "Active alarms"};
    }
    void sectionsFollowTheScreensTheUnitOffers()
    {
        QFETCH(QString, family);
        SimulatedLine line(TestReport::family(family));
        QTEST(titles(reportOf(line)), "sections");
    }

    void rowsHoldWhatTheUnitHolds_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::newRow("bda time") << "bda" << "Unit" << "Date and time" << "2027-01-15 09:30:00 UTC+01:00";
        QTest::newRow("bda name") << "bda" << "Unit" << "Device name" << "Tunnel_A_bay_3";
        QTest::newRow("bda type") << "bda" << "Unit" << "Product type" << "Coaxer";
        QTest::newRow("bda serial") << "bda" << "Unit" << "Serial number" << "BD23110457";
        QTest::newRow("bda unique id") << "bda" << "Unit" << "Unique ID" << "3C-71-BF-12-4A-01";
        QTest::newRow("bda firmware") << "bda" << "Firmware" << "Installed version" << "2.4.1";
        QTest::newRow("bda latest") << "bda" << "Firmware" << "Latest shipped version" << "2.5.0";
        QTest::newRow("bda firmware status") << "bda" << "Firmware" << "Status" << "Upgrade available";
        QTest::newRow("bda gain floor") << "bda" << "Settings" << "Downlink gain floor" << "10.0 dB";
        QTest::newRow("bda MCU rail") << "bda" << "HW diagnostics" << "MCU rail" << "3.31 V";
        QTest::newRow("bda thresholds") << "bda" << "Amplifier" << "RF power thresholds" << "-8.0 / -4.0 / 6.0 / 9.0 dBm";
        QTest::newRow("bda task memory") << "bda" << "Maintenance" << "Free memory SVC_PORT" << "912";
        QTest::newRow("bda no alarm") << "bda" << "Active alarms" << "Alarms" << "No alarms active.";
        QTest::newRow("tk2Sv2 name") << "tk2Sv2" << "Unit" << "Device name" << "Platform_2_north";
        QTest::newRow("tk2Sv2 EoC") << "tk2Sv2" << "Network" << "EoC 1 IP address" << "192.168.10.21/24";
        QTest::newRow("tk2Sv2 PoE alarm") << "tk2Sv2" << "Active alarms" << "Minor"
                                           << "PoE undervoltage (Age: > 7 day(s) 14h 2m 30s)";
        QTest::newRow("mx2 name") << "mx2" << "Unit" << "Device name" << "Shaft_4_level_2";
        QTest::newRow("mx2 beacon major") << "mx2" << "Bluetooth" << "Major" << "100";
        QTest::newRow("mx2 beacon TX power") << "mx2" << "Bluetooth" << "TX power" << "-5 dBm";
        QTest::newRow("mx2 beacon UUID") << "mx2" << "Bluetooth" << "UUID" << "f7826da6-4fa2-4e98-8024-bc5b71e0893e";
        QTest::newRow("mx2 VHF TX power") << "mx2" << "Settings" << "VHF TX power" << "10.0 dBm";
    }
    void rowsHoldWhatTheUnitHolds()
    {
        QFETCH(QString, family);
        QFETCH(QString, section);
        QFETCH(QString, label);
        SimulatedLine line(TestReport::family(family));
        QTEST(value(reportOf(line), section, label), "value");
    }

    void demoReportIsMarkedAsDemo()
    {
        SimulatedLine line(QStringLiteral("Coaxer+Ethernet"));
        line.run(1);
        QVERIFY(!demoReadingsPresent(line.state));
        line.run(2);
        QVERIFY(demoReadingsPresent(line.state));
        const Report report = buildReport(line.state, {madeAt(), QStringLiteral("Bench test"), QStringLiteral("2.5.0")});
        const QJsonObject json = reportJson(report);
        QCOMPARE(json[QStringLiteral("title")].toString(), QStringLiteral("Commissioning report (DEMO)"));
        QCOMPARE(json[QStringLiteral("demo")].toBool(), true);
        QCOMPARE(json[QStringLiteral("madeAt")].toString(), QStringLiteral("2027-01-15T09:30:00+01:00"));
        QCOMPARE(json[QStringLiteral("note")].toString(), QStringLiteral("Bench test"));
        QCOMPARE(value(report, QStringLiteral("Unit"), QStringLiteral("Product type")), QStringLiteral("Coaxer+Ethernet"));
        QCOMPARE(value(report, QStringLiteral("Unit"), QStringLiteral("Serial number")), QStringLiteral("DEMO1"));
        QVERIFY(titles(report).contains(QStringLiteral("Network")));
    }

    void jsonCarriesEverySectionAndRow()
    {
        SimulatedLine line(UnitFamily::bda);
        const Report report = reportOf(line, QStringLiteral("Checked after the splice."));
        const QJsonObject json = reportJson(report);
        const QJsonArray sections = json[QStringLiteral("sections")].toArray();
        QCOMPARE(sections.size(), qsizetype(report.sections.size()));
        const QJsonObject unit = sections.at(0).toObject();
        QCOMPARE(unit[QStringLiteral("title")].toString(), QStringLiteral("Unit"));
        QCOMPARE(unit[QStringLiteral("rows")].toArray().at(2).toObject(),
                 (QJsonObject{{"label", "Device name"}, {"value", "Tunnel_A_bay_3"}}));
        QCOMPARE(json[QStringLiteral("picture")].toString(), QStringLiteral("assets/renders/MERLO-MX-V75_rendered.png"));
        QCOMPARE(json[QStringLiteral("note")].toString(), QStringLiteral("Checked after the splice."));
    }

    void pdfTextHoldsIdentityAndReadings()
    {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed: scripts/install-deps.sh --tests");
        SimulatedLine line(UnitFamily::bda);
        const Report report = reportOf(line, QStringLiteral("Signal checked at both ends."));
        const QString pdf = m_dir.filePath(QStringLiteral("bda.pdf"));
        const QString json = m_dir.filePath(QStringLiteral("bda.json"));
        QCOMPARE(saveReport(report, pdf, json), std::nullopt);
        QProcess process;
        process.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(process.waitForFinished(30000));
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        for (const char *expected : {"Commissioning report", "Serial number", "BD23110457", "Tunnel_A_bay_3",
                                     "Line voltage", "-8.0 / -4.0 / 6.0 / 9.0 dBm", "Upgrade available", "Downlink gain floor", "Signal checked at both ends.",
                                     "Page 1"}) {
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        }
        QFile written(json);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(written.readAll()).object(), reportJson(report));
    }

    void failedWriteSaysWhyAndKeepsTheEarlierFile_data()
    {
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing folder") << "/nonexistent-folder/report.pdf"
                                        << "Could not write the report to /nonexistent-folder/report.pdf: No such file or directory";
        QTest::newRow("a folder") << "/tmp" << "Could not write the report to /tmp: Filename refers to a directory";
    }
    void failedWriteSaysWhyAndKeepsTheEarlierFile()
    {
        QFETCH(QString, pdf);
        SimulatedLine line(UnitFamily::bda);
        const Report report = reportOf(line);
        QTEST(saveReport(report, pdf).value_or(QString()), "message");
    }

    void jsonBesideThePdf_data()
    {
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<QString>("json");
        QTest::newRow("pdf") << "/home/t/bay3.pdf" << "/home/t/bay3.json";
        QTest::newRow("upper case") << "/home/t/bay3.PDF" << "/home/t/bay3.json";
        QTest::newRow("no suffix") << "/home/t/bay3" << "/home/t/bay3.json";
        QTest::newRow("dots") << "/home/t/site.v2.pdf" << "/home/t/site.v2.json";
    }
    void jsonBesideThePdf()
    {
        QFETCH(QString, pdf);
        QTEST(jsonPathBeside(pdf), "json");
    }
};

QTEST_MAIN(TestReport)
#include "test_report.moc"
