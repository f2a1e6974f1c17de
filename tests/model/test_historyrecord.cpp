/*
 * Checks the named series of timed points in HistoryRecord, together with their styles and bands.
 * Points are appended with their own timestamps, and trim() measures age against those times
 * rather than a clock, so the tests need no waiting. Appending creates a series when needed, but
 * trimming one that does not exist is an error.
 */
#include "base/decodeerror.h"
#include "model/historyrecord.h"

#include <QTest>

// The top byte is alpha, so all four colours are fully opaque.
constexpr HistoryRecord::Argb kRed{0xFFFF0000};
constexpr HistoryRecord::Argb kGreen{0xFF00FF00};
constexpr HistoryRecord::Argb kCyan{0xFF00FFFF};
constexpr HistoryRecord::Argb kBlue{0xFF0000FF};

class TestHistoryRecord : public QObject
{
    Q_OBJECT
private slots:
    void appendCreatesSeriesAndKeepsGaps()
    {
        HistoryRecord h;
        h.append(QStringLiteral("Downlink"), 12.5, 100.0);
        // A missing reading is stored as a point without a value, so the gap keeps its place in
        // time.
        h.append(QStringLiteral("Downlink"), std::nullopt, 102.0);
        const auto points = h.points(QStringLiteral("Downlink"));
        QCOMPARE(points.size(), std::size_t(2));
        QCOMPARE(points[0].value, std::optional<double>(12.5));
        QVERIFY(!points[1].value.has_value());
        QCOMPARE(points[1].time, 102.0);
    }

    void trimKeeps130Seconds_data()
    {
        QTest::addColumn<double>("span");
        QTest::addColumn<int>("kept");
        // Points every 1 s from t=0 to t=span.
        QTest::newRow("129 s span keeps all") << 129.0 << 130;
        // The limit is inclusive: the point exactly 130 s old stays, so t = 0 to 130 gives 131
        // points.
        QTest::newRow("130 s span: nothing is more than 130 s old") << 130.0 << 131;
        // The newest point is at t = 200, so t = 70 to 200 remain, again 131 points.
        QTest::newRow("200 s span keeps the last 130 s") << 200.0 << 131;
    }
    void trimKeeps130Seconds()
    {
        QFETCH(double, span);
        QFETCH(int, kept);
        HistoryRecord h;
        // Whole seconds are exact in a double, so the last point falls exactly on span. The value
        // t and the time 1000 + t differ, so mixing them up would show.
        for (double t = 0; t <= span; t += 1.0)
            h.append(QStringLiteral("s"), t, 1000.0 + t);
        h.trim(QStringLiteral("s"));
        const auto points = h.points(QStringLiteral("s"));
        QCOMPARE(int(points.size()), kept);
        QCOMPARE(points.back().time, 1000.0 + span);
        QVERIFY(points.back().time - points.front().time <= 130.0);
    }

    void trimUnknownSeriesFails()
    {
        HistoryRecord h;
        try {
            h.trim(QStringLiteral("Uplink"));
            QFAIL("no DecodeError");
        } catch (const DecodeError &e) {
            QCOMPARE(e.text(), QStringLiteral("Invalid Series Name"));
        }
    }

    void clearKeepsBands()
    {
        HistoryRecord h;
        h.append(QStringLiteral("a"), 1.0, 1.0);
        h.setStyle(QStringLiteral("a"), kRed, 3);
        h.setBands({{-1.5, 5.5, kGreen}});
        h.clear();
        QVERIFY(h.series().empty());
        QVERIFY(h.colourOrder().empty());
        QVERIFY(!h.colour(QStringLiteral("a")));
        // The width set above was 3; once the style is gone, the default of 2 is returned.
        QCOMPARE(h.width(QStringLiteral("a")), 2.0);
        QCOMPARE(h.bands().size(), std::size_t(1));
    }

    void colourOrderIsFirstGiven()
    {
        HistoryRecord h;
        h.setStyle(QStringLiteral("Uplink"), kCyan, 2);
        h.setStyle(QStringLiteral("Downlink"), kRed, 3);
        // Styling a series again replaces its colour but keeps its place in the order, so Uplink
        // stays first and turns blue.
        h.setStyle(QStringLiteral("Uplink"), kBlue, 2);
        QCOMPARE(h.colourOrder(), (std::vector<QString>{QStringLiteral("Uplink"), QStringLiteral("Downlink")}));
        QCOMPARE(h.colour(QStringLiteral("Uplink"))->value, kBlue.value);
    }
};

QTEST_APPLESS_MAIN(TestHistoryRecord)
#include "test_historyrecord.moc"
