// Where the history chart draws: the 90 s window, gaps, rounding, labels, bands and legend,
// checked without drawing.

#include "screens/chartgeometry.h"
#include "screens/screencolours.h"
#include "screens/historychartmodel.h"

#include <QTest>
#include <utility>

// (seconds after the first sample, value or absent)
using Samples = QList<std::pair<double, std::optional<double>>>;
using Runs = QList<QList<QPointF>>;
// Makes the type usable as a test table column. The alias is needed for the macro: the commas
// inside the pair type would otherwise be taken as separate arguments.
Q_DECLARE_METATYPE(Samples)
Q_DECLARE_METATYPE(Runs)

namespace {

// At this size a double still resolves well below a microsecond, so differences between sample
// times keep far more than the two decimals compared here.
constexpr double kT0 = 1'800'000'000.0; // any epoch time

// Absent values are appended like readings, since they are what marks a gap. Samples are listed
// oldest first, and the last one becomes x = 0 in the geometry.
HistoryRecord recordOf(const Samples &samples, const QString &name = QStringLiteral("Downlink"))
{
    HistoryRecord r;
    for (const auto &[t, v] : samples)
        r.append(name, v, kT0 + t);
    return r;
}

// Keeps only the points, so that runs can be compared as plain lists. The continuedFromEdge flag
// is lost here and has to be checked separately.
Runs runsOf(const ChartSeries &series)
{
    Runs runs;
    for (const auto &run : series.runs)
        runs.append(QList<QPointF>(run.points.begin(), run.points.end()));
    return runs;
}

Samples everyTenSeconds(int count)
{
    Samples s;
    for (int i = 0; i < count; ++i)
        s.append({10.0 * i, double(i)});
    return s;
}

} // namespace

class TestChartGeometry : public QObject
{
    Q_OBJECT
private slots:
    void runs_data();
    void runs();
    void eachSeriesIsRelativeToItsOwnNewestPoint();
    void labelsAndGrid_data();
    void labelsAndGrid();
    void bands_data();
    void bands();
    void legendFollowsFirstColouring();
    void styleDefaults();
    void tooltipTakesNearestReading();
    void pathsBreakAtGaps();
    void waitsForALine_data();
    void waitsForALine();
};

void TestChartGeometry::runs_data()
{
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<Runs>("runs");
    QTest::addColumn<bool>("fromEdge");

    // 200 s of samples: only the last 90 s are drawn; -90 is itself a sample.
    Runs last90;
    last90.append(QList<QPointF>());
    // The newest sample is at 200 s, so i = 11 lands on -90 and i = 20 on 0: ten points, both ends
    // included.
    for (int i = 11; i <= 20; ++i)
        last90[0].append(QPointF(10.0 * i - 200.0, double(i)));
    QTest::newRow("200 s span shows last 90 s") << everyTenSeconds(21) << last90 << false;

    // Times count back from the newest sample at 6 s, so 0 s becomes -6 and 4 s becomes -2. The
    // reading left alone before the gap stays as a run of one point.
    QTest::newRow("absent value breaks the line") << Samples{{0, 1.0}, {2, std::nullopt}, {4, 3.0}, {6, 4.0}}
                                                  << Runs{{QPointF(-6, 1)}, {QPointF(-2, 3), QPointF(0, 4)}} << false;

    // Neighbouring absent values make one break and no empty run between them.
    QTest::newRow("several gaps in a row") << Samples{{0, 1.0}, {2, std::nullopt}, {4, std::nullopt}, {6, 4.0}}
                                           << Runs{{QPointF(-6, 1)}, {QPointF(0, 4)}} << false;

    // The absent sample at 4 s still sets the origin: the readings stay at -4 and -2, and nothing
    // is drawn at 0.
    QTest::newRow("newest point absent") << Samples{{0, 1.0}, {2, 2.0}, {4, std::nullopt}}
                                         << Runs{{QPointF(-4, 1), QPointF(-2, 2)}} << false;

    // The window opens at 10 s, halfway between the readings 10 at 5 s and 20 at 15 s, so a point
    // of value 15 is made up at -90 to bring the line in from the edge.
    QTest::newRow("line continued to the window edge")
        << Samples{{0, 0.0}, {5, 10.0}, {15, 20.0}, {100, 30.0}}
        << Runs{{QPointF(-90, 15), QPointF(-85, 20), QPointF(0, 30)}} << true;

    // With an absent value between 0 s and 15 s there is no line to cut at the edge, so the run
    // starts at its first real reading, -85.
    QTest::newRow("no continuation across a gap before the window")
        << Samples{{0, 10.0}, {5, std::nullopt}, {15, 20.0}, {100, 30.0}} << Runs{{QPointF(-85, 20), QPointF(0, 30)}}
        << false;

    // Both axes are rounded: 1.2341 - 3 = -1.7659 becomes -1.77, 12.3456 becomes 12.35 and -0.004
    // becomes 0.
    QTest::newRow("coordinates rounded to 2 decimals")
        << Samples{{0, 12.3456}, {1.2341, -0.004}, {3.0, 7.0}}
        << Runs{{QPointF(-3, 12.35), QPointF(-1.77, 0), QPointF(0, 7)}} << false;

    QTest::newRow("a single reading") << Samples{{0, 5.0}} << Runs{{QPointF(0, 5)}} << false;
    // The series itself still exists; it just has no runs. That is why the test below expects one
    // series in every case.
    QTest::newRow("only absent values") << Samples{{0, std::nullopt}, {2, std::nullopt}} << Runs{} << false;
}

