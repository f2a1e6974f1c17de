/*
 * Lets the user put the connected unit at a distance along a surveyed line and records that in the
 * logbook. open() loads the lines and the unit's present position, the setters take the four typed
 * fields, and loadLine() fetches the positions and placements of the line that the site and line
 * fields name. problem() and outcome() judge the fields as they stand, and placeUnit() writes
 * line, position and placement in that order, then calls open() again. Changes end in tell(),
 * which sends the signals.
 */
#include "placepresenter.h"

#include "logbook/logbook.h"
#include "logbook/survey.h"
#include "model/devicestate.h"
#include "screens/connectionlog.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// Two distances within a centimetre are the same position.
bool sameMetres(double a, double b)
{
    // The tolerance is 5 mm either way: 12.500 matches 12.504 but not 12.506.
    return std::abs(a - b) < 0.005;
}

QString positionText(const SurveyPosition &position)
{
    const QString metres = surveyMetresText(position.metres);
    return position.place.isEmpty() ? metres : QStringLiteral("%1, %2").arg(metres, position.place);
}

} // namespace

// The state is held by reference and must outlive the presenter. The logbook and the log may be
// null: without a log, no reading follows a placement.
PlacePresenter::PlacePresenter(Logbook *logbook, DeviceState &state, ConnectionLog *log, QObject *parent)
    : QObject(parent), m_logbook(logbook), m_state(state), m_log(log)
{
}

QString PlacePresenter::title() const
{
    const QString serial = m_state.unit.identity.serialNumber.value_or(QString());
    return serial.isEmpty() ? QStringLiteral("Place the unit on a line")
                            : QStringLiteral("Place %1 on a line").arg(serial);
}

QString PlacePresenter::unavailableReason() const
{
    if (!m_logbook)
        return QStringLiteral("No logbook is kept in this session: lines are kept in the logbook.");
    return m_unitReason;
}

void PlacePresenter::open()
{
    // What describes the unit is cleared first, so a failed read below cannot leave older data on
    // show. The four typed fields are kept unless a present position is found.
    m_status.clear();
    m_unitId.reset();
    m_unitReason.clear();
    m_currentText.clear();
    m_currentPositionId.reset();
    m_lines.clear();
    if (!m_logbook) {
        tell();
        return;
    }
    LineSurvey survey(*m_logbook);
    const QString serial = m_state.unit.identity.serialNumber.value_or(QString());
    auto found = m_logbook->findUnit(serial);
    if (serial.isEmpty()) {
        m_unitReason = QStringLiteral("The unit's serial number has not been read yet.");
    } else if (auto *error = std::get_if<LogbookError>(&found)) {
        // A failed lookup is told in the logbook's own words and leaves m_unitId empty.
        m_unitReason = error->message;
    } else if (const auto &unit = std::get<std::optional<LoggedUnit>>(found); !unit || unit->demo != m_state.demo) {
        m_unitReason = QStringLiteral("This unit is not in the logbook yet.");
    } else {
        m_unitId = unit->id;
    }
    // A failure to read the lines goes to the status and leaves m_lines empty; the rest still
    // runs.
    if (auto lines = survey.lines(); auto *all = std::get_if<std::vector<SurveyLine>>(&lines))
        m_lines = std::move(*all);
    else
        m_status = std::get<LogbookError>(lines).message;

    // The fields start where the unit stands.
    std::optional<SurveyPlacement> placement;
    if (m_unitId) {
        if (auto where = survey.placementOf(*m_unitId); auto *p = std::get_if<std::optional<SurveyPlacement>>(&where))
            placement = *p;
    }
    if (placement) {
        auto position = survey.position(placement->positionId);
        auto *p = std::get_if<std::optional<SurveyPosition>>(&position);
        const auto line = p && *p ? std::find_if(m_lines.begin(), m_lines.end(),
                                                 [&](const SurveyLine &l) { return l.id == (*p)->lineId; })
                                  : m_lines.end();
        if (line != m_lines.end()) {
            m_site = line->site;
            m_line = line->name;
            // Up to ten significant digits, with the C locale's decimal point, so that
            // metresValue() can read the text back.
            m_metres = QLocale::c().toString((*p)->metres, 'g', 10);
            m_place = (*p)->place;
            m_currentPositionId = (*p)->id;
            m_currentText = QStringLiteral("Stands at %1, %2").arg(line->lineName().text(), positionText(**p));
        }
    }
    if (m_currentText.isEmpty())
        m_currentText = QStringLiteral("Not placed on a line yet.");
    // Runs after the fields are filled, because it looks the line up by m_site and m_line.
    loadLine();
    tell();
}

