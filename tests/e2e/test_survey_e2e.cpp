// The line survey through tarnwell-cli as child processes, against simulated units in processes
// of their own that hold a line voltage and an RF output of their own, so that the line falls
// along the cable: an acceptance round placed from the bench, a yearly round with a unit that
// lost its line voltage, a round after one unit's gain was changed, a unit never placed, a unit moved, a unit replaced, a position read
// twice, and what the command refuses. The units are shared by every case; each case keeps its
// own logbook.

#include "support/besideprogram.h"
#include "unitprocess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Run = CliRun;

struct SimulatedUnit
{
    const char *family;
    const char *serial;
    const char *lineVoltage;
    const char *rfOutput;
};

// Three amplifiers down the cable from the power inserter, and a spare.
constexpr SimulatedUnit kUnits[] = {
    {"bda", "BDA2600001", "52.0", "3.0"},
    {"bda", "BDA2600002", "48.5", "2.5"},
    {"bda", "BDA2600003", "45.0", "2.0"},
    {"bda", "BDA2600004", "50.0", "1.0"},
};

} // namespace

class TestSurveyE2e : public QObject
{
    Q_OBJECT

    QTemporaryDir m_ports;
    QTemporaryDir m_files;
    std::vector<std::unique_ptr<UnitProgram>> m_units;
    int m_logbooks = 0;
    QString m_logbook;

    QString port(int unit) const { return m_ports.filePath(QStringLiteral("bda-%1.sock").arg(unit + 1)); }
    QString file(const QString &name) const { return m_files.filePath(name); }

    // A run against this case's logbook.
    Run cli(QStringList arguments)
    {
        arguments << QStringLiteral("--logbook") << m_logbook;
        return runCli(m_ports.path(), arguments);
    }

    QJsonObject show(const QString &line, const QStringList &more = {})
    {
        const Run run = cli(
            QStringList{QStringLiteral("survey"), QStringLiteral("show"), line, QStringLiteral("--json")} + more);
        if (run.exitCode != 0)
            qWarning("survey show: %s", qPrintable(run.err));
        return QJsonDocument::fromJson(run.out.toUtf8()).object();
    }

    static QJsonObject value(const QJsonObject &row, const char *key)
    {
        return row.value(QStringLiteral("values")).toObject().value(QLatin1String(key)).toObject();
    }

