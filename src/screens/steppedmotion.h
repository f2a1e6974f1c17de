#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtGlobal>
#include <QtQmlIntegration>

// The screens' long-running animations (the alarm indicator's blink, the gauges' moves) keep
// their shape and timing but are drawn in steps, a fixed number a second, instead of at the
// display's frame rate: an alarm can stay active for hours, and every frame costs a laptop
// without a graphics driver its processor.

// Steps a second; TW_ANIMATION_STEPS overrides it (to compare with drawing every frame).
int animationStepsPerSecond();

// The blink's opacity at ms into its 2 s cycle: 0 to 1 along an ease-in cubic curve in the
// first second, then back along the same path.
double blinkOpacityAt(qint64 ms);

// A 1 s move's value at elapsedMs, from `from` to `to` along an in-out cubic curve.
double moveValueAt(double from, double to, qint64 elapsedMs);

// The blink as a QML value: `value` runs while `running`.
class SteppedBlink : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
public:
    explicit SteppedBlink(QObject *parent = nullptr);

    bool running() const { return m_timer.isActive(); }
    void setRunning(bool running);
    double value() const { return m_value; }

signals:
    void runningChanged();
    void valueChanged();

private:
    void step();

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_value = 0;
};

// A value that follows its `target` in a 1 s move; the first target is taken at once.
class SteppedMove : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
public:
    explicit SteppedMove(QObject *parent = nullptr);

    double target() const { return m_to; }
    void setTarget(double target);
    double value() const { return m_value; }

signals:
    void targetChanged();
    void valueChanged();

private:
    void step();
    void show(double value);

    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_placed = false;
    double m_from = 0;
    double m_to = 0;
    double m_value = 0;
};
