/*
 * Turns logbook entries into the words the page shows, without keeping any state. timelineText
 * picks the wording by the type an entry holds and builds it from the smaller helpers, which also
 * serve the presenter's titles and details. Missing values come out as a dash in many places, so
 * that a sentence keeps its shape.
 */
#include "logbooktext.h"

#include "settings/settinglabels.h"

#include <type_traits>

namespace {

// Reboot and reload-defaults are operations logged under a key like a setting's, so they are named
// here before the labels are asked. A key without a label is shown as it is.
QString settingName(const QString &key)
{
    if (key == QLatin1String("reboot"))
        return QStringLiteral("Reboot");
    if (key == QLatin1String("reload-defaults"))
        return QStringLiteral("Reload defaults");
    if (const auto label = settingLabel(key))
        return label->text();
    return key;
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

QString logbookShownTime(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("-");
}

QString snapshotReasonText(const QString &reason)
{
    if (reason == SnapshotReason::identified)
        return QStringLiteral("On connecting");
    if (reason == SnapshotReason::beforeWrite)
        return QStringLiteral("Before a write");
    if (reason == SnapshotReason::afterWrite)
        return QStringLiteral("After a write");
    if (reason == SnapshotReason::fullRead)
        return QStringLiteral("Reading");
    if (reason == SnapshotReason::end)
        return QStringLiteral("On disconnecting");
    // A reason not listed above is shown as stored, not hidden.
    return reason;
}

// The serial number stands in for an empty name: "2401-0042", or "2401-0042 (demo)" for a demo
// unit.
QString unitTitle(const LoggedUnit &unit)
{
    const QString name = unit.name.isEmpty() ? unit.serial : unit.name;
    return unit.demo ? name + QStringLiteral(" (demo)") : name;
}

QString unitDetail(const LoggedUnit &unit)
{
    return QStringLiteral("Serial %1 · %2 · %3 · last seen %4 · %5 connection(s)")
        .arg(unit.serial, orDash(unit.family), orDash(unit.partNumber), logbookShownTime(unit.lastSeen))
        .arg(unit.connections);
}

// A type added to the entry's variant lands in the last branch, the note's, and compiles there
// only if it has an author and a text; give it a branch of its own.
TimelineText timelineText(const TimelineEntry &entry)
{
    return std::visit(
        [](const auto &e) -> TimelineText {
            using T = std::decay_t<decltype(e)>;
            TimelineText t;
            if constexpr (std::is_same_v<T, LoggedConnection>) {
                t.kind = QStringLiteral("connection");
                t.title = QStringLiteral("Connected on %1").arg(e.port);
                t.detail = QStringLiteral("%1 %2, firmware %3, by %4")
                               .arg(e.program, e.programVersion, orDash(e.firmware), orDash(e.userName));
                // ended is empty until an end is logged, so it is read only when set.
                t.detail += e.ended ? QStringLiteral("; ended %1: %2").arg(logbookShownTime(*e.ended), e.endReason)
                                    : QStringLiteral("; no end logged (still open, or the program was stopped)");
            } else if constexpr (std::is_same_v<T, LoggedSnapshot>) {
                t.kind = QStringLiteral("snapshot");
                t.title = QStringLiteral("Snapshot: %1").arg(snapshotReasonText(e.reason));
                t.detail = QStringLiteral("Every value as the unit showed it");
                t.snapshotId = e.id;
            } else if constexpr (std::is_same_v<T, LoggedWrite>) {
                t.kind = QStringLiteral("write");
                // An operation has no values, so both are empty and the title is its name alone.
                // If just one is empty, it shows as a dash: "- → 12.0".
                const bool operation = e.oldValue.isEmpty() && e.newValue.isEmpty();
                t.title = operation ? settingName(e.setting)
                                    : QStringLiteral("%1: %2 → %3")
                                          .arg(settingName(e.setting), orDash(e.oldValue), orDash(e.newValue));
                t.detail = QStringLiteral("%1 (%2)").arg(e.outcome, e.source);
            } else if constexpr (std::is_same_v<T, LoggedTransfer>) {
                t.kind = QStringLiteral("transfer");
                t.title =
                    QStringLiteral("Firmware %1: %2 → %3").arg(e.fileName, orDash(e.fromVersion), orDash(e.toVersion));
                // Milliseconds become seconds with one decimal, 83400 giving "83.4 s", and the
                // checksum is cut to its first 16 characters to keep the line short.
                t.detail = QStringLiteral("%1; image %2 for %3, %4 s, %5 resend(s), SHA-256 %6")
                               .arg(e.outcome, orDash(e.imageVersion), orDash(e.imageTarget))
                               .arg(double(e.durationMs) / 1000.0, 0, 'f', 1)
                               .arg(e.resends)
                               .arg(e.sha256.left(16));
            } else if constexpr (std::is_same_v<T, LoggedReport>) {
                t.kind = QStringLiteral("report");
                t.title = QStringLiteral("Report saved");
                t.detail = e.path;
            } else {
                t.kind = QStringLiteral("note");
                t.title = QStringLiteral("Note by %1").arg(orDash(e.author));
                t.detail = e.text;
            }
            return t;
        },
        entry.entry);
}
