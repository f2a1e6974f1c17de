/*
 * Builds the complete reply, status, content type and body, for one HTTP request that the caller
 * has already split into method, path and query. The entry point rejects unknown paths and
 * methods, then hands over to one of three page builders, which take the units' snapshots from the
 * board. Both metric pages put the scrape counter's family ahead of the units' families; that
 * atomic counter is the one thing requests change here, so requests on several threads can share
 * one object.
 */
#include "metricspages.h"

#include "cli/unitboard.h"
#include "metrics/exposition.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

HttpReply plain(int status, const QString &text)
{
    return {status, "text/plain; charset=utf-8", (text + QLatin1Char('\n')).toStdString()};
}

} // namespace

HttpReply MetricsPages::answer(const QString &method, const QString &path, const QString &query)
{
    const bool known = path == QLatin1String("/metrics") || path == QLatin1String("/probe")
                       || path == QLatin1String("/");
    // The path is judged before the method: a POST to an unknown path gets 404, a POST to /metrics
    // gets 405.
    if (!known)
        return plain(404,
                     QStringLiteral("Not found: this exporter serves /metrics, /probe?target=SERIAL-OR-PORT and /"));
    if (method != QLatin1String("GET") && method != QLatin1String("HEAD"))
        return plain(405, QStringLiteral("Method not allowed: this exporter only reads (GET or HEAD)"));
    if (path == QLatin1String("/metrics"))
        return metrics();
    if (path == QLatin1String("/probe"))
        return probe(query);
    return index();
}

HttpReply MetricsPages::metrics()
{
    // The incremented value is used directly, so two scrapes at the same moment still report
    // different counts.
    std::vector<prometheus::MetricFamily> families{scrapesFamily(++m_scrapes)};
    for (UnitSnapshot &unit : m_board.all())
        std::move(unit.families.begin(), unit.families.end(), std::back_inserter(families));
    return {200, kExpositionContentType, expositionText(std::move(families))};
}

// The "+" signs are replaced before decoding, because a real plus arrives as %2B and must survive:
// target=A+B%2BC is read as "A B+C". The other order would turn that plus into a space as well.
HttpReply MetricsPages::probe(const QString &query)
{
    // Prometheus writes its parameters form-encoded: "+" for a space.
    const QString target = QUrlQuery(QString(query).replace(QLatin1Char('+'), QStringLiteral("%20")))
                               .queryItemValue(QStringLiteral("target"), QUrl::FullyDecoded);
    if (target.isEmpty())
        return plain(400, QStringLiteral("Give the unit as /probe?target=SERIAL-OR-PORT"));
    for (UnitSnapshot &unit : m_board.all()) {
        // Either the port or the serial number may match, and the first unit that fits gives the
        // answer.
        if (unit.port != target && (unit.serial.isEmpty() || unit.serial != target))
            continue;
        // Counted only once a unit is found, so a probe that ends in 400 or 404 leaves the counter
        // as it was.
        std::vector<prometheus::MetricFamily> families{scrapesFamily(++m_scrapes)};
        std::move(unit.families.begin(), unit.families.end(), std::back_inserter(families));
        return {200, kExpositionContentType, expositionText(std::move(families))};
    }
    return plain(404, QStringLiteral("No unit has the serial number or port \"%1\"").arg(target));
}

HttpReply MetricsPages::index() const
{
    QString rows;
    for (const UnitSnapshot &unit : m_board.all()) {
        const QString target = unit.serial.isEmpty() ? unit.port : unit.serial;
        // Port /dev/ttyUSB0 gives /probe?target=%2Fdev%2FttyUSB0, which probe() decodes back to
        // the same port.
        const QString probe = QStringLiteral("/probe?target=") + QString::fromLatin1(QUrl::toPercentEncoding(target));
        // One arg() call fills all seven places in a single pass. Chained calls would search the
        // inserted text again and take the "%2" of a link's "%2F" for a placeholder.
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td><a href=\"%6\">%7</a>"
                               "</td></tr>\n")
                    .arg(unit.port.toHtmlEscaped(), unit.serial.toHtmlEscaped(), unit.name.toHtmlEscaped(),
                         unit.family.toHtmlEscaped(), unit.up ? QStringLiteral("up") : QStringLiteral("down"),
                         probe.toHtmlEscaped(), probe.toHtmlEscaped());
    }
    if (rows.isEmpty())
        rows = QStringLiteral("<tr><td colspan=\"6\">No unit yet.</td></tr>\n");
    const QString page =
        QStringLiteral(
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Tarnwell Connect exporter</title>"
            "<style>th, td { text-align: left; padding: 2px 12px 2px 0; }</style></head>\n<body><h1>Tarnwell Connect exporter</h1>\n"
            "<p><a href=\"/metrics\">/metrics</a>: every unit. /probe?target=SERIAL-OR-PORT: one unit.</p>\n"
            "<table>\n<tr><th>Port</th><th>Serial number</th><th>Name</th><th>Family</th><th>State</th>"
            "<th>Probe</th></tr>\n%1</table>\n</body></html>\n")
            .arg(rows);
    return {200, "text/html; charset=utf-8", page.toStdString()};
}