void TestChartGeometry::runs()
{
    QFETCH(Samples, samples);
    QFETCH(Runs, runs);
    QFETCH(bool, fromEdge);
    const ChartGeometry g = chartGeometry(recordOf(samples), 0, 30, Qt::black);
    // A failed QCOMPARE leaves the function, so this check also guards the index on the next line.
    QCOMPARE(g.series.size(), std::size_t(1));
    QCOMPARE(runsOf(g.series[0]), runs);
    // front() on an empty list is undefined, and the comparison above has shown that the two lists
    // are equally long.
    if (!runs.isEmpty())
        QCOMPARE(g.series[0].runs.front().continuedFromEdge, fromEdge);
}

// Downlink ends 26 s before Uplink. Measured from one common newest time its points would be at
// -30 and -26 instead of -4 and 0.
void TestChartGeometry::eachSeriesIsRelativeToItsOwnNewestPoint()
{
    HistoryRecord r;
    r.append(QStringLiteral("Downlink"), 1.0, kT0);
    r.append(QStringLiteral("Downlink"), 2.0, kT0 + 4);
    r.append(QStringLiteral("Uplink"), 3.0, kT0 + 10);
    r.append(QStringLiteral("Uplink"), 4.0, kT0 + 30);
    const ChartGeometry g = chartGeometry(r, 0, 30, Qt::black);
    QCOMPARE(runsOf(g.series[0]), (Runs{{QPointF(-4, 1), QPointF(0, 2)}}));
    QCOMPARE(runsOf(g.series[1]), (Runs{{QPointF(-20, 3), QPointF(0, 4)}}));
}

void TestChartGeometry::labelsAndGrid_data()
{
    QTest::addColumn<double>("yMin");
    QTest::addColumn<double>("yMax");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("gain chart") << 6.0 << 26.0 << QStringList{"10", "15", "20", "25"};
    // Labels are the multiples of 5 in the range, with both limits included when they are
    // multiples themselves.
    QTest::newRow("around zero") << -10.0 << 10.0 << QStringList{"-10", "-5", "0", "5", "10"};
    // -4 / 5 rounded up is negative zero in floating point, which could print as "-0"; the label
    // has to read "0".
    QTest::newRow("no negative zero") << -4.0 << 4.0 << QStringList{"0"};
    QTest::newRow("no multiple in range") << 1.0 << 4.0 << QStringList{};
}

