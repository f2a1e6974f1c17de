// Where the Line page's plot draws: axes, the limits' band, gaps, the pointer's point, checked
// without drawing.

#include "screens/lineplotgeometry.h"
#include "screens/lineplotmodel.h"

#include <QSignalSpy>
#include <QTest>

using Values = QList<std::optional<double>>;
using Runs = QList<QList<QPointF>>;
// The aliases give the nested templates a name without commas, which the macro and the table
// columns can take. The points in Runs are in metres and values, not in pixels.
Q_DECLARE_METATYPE(Values)
Q_DECLARE_METATYPE(Runs)

namespace {

// A position every 100 m from the head end.
LinePlotRound roundOf(const Values &values, bool baseline = false, const QString &name = QStringLiteral("Annual"))
{
    // Builds a round from bare values. A missing value still gets a point at its distance, with
    // "-" as its text, so the positions after it do not move up.
    LinePlotRound round{name, baseline, {}};
    // For example, index 1 with 52.5 becomes 100 m, "Amp 2" and "52.5 V". The text says V for any
    // quantity; the test with dBm compares the runs and not the texts.
    for (int i = 0; i < values.size(); ++i)
        round.points.push_back({100.0 * i, values[i], QStringLiteral("Amp %1").arg(i + 1),
                                values[i] ? QStringLiteral("%1 V").arg(*values[i], 0, 'f', 1) : QStringLiteral("-")});
    return round;
}

// Comparing the ticks as text checks both their positions and the decimals they are written with.
QStringList tickTexts(const LinePlotAxis &axis)
{
    QStringList out;
    for (const auto &t : axis.ticks)
        out.append(t.text);
    return out;
}

} // namespace

// The tests call linePlotGeometry() and its helpers directly, or go through a LinePlotModel, which
// adds the plot's size and hands maps to the view. Each test makes its own input, so none depends
// on another.
class TestLinePlotGeometry : public QObject
{
    Q_OBJECT
private slots:
    void step_data()
    {
        QTest::addColumn<double>("span");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("step");
        // The span is divided by the count and rounded up to a round number: 5900 / 6 = 983.3
        // gives 1000. Likewise 130 / 6 = 21.7 gives 25, 12 / 5 = 2.4 gives 2.5, and 0.7 / 5 = 0.14
        // gives 0.2.
        QTest::newRow("metres of a long line") << 5900.0 << 6 << 1000.0;
        QTest::newRow("a short line") << 130.0 << 6 << 25.0;
        QTest::newRow("volts") << 12.0 << 5 << 2.5;
        QTest::newRow("tenths") << 0.7 << 5 << 0.2;
        // 50 / 5 is a round number already and must not be pushed up to the next one.
        QTest::newRow("exact") << 50.0 << 5 << 10.0;
        // A span of zero still gives a usable step: ticks could not advance by a step of 0.
        QTest::newRow("nothing to span") << 0.0 << 5 << 1.0;
    }
    void step()
    {
        QFETCH(double, span);
        QFETCH(int, count);
        QFETCH(double, step);
        // QCOMPARE compares doubles with a small relative tolerance, so a step such as 0.2 need
        // not match to the last bit.
        QCOMPARE(linePlotStep(span, count), step);
    }