    // The records of a CSV file, each a list of its fields (quoted fields may hold commas, quotes
    // doubled).
    static QList<QStringList> csvRecords(const QString &text)
    {
        QList<QStringList> records;
        QStringList fields;
        QString field;
        bool quoted = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (quoted && c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = !quoted;
            } else if (!quoted && c == QLatin1Char(',')) {
                fields << std::exchange(field, QString());
            } else if (!quoted && c == QLatin1Char('\n')) {
                fields << std::exchange(field, QString());
                records << std::exchange(fields, QStringList());
            } else if (!quoted && c == QLatin1Char('\r')) {
                continue;
            } else {
                field += c;
            }
        }
        return records;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_ports.isValid() && m_files.isValid());
        for (std::size_t i = 0; i < std::size(kUnits); ++i) {
            const SimulatedUnit &u = kUnits[i];
            m_units.push_back(
                startUnitProgram(port(int(i)), QLatin1String(u.family),
                                 {QStringLiteral("--serial"), QLatin1String(u.serial), QStringLiteral("--line-voltage"),
                                  QLatin1String(u.lineVoltage), QStringLiteral("--rf-output"),
                                  QLatin1String(u.rfOutput), QStringLiteral("--no-pacing")}));
            QVERIFY(QFileInfo::exists(port(int(i))));
        }
    }

    void init()
    {
        m_logbook = file(QStringLiteral("logbook-%1.sqlite").arg(++m_logbooks));
        // Units changed by a case are put back for the next.
        for (std::size_t i = 0; i < std::size(kUnits); ++i) {
            QVERIFY(m_units[i]->command(QStringLiteral("line-voltage ") + QLatin1String(kUnits[i].lineVoltage)));
            QVERIFY(m_units[i]->command(QStringLiteral("downlink-gain 18.5")));
        }
    }

    // From the bench at acceptance, then a year on: the line voltage falls along the cable; the
    // unit whose supply sagged is marked below the limit with its change since acceptance, and
    // the unit not yet read this year is shown as not visited. The report writes all three files.
    void anAcceptanceRoundAndAYearLater()
    {
        const QString line = QStringLiteral("Tunnel-A/North");
        const Run placed = cli({QStringLiteral("survey"), QStringLiteral("place"), QStringLiteral("--line"), line,
                                port(0) + QStringLiteral("=0:Head end"), port(1) + QStringLiteral("=450:Shaft 2"),
                                port(2) + QStringLiteral("=900:Shaft 4, level 2"), QStringLiteral("--technician"),
                                QStringLiteral("A. Tech")});
        QCOMPARE(placed.exitCode, 0);
        QVERIFY2(placed.out.contains(QStringLiteral("Reading kept in round \"Acceptance\"")), qPrintable(placed.out));

        QCOMPARE(cli({QStringLiteral("survey"), QStringLiteral("limits"), line, QStringLiteral("line-voltage=40..56"),
                      QStringLiteral("rf-output=..10")})
                     .exitCode,
                 0);
        QJsonObject accepted = show(line);
        QJsonArray rows = accepted.value(QStringLiteral("rows")).toArray();
        QCOMPARE(rows.size(), 3);
        double previous = 1000;
        for (int i = 0; i < 3; ++i) {
            const QJsonObject row = rows[i].toObject();
            QCOMPARE(row.value(QStringLiteral("state")).toString(), QStringLiteral("read"));
            QCOMPARE(row.value(QStringLiteral("serialNumber")).toString(), QLatin1String(kUnits[i].serial));
            const double volts = value(row, "line-voltage").value(QStringLiteral("value")).toDouble();
            QVERIFY2(std::abs(volts - QByteArray(kUnits[i].lineVoltage).toDouble()) <= 0.41,
                     qPrintable(QString::number(volts)));
            QVERIFY(volts < previous); // falling from the power inserter
            previous = volts;
        }
        QCOMPARE(rows[2].toObject().value(QStringLiteral("place")).toString(), QStringLiteral("Shaft 4, level 2"));

        QCOMPARE(cli({QStringLiteral("survey"), QStringLiteral("round"), QStringLiteral("close"), line}).exitCode, 0);
        QCOMPARE(cli({QStringLiteral("survey"), QStringLiteral("round"), QStringLiteral("open"), line,
                      QStringLiteral("Annual 2027"), QStringLiteral("--technician"), QStringLiteral("B. Tech"),
                      QStringLiteral("--date"), QStringLiteral("2027-06-01")})
                     .exitCode,
                 0);
        // A round with no readings yet: every position is there, not visited, with its baseline.
        const QJsonObject fresh = show(line);
        QCOMPARE(fresh.value(QStringLiteral("visited")).toInt(), 0);
        for (const QJsonValue row : fresh.value(QStringLiteral("rows")).toArray()) {
            QCOMPARE(row.toObject().value(QStringLiteral("state")).toString(), QStringLiteral("not visited"));
            QVERIFY(value(row.toObject(), "line-voltage").value(QStringLiteral("value")).isNull());
            QVERIFY(value(row.toObject(), "line-voltage").value(QStringLiteral("baseline")).isDouble());
        }
        QVERIFY(m_units[1]->command(QStringLiteral("line-voltage 38")));
        for (int i : {0, 1}) {
            const Run read = cli({QStringLiteral("survey"), QStringLiteral("read"), port(i)});
            QCOMPARE(read.err, QString());
            QCOMPARE(read.exitCode, 0);
        }
        const QJsonObject annual = show(line);
        QCOMPARE(annual.value(QStringLiteral("round")).toObject().value(QStringLiteral("technician")).toString(),
                 QStringLiteral("B. Tech"));
        QCOMPARE(annual.value(QStringLiteral("baseline")).toObject().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Acceptance"));
        rows = annual.value(QStringLiteral("rows")).toArray();
        const QJsonObject sagged = value(rows[1].toObject(), "line-voltage");
        QVERIFY(sagged.value(QStringLiteral("belowLimit")).toBool());
        QVERIFY2(std::abs(sagged.value(QStringLiteral("change")).toDouble() + 10.5) <= 0.81,
                 qPrintable(sagged.value(QStringLiteral("changeShown")).toString()));
        QVERIFY(!value(rows[0].toObject(), "line-voltage").value(QStringLiteral("belowLimit")).toBool());
        QCOMPARE(rows[2].toObject().value(QStringLiteral("state")).toString(), QStringLiteral("not visited"));
        QCOMPARE(annual.value(QStringLiteral("visited")).toInt(), 2);

        // The text names the mark and the change; an earlier round is still there to show.
        const Run text = cli({QStringLiteral("survey"), QStringLiteral("show"), line});
        QVERIFY2(text.out.contains(QStringLiteral("below limit")), qPrintable(text.out));
        QVERIFY2(text.out.contains(QStringLiteral("since Acceptance")), qPrintable(text.out));
        QVERIFY2(text.out.contains(QStringLiteral("900 m  Shaft 4, level 2  BDA2600003  bda  not visited")),
                 qPrintable(text.out));
        QCOMPARE(show(line, {QStringLiteral("--round"), QStringLiteral("acceptance")})
                     .value(QStringLiteral("visited"))
                     .toInt(),
                 3);

        const Run report = cli({QStringLiteral("survey"), QStringLiteral("report"), line, QStringLiteral("--pdf"),
                                file(QStringLiteral("north.pdf")), QStringLiteral("--csv"),
                                file(QStringLiteral("north.csv")), QStringLiteral("--json"),
                                file(QStringLiteral("north.json")), QStringLiteral("--note"),
                                QStringLiteral("Supply at Shaft 2 to be checked.")});
        QCOMPARE(report.err, QString());
        QCOMPARE(report.exitCode, 0);
        QFile pdf(file(QStringLiteral("north.pdf")));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        QFile csv(file(QStringLiteral("north.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(csv.readAll().count('\n'), 4);
        QFile json(file(QStringLiteral("north.json")));
        QVERIFY(json.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(json.readAll()).object().value(QStringLiteral("rows")).toArray().size(), 3);

        const Run lines = cli({QStringLiteral("survey"), QStringLiteral("lines")});
        QVERIFY2(lines.out.contains(QStringLiteral("Tunnel-A/North"))
                     && lines.out.contains(QStringLiteral("Annual 2027")),
                 qPrintable(lines.out));
    }

    // A round, then a second one after the middle unit's downlink gain was turned down by 3 dB:
    // that gain is marked as changed against the baseline round, in the JSON and in the report's
    // CSV; every other gain, each wandering close to where it was, is not.
    void aGainChangedSinceTheBaselineIsMarked()
    {
        const QString line = QStringLiteral("Tunnel-B/South");
        QCOMPARE(cli({QStringLiteral("survey"), QStringLiteral("place"), QStringLiteral("--line"), line,
                      port(0) + QStringLiteral("=0:Head end"), port(1) + QStringLiteral("=300:Shaft 1"),
                      port(2) + QStringLiteral("=600:Shaft 2")})
                     .exitCode,
                 0);
        QCOMPARE(cli({QStringLiteral("survey"), QStringLiteral("round"), QStringLiteral("close"), line}).exitCode, 0);
        QCOMPARE(cli({QStringLiteral("survey"), QStringLiteral("round"), QStringLiteral("open"), line,
                      QStringLiteral("Annual 2027")})
                     .exitCode,
                 0);
        QVERIFY(m_units[1]->command(QStringLiteral("downlink-gain 15.5")));
        for (int i : {0, 1, 2})
            QCOMPARE(cli({QStringLiteral("survey"), QStringLiteral("read"), port(i)}).exitCode, 0);

        const QJsonObject shown = show(line);
        QCOMPARE(shown.value(QStringLiteral("gainTolerance_dB")).toDouble(), 0.5);
        const QJsonArray rows = shown.value(QStringLiteral("rows")).toArray();
        QCOMPARE(rows.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QJsonObject row = rows[i].toObject();
            QCOMPARE(row.value(QStringLiteral("state")).toString(), QStringLiteral("read"));
            for (const char *gain : {"downlink-gain", "uplink-gain"}) {
                const QJsonObject cell = value(row, gain);
                const bool changed = i == 1 && QByteArray(gain) == "downlink-gain";
                QVERIFY2(cell.value(QStringLiteral("gainChanged")).toBool() == changed,
                         qPrintable(QStringLiteral("%1 at %2: %3")
                                        .arg(QLatin1String(gain))
                                        .arg(i)
                                        .arg(cell.value(QStringLiteral("changeShown")).toString())));
            }
        }
        const double change = value(rows[1].toObject(), "downlink-gain").value(QStringLiteral("change")).toDouble();
        QVERIFY2(std::abs(change + 3.0) <= 0.41, qPrintable(QString::number(change)));

        QCOMPARE(cli({QStringLiteral("survey"), QStringLiteral("report"), line, QStringLiteral("--pdf"),
                      file(QStringLiteral("south.pdf")), QStringLiteral("--csv"), file(QStringLiteral("south.csv"))})
                     .exitCode,
                 0);
        QFile csv(file(QStringLiteral("south.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QStringList> records = csvRecords(QString::fromUtf8(csv.readAll()));
        QCOMPARE(records.size(), 4);
        const QStringList &header = records[0];
        // Every mark of the report: the middle unit's downlink gain alone says "gain changed".
        QStringList marked;
        for (int r = 1; r < records.size(); ++r) {
            QCOMPARE(records[r].size(), header.size());
            for (qsizetype c = 0; c < header.size(); ++c) {
                if (header[c].endsWith(QStringLiteral("_mark")) && !records[r][c].isEmpty())
                    marked << records[r][0] + QLatin1Char(' ') + header[c] + QStringLiteral(": ") + records[r][c];
            }
        }
        QCOMPARE(marked.size(), 1);
        QVERIFY2(marked[0].startsWith(QStringLiteral("300 ")) && marked[0].endsWith(QStringLiteral(": gain changed")),
                 qPrintable(marked[0]));
        const qsizetype mark = header.indexOf(marked[0].section(QLatin1Char(' '), 1, 1).chopped(1));
        QVERIFY2(mark > 0 && header[mark - 2].contains(QStringLiteral("downlink"), Qt::CaseInsensitive),
                 qPrintable(header.join(QLatin1Char(','))));
    }

    // A unit the tool has never placed has no line to keep a reading in: said, nothing made.
    void aUnitNeverPlacedIsNotReadIntoALine()
    {
        const Run read = cli({QStringLiteral("survey"), QStringLiteral("read"), port(3)});
        QCOMPARE(read.exitCode, 1);
        QVERIFY2(read.err.contains(QStringLiteral("BDA2600004 has no place on a line yet")), qPrintable(read.err));
        QVERIFY2(read.err.contains(QStringLiteral("survey place")), qPrintable(read.err));
        QVERIFY(cli({QStringLiteral("survey"), QStringLiteral("lines")}).out.startsWith(QStringLiteral("No lines")));
    }

    // Moved from 100 m to 200 m, read twice there, then replaced there by another unit: each
    // position keeps what was read at it, the latest reading counts, both serials are shown.
    void aUnitMovedReadTwiceAndReplaced()
    {
        const QString line = QStringLiteral("Depot/Spur");
        auto place = [&](int unit, const char *metres) {
            return cli({QStringLiteral("survey"), QStringLiteral("place"), port(unit), QStringLiteral("--line"), line,
                        QStringLiteral("--position"), QLatin1String(metres)});
        };
        QCOMPARE(place(0, "100").exitCode, 0);
        const Run moved = place(0, "200");
        QCOMPARE(moved.exitCode, 0);
        QVERIFY2(moved.out.contains(QStringLiteral("moved from 100 m")), qPrintable(moved.out));
        QCOMPARE(cli({QStringLiteral("survey"), QStringLiteral("read"), port(0)}).exitCode, 0);
        QJsonArray rows = show(line).value(QStringLiteral("rows")).toArray();
        QCOMPARE(rows.size(), 2);
        // Read at 100 m before it moved: that reading stays with the position.
        QCOMPARE(rows[0].toObject().value(QStringLiteral("state")).toString(), QStringLiteral("read"));
        QCOMPARE(rows[1].toObject().value(QStringLiteral("readingsInRound")).toInt(), 2);

        const Run replaced = place(3, "200");
        QCOMPARE(replaced.exitCode, 0);
        QVERIFY2(replaced.out.contains(QStringLiteral("It replaces BDA2600001")), qPrintable(replaced.out));
        rows = show(line).value(QStringLiteral("rows")).toArray();
        const QJsonObject at200 = rows[1].toObject();
        QCOMPARE(at200.value(QStringLiteral("serialNumber")).toString(), QStringLiteral("BDA2600004"));
        QCOMPARE(at200.value(QStringLiteral("earlierSerialNumbers")).toArray().first().toString(),
                 QStringLiteral("BDA2600001"));
        QCOMPARE(at200.value(QStringLiteral("readingsInRound")).toInt(), 3);
        // The moved unit stands nowhere now: reading it is refused.
        const Run stray = cli({QStringLiteral("survey"), QStringLiteral("read"), port(0)});
        QCOMPARE(stray.exitCode, 1);
        QVERIFY2(stray.err.contains(QStringLiteral("no place on a line")), qPrintable(stray.err));
    }

    // Every round of the line closed: neither a new unit nor a placed one is read into it, and
    // nothing is placed.
    void aLineWithoutAnOpenRoundTakesNoReading()
    {
        const QString line = QStringLiteral("Yard/One");
        QCOMPARE(cli({QStringLiteral("survey"), QStringLiteral("place"), port(0), QStringLiteral("--line"), line,
                      QStringLiteral("--position"), QStringLiteral("10")})
                     .exitCode,
                 0);
        QCOMPARE(cli({QStringLiteral("survey"), QStringLiteral("round"), QStringLiteral("close"), line}).exitCode, 0);
        const Run place = cli({QStringLiteral("survey"), QStringLiteral("place"), port(1), QStringLiteral("--line"),
                               line, QStringLiteral("--position"), QStringLiteral("20")});
        QCOMPARE(place.exitCode, 1);
        QVERIFY2(place.err.contains(QStringLiteral("no round of Yard/One is open")), qPrintable(place.err));
        const Run read = cli({QStringLiteral("survey"), QStringLiteral("read"), port(0)});
        QCOMPARE(read.exitCode, 1);
        QVERIFY2(read.err.contains(QStringLiteral("survey round open Yard/One")), qPrintable(read.err));
        const QJsonObject shown = show(line);
        QCOMPARE(shown.value(QStringLiteral("rows")).toArray().size(), 1);
        QCOMPARE(shown.value(QStringLiteral("round")).toObject().value(QStringLiteral("readings")).toInt(), 1);
    }

    void refusesWhatCannotBeDone_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        const QString p1 = QStringLiteral("PORT1");
        QTest::newRow("no line name") << QStringList{"show", "North"} << 2 << "does not name a line";
        QTest::newRow("unknown line") << QStringList{"show", "Nowhere/North"} << 1 << "no line Nowhere/North";
        QTest::newRow("no position") << QStringList{"place", p1, "--line", "A/B"} << 2 << "needs --position";
        QTest::newRow("negative position")
            << QStringList{"place", p1, "--line", "A/B", "--position", "-5"} << 2 << "is not a position";
        QTest::newRow("without the logbook")
            << QStringList{"place", p1, "--line", "A/B", "--position", "5", "--no-log"} << 2 << "leave out --no-log";
        QTest::newRow("two units, one position")
            << QStringList{"place", "--line", "A/B", "PORT1=10", "PORT2=10.0"} << 2 << "the same position";
        QTest::newRow("one port twice") << QStringList{"place", "--line", "A/B", "PORT1=10", "PORT1=20"} << 2
                                        << "given twice";
        QTest::newRow("limits the wrong way")
            << QStringList{"limits", "Nowhere/North", "line-voltage=56..40"} << 1 << "no line";
        QTest::newRow("unknown quantity") << QStringList{"limits", "A/B", "voltage=1..2"} << 2 << "the quantities";
        QTest::newRow("report without a file") << QStringList{"report", "A/B"} << 2 << "needs --pdf";
        QTest::newRow("report's JSON without its file")
            << QStringList{"report", "A/B", "--pdf", "a.pdf", "--json"} << 2 << "with --json FILE";
        QTest::newRow("unknown action") << QStringList{"walk"} << 2 << "no survey action";
    }
    void refusesWhatCannotBeDone()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        arguments.replaceInStrings(QStringLiteral("PORT1"), port(0));
        arguments.replaceInStrings(QStringLiteral("PORT2"), port(1));
        const Run run = cli(QStringList{QStringLiteral("survey")} + arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
        // Nothing was placed or read: no unit was opened.
        QVERIFY(!cli({QStringLiteral("log"), QStringLiteral("units")}).out.contains(QStringLiteral("BDA26")));
    }
};

QTEST_GUILESS_MAIN(TestSurveyE2e)
#include "test_survey_e2e.moc"