void PlacePresenter::tell()
{
    // The lists of choices are compared with those last sent, so typing a distance sends no signal
    // for them. Each copy is stored before its signal, so a handler that comes back here does not
    // send it twice.
    emit changed();
    if (const QStringList sites = siteChoices(); sites != m_shownSites) {
        m_shownSites = sites;
        emit siteChoicesChanged();
    }
    if (const QStringList lines = lineChoices(); lines != m_shownLines) {
        m_shownLines = lines;
        emit lineChoicesChanged();
    }
    if (const QStringList positions = positionChoices(); positions != m_shownPositions) {
        m_shownPositions = positions;
        emit positionChoicesChanged();
    }
}

void PlacePresenter::loadLine()
{
    // Old results go first: when the typed names match no line, or a read fails, the lists stay
    // empty and nothing of the former line is offered.
    m_lineTyped.reset();
    m_positions.clear();
    m_placements.clear();
    const auto it = std::find_if(m_lines.begin(), m_lines.end(), [&](const SurveyLine &l) {
        // Case and outer spaces are ignored, so " north " finds "North".
        return l.site.compare(m_site.trimmed(), Qt::CaseInsensitive) == 0
               && l.name.compare(m_line.trimmed(), Qt::CaseInsensitive) == 0;
    });
    if (!m_logbook || it == m_lines.end())
        return;
    m_lineTyped = *it;
    LineSurvey survey(*m_logbook);
    if (auto positions = survey.positions(it->id); auto *p = std::get_if<std::vector<SurveyPosition>>(&positions))
        m_positions = std::move(*p);
    if (auto placements = survey.placements(it->id); auto *p = std::get_if<std::vector<SurveyPlacement>>(&placements))
        m_placements = std::move(*p);
}

void PlacePresenter::setSite(const QString &site)
{
    if (site == m_site)
        return;
    m_site = site;
    // Positions belong to the site and line together, so a change of either reloads them; distance
    // and place need no reload.
    loadLine();
    tell();
}

void PlacePresenter::setLine(const QString &line)
{
    if (line == m_line)
        return;
    m_line = line;
    loadLine();
    tell();
}

void PlacePresenter::setMetres(const QString &metres)
{
    if (metres == m_metres)
        return;
    m_metres = metres;
    tell();
}

void PlacePresenter::setPlace(const QString &place)
{
    if (place == m_place)
        return;
    m_place = place;
    tell();
}

QStringList PlacePresenter::siteChoices() const
{
    QStringList out;
    for (const SurveyLine &line : m_lines) {
        if (!out.contains(line.site))
            out.append(line.site);
    }
    return out;
}

QStringList PlacePresenter::lineChoices() const
{
    QStringList out;
    for (const SurveyLine &line : m_lines) {
        if (line.site.compare(m_site.trimmed(), Qt::CaseInsensitive) == 0)
            out.append(line.name);
    }
    return out;
}

QString PlacePresenter::standing(qint64 positionId) const
{
    for (const SurveyPlacement &p : m_placements) {
        // Removed placements can be in the list but do not count, so no match means that no unit
        // stands there.
        if (p.positionId == positionId && !p.removed)
            return p.serial;
    }
    return QString();
}

QStringList PlacePresenter::positionChoices() const
{
    QStringList out;
    // One entry per position, in the order of m_positions, because choosePosition() uses the index
    // of the chosen entry there.
    for (const SurveyPosition &position : m_positions) {
        const QString unit = standing(position.id);
        out.append(unit.isEmpty() ? QStringLiteral("%1 (no unit)").arg(positionText(position))
                                  : QStringLiteral("%1 (%2)").arg(positionText(position), unit));
    }
    return out;
}

void PlacePresenter::choosePosition(int index)
{
    // An index of -1, as a list without a selection gives, or one past the end changes nothing.
    if (index < 0 || index >= static_cast<int>(m_positions.size()))
        return;
    const SurveyPosition &position = m_positions[static_cast<std::size_t>(index)];
    m_metres = QLocale::c().toString(position.metres, 'g', 10);
    m_place = position.place;
    tell();
}