    void axesHoldValuesAndLimits_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<std::optional<double>>("lower");
        QTest::addColumn<std::optional<double>>("upper");
        QTest::addColumn<QStringList>("yTicks");
        QTest::addColumn<QStringList>("xTicks");
        // Line voltage falling along the line; the lower limit below every value stays in view.
        QTest::newRow("falling voltage, limits")
            << Values{54.0, 52.5, 51.0, 49.5, 48.0, 46.5} << std::optional<double>(44.0) << std::optional<double>(56.0)
            << QStringList{"40", "45", "50", "55", "60"} << QStringList{"0", "100", "200", "300", "400", "500"};
        // The missing third value keeps its place at 200 m, so the x axis still runs to 300 m,
        // where the fourth value stands. The y ticks go one step beyond the values -7 and -3 on
        // either side.
        QTest::newRow("negative levels, no limits")
            << Values{-3.0, -7.0, std::nullopt, -5.0} << std::optional<double>() << std::optional<double>()
            << QStringList{"-8", "-7", "-6", "-5", "-4", "-3", "-2"}
            << QStringList{"0", "50", "100", "150", "200", "250", "300"};
        // One value: the axis opens around it instead of collapsing.
        QTest::newRow("one value") << Values{12.0} << std::optional<double>() << std::optional<double>()
                                   << QStringList{"10.5", "11.0", "11.5", "12.0", "12.5", "13.0", "13.5"}
                                   << QStringList{"0", "20", "40", "60", "80", "100"};
    }
    void axesHoldValuesAndLimits()
    {
        QFETCH(Values, values);
        QFETCH(std::optional<double>, lower);
        QFETCH(std::optional<double>, upper);
        QFETCH(QStringList, yTicks);
        QFETCH(QStringList, xTicks);
        // Members in order: title, unit, rounds, lower limit, upper limit. An empty optional means
        // that there is no such limit.
        LinePlotInput input{QStringLiteral("Line voltage"), QStringLiteral("V"), {roundOf(values)}, lower, upper};
        const LinePlotGeometry g = linePlotGeometry(input);
        QCOMPARE(tickTexts(g.y), yTicks);
        QCOMPARE(tickTexts(g.x), xTicks);
        // The tick texts are rounded, so the range itself is checked as well: every value that is
        // present has to lie between the axis ends, or it would be drawn outside the plot.
        for (const auto &v : values) {
            if (v)
                QVERIFY(*v >= g.y.min && *v <= g.y.max);
        }
    }

    void band_data()
    {
        QTest::addColumn<std::optional<double>>("lower");
        QTest::addColumn<std::optional<double>>("upper");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<double>("from"); // NaN: the axis' own end
        QTest::addColumn<double>("to");
        QTest::newRow("both limits") << std::optional<double>(46.0) << std::optional<double>(53.0) << true << 46.0
                                     << 53.0;
        QTest::newRow("lower only: open to the top")
            << std::optional<double>(46.0) << std::optional<double>() << true << 46.0 << qQNaN();
        QTest::newRow("upper only: open to the bottom")
            << std::optional<double>() << std::optional<double>(53.0) << true << qQNaN() << 53.0;
        // The two zeros are fillers: band() returns before it reads them when no band is expected.
        QTest::newRow("no limits") << std::optional<double>() << std::optional<double>() << false << 0.0 << 0.0;
        // A lower limit of 53 above an upper limit of 46 gives no band at all, instead of one with
        // a negative height.
        QTest::newRow("limits the wrong way round")
            << std::optional<double>(53.0) << std::optional<double>(46.0) << false << 0.0 << 0.0;
    }
    void band()
    {
        QFETCH(std::optional<double>, lower);
        QFETCH(std::optional<double>, upper);
        QFETCH(bool, shown);
        QFETCH(double, from);
        QFETCH(double, to);
        LinePlotInput input{
            QStringLiteral("Line voltage"), QStringLiteral("V"), {roundOf({48.0, 50.0, 52.0})}, lower, upper};
        const LinePlotGeometry g = linePlotGeometry(input);
        QCOMPARE(g.band.has_value(), shown);
        // The band is an optional and may be read only when it is there.
        if (!shown)
            return;
        // NaN is equal to nothing, itself included, so it can't be compared and is replaced here.
        // With a lower limit of 46 alone, the band runs from 46 to g.y.max.
        QCOMPARE(g.band->from, qIsNaN(from) ? g.y.min : from);
        QCOMPARE(g.band->to, qIsNaN(to) ? g.y.max : to);
    }

    void gapsBreakTheLine_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<Runs>("runs");
        QTest::newRow("all read") << Values{1.0, 2.0, 3.0} << Runs{{{0, 1}, {100, 2}, {200, 3}}};
        // The gap at 100 m splits the line in two. The single point before it stays as a run of
        // its own and is not dropped, and no line is drawn from 0 m to 200 m across the gap.
        QTest::newRow("a position not visited")
            << Values{1.0, std::nullopt, 3.0, 4.0} << Runs{{{0, 1}}, {{200, 3}, {300, 4}}};
        // NaN counts as missing, like an empty optional, and the next value keeps its distance of
        // 100 m.
        QTest::newRow("not a number is no value") << Values{qQNaN(), 2.0} << Runs{{{100, 2}}};
        QTest::newRow("nothing read") << Values{std::nullopt, std::nullopt} << Runs{};
    }
    void gapsBreakTheLine()
    {
        QFETCH(Values, values);
        QFETCH(Runs, runs);
        const LinePlotGeometry g = linePlotGeometry(
            {QStringLiteral("RF output"), QStringLiteral("dBm"), {roundOf(values)}, {}, {}});
        Runs got;
        // Each run is copied into a QList so that the whole can be compared with the table's type.
        for (const auto &run : g.rounds.at(0).runs)
            got.append(QList<QPointF>(run.begin(), run.end()));
        QCOMPARE(got, runs);
        // The flag follows the runs and not the number of positions: two positions without a value
        // are still an empty plot.
        QCOMPARE(g.empty, runs.isEmpty());
    }

    // The pointer names the unit and the value of the nearest point; the round surveyed now wins
    // where the baseline holds the same value.
    void pointerNamesUnitAndValue()
    {
        // The round surveyed now holds 54, 51 and 49 V, the baseline 54, 52 and 50 V: equal at 0
        // m, one volt apart at the other two positions.
        LinePlotModel model;
        model.setInput({QStringLiteral("Line voltage"),
                        QStringLiteral("V"),
                        {roundOf({54.0, 52.0, 50.0}, true, QStringLiteral("Acceptance")), roundOf({54.0, 51.0, 49.0})},
                        46.0,
                        56.0});
        // Pixels depend on the plot's size, so it is set before pointing, and the same 400 × 200
        // is passed to linePlotToPixels() below.
        model.setPlotWidth(400);
        model.setPlotHeight(200);
        const QPointF second = linePlotToPixels(model.geometry(), {400, 200}, {100, 51.0});
        // The pointer is three pixels off in both directions. The answer carries the x of the
        // point itself, so a marker sits on the point and not under the pointer.
        const QVariantMap hit = model.pointAt(second.x() + 3, second.y() - 3);
        QCOMPARE(hit.value("text").toString(), QStringLiteral("Amp 2 at 100 m\nLine voltage: 51.0 V (Annual)"));
        QCOMPARE(hit.value("x").toDouble(), second.x());

        const QPointF first = linePlotToPixels(model.geometry(), {400, 200}, {0, 54.0});
        QCOMPARE(model.pointAt(first.x(), first.y()).value("text").toString(),
                 QStringLiteral("Amp 1 at 0 m\nLine voltage: 54.0 V (Annual)"));
        // At 200 m the rounds differ, 50.0 against 49.0 V. Pointing exactly at the baseline's
        // point names the baseline: the preference for the present round decides between equal
        // values and does not hide the other round.
        const QPointF baseline = linePlotToPixels(model.geometry(), {400, 200}, {200, 50.0});
        QCOMPARE(model.pointAt(baseline.x(), baseline.y()).value("text").toString(),
                 QStringLiteral("Amp 3 at 200 m\nLine voltage: 50.0 V (Acceptance, baseline)"));
        // At the top edge no point is within reach, and the map is empty instead of naming the
        // nearest one however far away.
        QVERIFY(model.pointAt(200, 0).isEmpty());
    }

    // The lines, band and ticks follow the size the view gives.
    void modelScalesToThePlot()
    {
        LinePlotModel model;
        // The spy is made before the first setter so that it counts from there. Input, width and
        // height are set once each, which has to give the three signals checked below.
        QSignalSpy changed(&model, &LinePlotModel::changed);
        model.setInput(
            {QStringLiteral("Line voltage"),
             QStringLiteral("V"),
             {roundOf({55.0, 50.0}, true, QStringLiteral("Acceptance")), roundOf({55.0, std::nullopt, 45.0})},
             45.0,
             55.0});
        model.setPlotWidth(200);
        model.setPlotHeight(100);
        QCOMPARE(changed.count(), 3);
        const QVariantList lines = model.lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].toMap().value("dashed").toBool(), true); // the baseline drawn first
        // Each run begins with a move-to, "M", in the path. The missing value at 100 m leaves two
        // runs, so there are two.
        QCOMPARE(lines[1].toMap().value("path").toString().count(QLatin1Char('M')), 2);
        const QVariantMap band = model.band();
        // Pixel y grows downwards, so the upper limit of 55.0 gives the band's top.
        const double top = linePlotToPixels(model.geometry(), {200, 100}, {0, 55.0}).y();
        QCOMPARE(band.value("top").toDouble(), top);
        QVERIFY(band.value("height").toDouble() > 0);
        // The second round reaches 200 m, and its last tick falls on the right edge, 200 pixels
        // here; the shorter baseline does not narrow the axis.
        QCOMPARE(model.xTicks().last().toMap().value("x").toDouble(), 200.0);
        QCOMPARE(model.title(), QStringLiteral("Line voltage (V)"));
        QCOMPARE(model.legend().size(), 3);
        QVERIFY(model.emptyText().isEmpty());
    }
};

// Geometry and model are computed without drawing, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestLinePlotGeometry)
#include "test_lineplotgeometry.moc"
