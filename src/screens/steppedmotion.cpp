#include "steppedmotion.h"

#include <QEasingCurve>
#include <QPointF>
#include <cmath>

namespace {

constexpr qint64 kBlinkHalfMs = 1000;
constexpr qint64 kMoveMs = 1000;

QEasingCurve easeIn()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(1.0, 1.0), QPointF(1.0, 1.0));
    return curve;
}

int stepMs()
{
    return 1000 / animationStepsPerSecond();
}

// Below the display's rate, a step that changes the picture by less than the eye can tell is
// not drawn: the blink's opacity moves in fortieths (near its dark end the curve rises by less
// than that a step), a move in half pixels. At the display's rate every step is drawn, as the
// animations were before.
bool everyFrame()
{
    return animationStepsPerSecond() >= 60;
}

double shownOpacity(double opacity)
{
    return everyFrame() ? opacity : std::round(opacity * 40.0) / 40.0;
}

double shownPosition(double pixels)
{
    return everyFrame() ? pixels : std::round(pixels * 2.0) / 2.0;
}

} // namespace

int animationStepsPerSecond()
{
    bool ok = false;
    const int steps = qEnvironmentVariableIntValue("TW_ANIMATION_STEPS", &ok);
    return ok && steps >= 1 && steps <= 240 ? steps : 20;
}

double blinkOpacityAt(qint64 ms)
{
    static const QEasingCurve curve = easeIn();
    const qint64 phase = ms % (2 * kBlinkHalfMs);
    const qint64 along = phase <= kBlinkHalfMs ? phase : 2 * kBlinkHalfMs - phase;
    return curve.valueForProgress(double(along) / double(kBlinkHalfMs));
}

double moveValueAt(double from, double to, qint64 elapsedMs)
{
    static const QEasingCurve curve(QEasingCurve::InOutCubic);
    if (elapsedMs >= kMoveMs)
        return to;
    return from + (to - from) * curve.valueForProgress(double(qMax<qint64>(0, elapsedMs)) / double(kMoveMs));
}

SteppedBlink::SteppedBlink(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(stepMs());
    connect(&m_timer, &QTimer::timeout, this, &SteppedBlink::step);
}

void SteppedBlink::setRunning(bool running)
{
    if (running == m_timer.isActive())
        return;
    if (running) {
        m_clock.start();
        m_timer.start();
    } else {
        m_timer.stop();
    }
    step();
    emit runningChanged();
}

void SteppedBlink::step()
{
    const double value = m_timer.isActive() ? shownOpacity(blinkOpacityAt(m_clock.elapsed())) : 0.0;
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged();
}

SteppedMove::SteppedMove(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(stepMs());
    connect(&m_timer, &QTimer::timeout, this, &SteppedMove::step);
}

void SteppedMove::setTarget(double target)
{
    if (m_placed && target == m_to)
        return;
    m_to = target;
    emit targetChanged();
    if (!m_placed) {
        m_placed = true;
        show(target);
        return;
    }
    // A new target while moving starts the next move from where the value stands.
    m_from = m_value;
    m_clock.start();
    m_timer.start();
}

void SteppedMove::step()
{
    const qint64 elapsed = m_clock.elapsed();
    if (elapsed >= kMoveMs) {
        m_timer.stop();
        show(m_to);
        return;
    }
    show(shownPosition(moveValueAt(m_from, m_to, elapsed)));
}

void SteppedMove::show(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged();
}