void TestChartGeometry::labelsAndGrid()
{
    QFETCH(double, yMin);
    QFETCH(double, yMax);
    QFETCH(QStringList, labels);
    // An empty record is enough, because labels and grid lines depend on the value range alone.
    const ChartGeometry g = chartGeometry(HistoryRecord{}, yMin, yMax, Qt::black);
    QStringList texts;
    QList<double> values;
    for (const auto &l : g.labels) {
        texts.append(l.text);
        values.append(l.value);
    }
    QCOMPARE(texts, labels);
    // Every grid line must sit at the value of the label in the same position, so the two lists
    // are equal and not merely of the same length.
    QCOMPARE(QList<double>(g.gridLines.begin(), g.gridLines.end()), values);
}

void TestChartGeometry::bands_data()
{
    // A QPointF serves here as a plain pair of limits, x for the lower and y for the upper, not as
    // a position on the chart.
    QTest::addColumn<QList<QPointF>>("bands"); // (from, to)
    QTest::addColumn<QList<QPointF>>("drawn");
    QTest::newRow("no bands, no stripes") << QList<QPointF>{} << QList<QPointF>{};
    QTest::newRow("inside the range") << QList<QPointF>{{-1.5, 5.5}} << QList<QPointF>{{-1.5, 5.5}};
    // The test draws the range -5 to 10, so the part of a band above 10 is cut off.
    QTest::newRow("limited to the range") << QList<QPointF>{{9, 11}} << QList<QPointF>{{9, 10}};
    // A band wholly outside is dropped; it does not remain as a stripe of no height at the limit.
    QTest::newRow("outside the range") << QList<QPointF>{{12, 15}} << QList<QPointF>{};
    QTest::newRow("given upside down") << QList<QPointF>{{5.5, -1.5}} << QList<QPointF>{{-1.5, 5.5}};
}

void TestChartGeometry::bands()
{
    QFETCH(QList<QPointF>, bands);
    QFETCH(QList<QPointF>, drawn);
    HistoryRecord r;
    std::vector<HistoryRecord::Band> list;
    // The alpha of 77 must survive the way through argb and back, or the stripes would lose their
    // transparency.
    for (const QPointF &b : bands)
        list.push_back({b.x(), b.y(), argb(QColor(0, 255, 0, 77))});
    r.setBands(list);
    const ChartGeometry g = chartGeometry(r, -5, 10, Qt::black);
    QList<QPointF> got;
    for (const auto &b : g.bands) {
        got.append(QPointF(b.from, b.to));
        QCOMPARE(fromArgb(b.colour), QColor(0, 255, 0, 77));
    }
    QCOMPARE(got, drawn);
}

// The order comes from the first setStyle call for each name. Colouring Uplink again replaces its
// cyan with blue but leaves it in first place.
void TestChartGeometry::legendFollowsFirstColouring()
{
    HistoryRecord r;
    QVERIFY(chartLegend(r).empty());
    r.setStyle(QStringLiteral("Uplink"), argb(Qt::cyan));
    r.setStyle(QStringLiteral("Downlink"), argb(Qt::red), 3);
    r.setStyle(QStringLiteral("Uplink"), argb(Qt::blue));
    const auto legend = chartLegend(r);
    QCOMPARE(legend.size(), std::size_t(2));
    QCOMPARE(legend[0].name, QStringLiteral("Uplink"));
    QCOMPARE(legend[0].colour, QColor(Qt::blue));
    QCOMPARE(legend[1].name, QStringLiteral("Downlink"));
}

void TestChartGeometry::styleDefaults()
{
    HistoryRecord r = recordOf({{0, 1.0}});
    r.append(QStringLiteral("Uplink"), 2.0, kT0);
    r.setStyle(QStringLiteral("Uplink"), argb(Qt::cyan), 3);
    // Downlink was never styled, so it takes the colour passed here and a width of 2. Uplink keeps
    // its own cyan and 3.
    const ChartGeometry g = chartGeometry(r, 0, 30, Qt::darkCyan);
    QCOMPARE(g.series[0].name, QStringLiteral("Downlink"));
    QCOMPARE(g.series[0].colour, QColor(Qt::darkCyan));
    QCOMPARE(g.series[0].width, 2.0);
    QCOMPARE(g.series[1].colour, QColor(Qt::cyan));
    QCOMPARE(g.series[1].width, 3.0);
}

