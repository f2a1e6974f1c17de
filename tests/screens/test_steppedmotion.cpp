// The blink and the gauges' moves, drawn in steps, keep the curves they had when drawn every
// frame: the expected values are the curves' own, worked out by hand.

#include "screens/steppedmotion.h"

#include <QTest>

class TestSteppedMotion : public QObject
{
    Q_OBJECT
private slots:
    // The ease-in cubic (0.42, 0)-(1, 1) forwards in the first second, then back along it.
    void blinkFollowsTheEaseInCurve_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<double>("opacity");
        QTest::newRow("start") << qint64(0) << 0.0;
        QTest::newRow("quarter") << qint64(250) << 0.0935;
        QTest::newRow("half") << qint64(500) << 0.3154;
        QTest::newRow("four fifths") << qint64(800) << 0.6916;
        QTest::newRow("full") << qint64(1000) << 1.0;
        QTest::newRow("back, half") << qint64(1500) << 0.3154;
        QTest::newRow("back, four fifths of the way down") << qint64(1800) << 0.0623;
        QTest::newRow("cycle ends") << qint64(2000) << 0.0;
        QTest::newRow("next cycle") << qint64(2500) << 0.3154;
        QTest::newRow("hours later") << qint64(3 * 3600 * 1000 + 1000) << 1.0;
    }
    void blinkFollowsTheEaseInCurve()
    {
        QFETCH(qint64, ms);
        QFETCH(double, opacity);
        QVERIFY2(qAbs(blinkOpacityAt(ms) - opacity) < 0.001, qPrintable(QString::number(blinkOpacityAt(ms))));
    }

    // A 1 s move along the in-out cubic: 4t^3 up to the middle, mirrored after it.
    void moveFollowsTheInOutCubic_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<double>("value");
        QTest::newRow("start") << qint64(0) << 10.0;
        QTest::newRow("quarter") << qint64(250) << 10.0 + 40.0 * 0.0625;
        QTest::newRow("middle") << qint64(500) << 30.0;
        QTest::newRow("three quarters") << qint64(750) << 10.0 + 40.0 * 0.9375;
        QTest::newRow("end") << qint64(1000) << 50.0;
        QTest::newRow("after") << qint64(5000) << 50.0;
    }
    void moveFollowsTheInOutCubic()
    {
        QFETCH(qint64, ms);
        QFETCH(double, value);
        QVERIFY2(qAbs(moveValueAt(10.0, 50.0, ms) - value) < 1e-9,
                 qPrintable(QString::number(moveValueAt(10.0, 50.0, ms))));
    }

    // The first target is where the value starts: nothing moves in from zero.
    void firstTargetIsTakenAtOnce()
    {
        SteppedMove move;
        move.setTarget(42.0);
        QCOMPARE(move.value(), 42.0);
    }

    void stepsASecond_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<int>("steps");
        QTest::newRow("unset") << QByteArray() << 20;
        QTest::newRow("every frame") << QByteArray("60") << 60;
        QTest::newRow("not a number") << QByteArray("fast") << 20;
        QTest::newRow("zero") << QByteArray("0") << 20;
    }
    void stepsASecond()
    {
        QFETCH(QByteArray, setting);
        QFETCH(int, steps);
        if (setting.isNull())
            qunsetenv("TW_ANIMATION_STEPS");
        else
            qputenv("TW_ANIMATION_STEPS", setting);
        QCOMPARE(animationStepsPerSecond(), steps);
        qunsetenv("TW_ANIMATION_STEPS");
    }
};

QTEST_GUILESS_MAIN(TestSteppedMotion)
#include "test_steppedmotion.moc"
