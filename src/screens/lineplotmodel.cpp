/*
 * Turns a plot's input into what a view can draw directly: SVG-style path strings, dots, a band
 * rectangle and tick positions, all in pixels. setInput() stores the input and derives the
 * geometry from it, while the two size setters keep both and only change the scale. All three end
 * in update(), which rebuilds every cached list and then emits changed(). The legend, the texts
 * and pointAt() are worked out on demand from the same input and geometry, so these two must
 * always be replaced together.
 */
#include "lineplotmodel.h"

namespace {

QString num(double v)
{
    // QString::number() writes a point as the decimal sign in any locale, which path syntax needs.
    // Two decimals keep the string short: 12.3456 becomes "12.35".
    return QString::number(v, 'f', 2);
}

QColor roundColour(bool baseline)
{
    return baseline ? LinePlotModel::kBaselineColour : LinePlotModel::kCurrentColour;
}

} // namespace

LinePlotModel::LinePlotModel(QObject *parent) : QObject(parent)
{
    update();
}

void LinePlotModel::setInput(LinePlotInput input)
{
    m_input = std::move(input);
    // Computed from m_input, not from the parameter, which has been moved from by now.
    m_geometry = linePlotGeometry(m_input);
    update();
}

void LinePlotModel::setPlotWidth(double w)
{
    // An unchanged size stops here, so a repeated assignment from the view neither rebuilds the
    // lists nor emits changed().
    if (w == m_width)
        return;
    m_width = w;
    update();
}

void LinePlotModel::setPlotHeight(double h)
{
    if (h == m_height)
        return;
    m_height = h;
    update();
}

QPointF LinePlotModel::toPixels(QPointF point) const
{
    return linePlotToPixels(m_geometry, {m_width, m_height}, point);
}

QString LinePlotModel::title() const
{
    if (m_input.valueUnit.isEmpty())
        return m_input.valueLabel;
    return QStringLiteral("%1 (%2)").arg(m_input.valueLabel, m_input.valueUnit);
}

QString LinePlotModel::emptyText() const
{
    return m_geometry.empty ? QStringLiteral("No position has a reading of this value yet.") : QString();
}

QVariantList LinePlotModel::legend() const
{
    QVariantList out;
    for (const LinePlotRound &round : m_input.rounds) {
        out.append(QVariantMap{
            {QStringLiteral("name"), round.baseline ? QStringLiteral("%1 (baseline)").arg(round.name) : round.name},
            {QStringLiteral("colour"), roundColour(round.baseline)},
            {QStringLiteral("dashed"), round.baseline}});
    }
    // Tests the geometry's band rather than the input's limits: limits that lie off the axis draw
    // no band and so get no entry here.
    if (m_geometry.band)
        out.append(QVariantMap{{QStringLiteral("name"), QStringLiteral("Within limits")},
                               {QStringLiteral("colour"), kBandColour},
                               {QStringLiteral("dashed"), false}});
    return out;
}

QString LinePlotModel::summary() const
{
    QStringList rounds;
    for (const LinePlotRound &round : m_input.rounds)
        rounds.append(round.baseline ? QStringLiteral("%1 (baseline)").arg(round.name) : round.name);
    QString text = QStringLiteral("%1 against the distance").arg(title());
    if (!rounds.isEmpty())
        text += QStringLiteral(", rounds: %1").arg(rounds.join(QStringLiteral(", ")));
    if (m_geometry.band)
        text += QStringLiteral(", limits drawn as a band");
    return text;
}

void LinePlotModel::update()
{
    m_lines.clear();
    m_dots.clear();
    // The baseline first: the round surveyed now is drawn over it.
    for (const bool baseline : {true, false}) {
        for (const LinePlotGeometry::Round &round : m_geometry.rounds) {
            if (round.baseline != baseline)
                continue;
            QString path;
            for (const auto &run : round.runs) {
                // front() needs a run of at least one point; an empty run must not reach this
                // loop.
                const QPointF first = toPixels(run.front());
                // Each run opens with its own move command, so the gap before it stays undrawn.
                // Runs of two points and one point give "M x y L x y M x y"; the lone point shows
                // only through its dot.
                path += QStringLiteral("M %1 %2 ").arg(num(first.x()), num(first.y()));
                for (std::size_t i = 1; i < run.size(); ++i) {
                    const QPointF p = toPixels(run[i]);
                    path += QStringLiteral("L %1 %2 ").arg(num(p.x()), num(p.y()));
                }
                for (const QPointF &point : run) {
                    const QPointF p = toPixels(point);
                    m_dots.append(QVariantMap{{QStringLiteral("x"), p.x()},
                                              {QStringLiteral("y"), p.y()},
                                              {QStringLiteral("colour"), roundColour(baseline)}});
                }
            }
            // A round without runs still gets an entry here, with an empty path.
            m_lines.append(QVariantMap{{QStringLiteral("name"), round.name},
                                       {QStringLiteral("colour"), roundColour(baseline)},
                                       {QStringLiteral("dashed"), baseline},
                                       {QStringLiteral("path"), path.trimmed()}});
        }
    }

    m_band.clear();
    if (m_geometry.band) {
        // Pixels grow downwards, so the band's higher value gives the smaller y. With a height of
        // 200, an axis from 0 to 10 and a band from 4 to 6, top is 80, bottom 120 and the height
        // 40. The x of 0 is a filler, as only y is used.
        const double top = toPixels({0, m_geometry.band->to}).y();
        const double bottom = toPixels({0, m_geometry.band->from}).y();
        m_band = QVariantMap{{QStringLiteral("top"), top},
                             {QStringLiteral("height"), bottom - top},
                             {QStringLiteral("colour"), kBandColour}};
    }

    m_xTicks.clear();
    for (const LinePlotTick &tick : m_geometry.x.ticks)
        m_xTicks.append(
            QVariantMap{{QStringLiteral("x"), toPixels({tick.at, 0}).x()}, {QStringLiteral("text"), tick.text}});
    m_yTicks.clear();
    for (const LinePlotTick &tick : m_geometry.y.ticks)
        m_yTicks.append(
            QVariantMap{{QStringLiteral("y"), toPixels({0, tick.at}).y()}, {QStringLiteral("text"), tick.text}});
    // Emitted last, so that a view reading several properties in response finds them all at the
    // same size and input.
    emit changed();
}

QVariantMap LinePlotModel::pointAt(double x, double y) const
{
    const auto hit = linePlotPointAt(m_input, m_geometry, {m_width, m_height}, {x, y}, kPointerRadius);
    if (!hit)
        return {};
    // The hit's indices count the rounds and points of m_input, gaps included, not the runs of the
    // geometry.
    const LinePlotRound &round = m_input.rounds[static_cast<std::size_t>(hit->round)];
    const LinePlotPoint &point = round.points[static_cast<std::size_t>(hit->point)];
    // Reading the value without a check relies on a hit being a point that has one.
    const QPointF at = toPixels({point.metres, *point.value});
    const QString roundName = round.baseline ? QStringLiteral("%1, baseline").arg(round.name) : round.name;
    return {{QStringLiteral("x"), at.x()},
            {QStringLiteral("y"), at.y()},
            {QStringLiteral("colour"), roundColour(round.baseline)},
            {QStringLiteral("text"),
             QStringLiteral("%1 at %2 m\n%3: %4 (%5)")
                 .arg(point.unit, QString::number(point.metres), m_input.valueLabel, point.valueText, roundName)}};
}