void TestChartGeometry::tooltipTakesNearestReading()
{
    // The made-up edge point at -90 is not a reading; the nearest reading is at -85.
    const ChartGeometry g = chartGeometry(recordOf({{0, 0.0}, {5, 10.0}, {15, 20.0}, {100, 30.0}}), 0, 30, Qt::black);
    // -89 is 1 s from the edge point and 4 s from the reading at -85, so plain distance would pick
    // the wrong one.
    auto at = chartValuesAt(g, -89);
    QCOMPARE(at.size(), std::size_t(1));
    QCOMPARE(at[0].point, QPointF(-85, 20));
    at = chartValuesAt(g, -10);
    QCOMPARE(at[0].point, QPointF(0, 30));

    // A series without readings adds no entry at all, so the result is empty.
    const ChartGeometry empty = chartGeometry(recordOf({{0, std::nullopt}}), 0, 30, Qt::black);
    QVERIFY(chartValuesAt(empty, 0).empty());
}

void TestChartGeometry::pathsBreakAtGaps()
{
    HistoryChartModel model;
    // With 90 px for the 90 s window and 30 px for the range 0 to 30, one second and one unit are
    // one pixel each, so the path can be checked by eye.
    model.setPlotWidth(90);
    model.setPlotHeight(30);
    model.setRecord(recordOf({{0, 30.0}, {2, std::nullopt}, {4, 15.0}, {5, 0.0}}), 0, 30);
    const QVariantList lines = model.lines();
    // A series stays one entry however many gaps it has; the break is a second M within the same
    // path. The lone reading gets a segment 0.01 px long, so that there is something to stroke.
    QCOMPARE(lines.size(), 1);
    // x: -5 s -> 85 px; y: 30 -> 0 px at the top, 0 -> 30 px at the bottom.
    QCOMPARE(lines[0].toMap().value(QStringLiteral("path")).toString(),
             QStringLiteral("M 85.00 0.00 L 85.01 0.00 M 89.00 15.00 L 90.00 30.00"));
}

void TestChartGeometry::waitsForALine_data()
{
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<bool>("waiting");
    QTest::newRow("nothing yet") << Samples{} << true;
    QTest::newRow("one reading") << Samples{{0, 5.0}} << true;
    QTest::newRow("only absent values") << Samples{{0, std::nullopt}, {2, std::nullopt}} << true;
    // Two readings that a gap keeps apart are two dots, still no line.
    QTest::newRow("two readings split by a gap") << Samples{{0, 5.0}, {2, std::nullopt}, {4, 6.0}} << true;
    QTest::newRow("two readings") << Samples{{0, 5.0}, {2, 6.0}} << false;
    // One run of two points is enough, even when another run is a single dot.
    QTest::newRow("a line after a lone reading") << Samples{{0, 5.0}, {2, std::nullopt}, {4, 6.0}, {6, 7.0}} << false;
    // A reading before the window carries the line to its edge: that is a line.
    QTest::newRow("line from the window's edge") << Samples{{0, 5.0}, {2, 6.0}, {200, 7.0}} << false;
    // The window opens at 110 s and the gap stops the old reading from reaching its edge, so only
    // the dot at 200 s is left.
    QTest::newRow("old reading across a gap") << Samples{{0, 5.0}, {2, std::nullopt}, {200, 7.0}} << true;
}

void TestChartGeometry::waitsForALine()
{
    QFETCH(Samples, samples);
    QFETCH(bool, waiting);
    HistoryChartModel model;
    model.setRecord(recordOf(samples), 0, 30);
    // No plot size is set in this test: the text depends on the readings, not on the pixels. It is
    // empty as soon as there is a line.
    QCOMPARE(model.waitingText(), waiting ? QStringLiteral("Collecting readings...") : QString());
}

QTEST_GUILESS_MAIN(TestChartGeometry)
#include "test_chartgeometry.moc"