std::optional<double> PlacePresenter::metresValue() const
{
    bool ok = false;
    // A comma is taken for the decimal point, as a technician may type it.
    QString text = m_metres.trimmed();
    // Every comma becomes a point, so "12,5" is 12.5 and "1,250" is 1.25, not 1250.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const double value = QLocale::c().toDouble(text, &ok);
    // Text such as "inf" can parse as a number, hence the separate test for a finite value.
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

const SurveyPosition *PlacePresenter::positionTyped() const
{
    const auto metres = metresValue();
    if (!metres)
        return nullptr;
    const auto it = std::find_if(m_positions.begin(), m_positions.end(),
                                 [&](const SurveyPosition &p) { return sameMetres(p.metres, *metres); });
    // Points into m_positions, so it is valid only until the next loadLine().
    return it == m_positions.end() ? nullptr : &*it;
}

QString PlacePresenter::problem() const
{
    const QString site = m_site.trimmed();
    const QString line = m_line.trimmed();
    // The checks run in a fixed order and the first problem found is the one told; an empty result
    // means the fields can be used.
    if (site.isEmpty())
        return QStringLiteral("Name the site.");
    if (line.isEmpty())
        return QStringLiteral("Name the line.");
    // Joined by one slash, the pair must parse as a line name, which a further slash in either
    // part prevents.
    if (!parseLineName(site + QLatin1Char('/') + line))
        return QStringLiteral("A site's or a line's name cannot hold \"/\".");
    if (m_metres.trimmed().isEmpty())
        return QStringLiteral("Give the distance from the head end, in metres.");
    if (!metresValue())
        return QStringLiteral("The distance from the head end is a number of metres, 0 or more.");
    return QString();
}

QString PlacePresenter::outcome() const
{
    // Past this test metresValue() is known to hold a number, which the dereference below relies
    // on.
    if (!problem().isEmpty() || !unavailableReason().isEmpty())
        return QString();
    QStringList parts;
    const QString lineText = QStringLiteral("%1/%2").arg(m_site.trimmed(), m_line.trimmed());
    if (!m_lineTyped)
        parts.append(QStringLiteral("A new line %1.").arg(lineText));
    const SurveyPosition *position = positionTyped();
    if (!position) {
        parts.append(QStringLiteral("A new position at %1 from the head end.").arg(surveyMetresText(*metresValue())));
    } else if (position->id == m_currentPositionId) {
        parts.append(QStringLiteral("The unit stands here already: a new reading is taken."));
    } else {
        const QString unit = standing(position->id);
        parts.append(unit.isEmpty()
                         ? QStringLiteral("The position at %1.").arg(positionText(*position))
                         : QStringLiteral("The position at %1 holds %2: this unit replaces it, and the position keeps "
                                          "the history of both.")
                               .arg(positionText(*position), unit));
    }
    // Said only when the unit already has a position and the typed one differs: moving from 12.5
    // to 30 metres adds this sentence, staying at 12.5 does not.
    if (m_currentPositionId && (!position || position->id != *m_currentPositionId))
        parts.append(QStringLiteral("The unit leaves where it stands now."));
    parts.append(QStringLiteral("A reading is then taken into the line's open round."));
    return parts.join(QLatin1Char(' '));
}

bool PlacePresenter::placeUnit()
{
    // The dereferences of m_logbook, m_unitId and metresValue() below rely on this check.
    if (!canPlace())
        return false;
    LineSurvey survey(*m_logbook);
    const LineName name{m_site.trimmed(), m_line.trimmed()};
    auto fail = [this](const LogbookError &error) {
        m_status = error.message;
        tell();
        return false;
    };
    // Each step needs the id from the one before: line, then position, then placement. The first
    // failure stops the rest, and its message becomes the status.
    auto line = survey.ensureLine(name);
    if (auto *error = std::get_if<LogbookError>(&line))
        return fail(*error);
    const qint64 lineId = std::get<SurveyLine>(line).id;
    auto position = survey.ensurePosition(lineId, *metresValue(), m_place.trimmed());
    if (auto *error = std::get_if<LogbookError>(&position))
        return fail(*error);
    const SurveyPosition at = std::get<SurveyPosition>(position);
    auto outcome = survey.placeUnit(*m_unitId, at.id);
    if (auto *error = std::get_if<LogbookError>(&outcome))
        return fail(*error);
    const QString where = QStringLiteral("%1, %2").arg(name.text(), positionText(at));
    // open() clears the status and reads the unit's position again, so the message has to be set
    // after it.
    open();
    m_status = QStringLiteral("Placed at %1.").arg(where);
    // The placement stands even when no reading can be taken; the status then says so.
    if (m_log && m_log->canTakeReading()) {
        m_log->takeReading();
        m_status += QStringLiteral(" Reading the unit for the line's round...");
    } else {
        m_status += QStringLiteral(" No reading could be taken now: take one later from the Tools menu.");
    }
    tell();
    emit placed(lineId);
    return true;
}
