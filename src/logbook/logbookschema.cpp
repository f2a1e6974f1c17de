#include "logbookschema.h"

#include "logbook/logbook.h"

#include <QByteArray>

namespace {

// Version 1. Every entry names its unit, so that a unit's timeline reads one index per table.
// Times are UTC text (logbookTime), which sorts as it reads. Every entry takes the next number of
// entry_counter (seq) in its write transaction: the order in which entries were committed, which
// two entries of the same millisecond keep in a timeline.
constexpr char kVersion1[] = R"sql(
CREATE TABLE entry_counter (n INTEGER NOT NULL);
INSERT INTO entry_counter (n) VALUES (0);
CREATE TABLE unit (
    id INTEGER PRIMARY KEY,
    serial TEXT NOT NULL,
    demo INTEGER NOT NULL DEFAULT 0,
    family TEXT NOT NULL DEFAULT '',
    part_number TEXT NOT NULL DEFAULT '',
    name TEXT NOT NULL DEFAULT '',
    unique_id TEXT NOT NULL DEFAULT '',
    first_seen TEXT NOT NULL,
    last_seen TEXT NOT NULL,
    UNIQUE (serial, demo)
);
CREATE INDEX unit_by_last_seen ON unit (last_seen);
CREATE TABLE connection (
    id INTEGER PRIMARY KEY,
    seq INTEGER NOT NULL,
    unit_id INTEGER NOT NULL REFERENCES unit (id),
    port TEXT NOT NULL,
    started TEXT NOT NULL,
    ended TEXT,
    end_reason TEXT NOT NULL DEFAULT '',
    firmware TEXT NOT NULL DEFAULT '',
    program TEXT NOT NULL,
    program_version TEXT NOT NULL,
    user_name TEXT NOT NULL
);
CREATE INDEX connection_by_unit ON connection (unit_id, started);
CREATE TABLE snapshot (
    id INTEGER PRIMARY KEY,
    seq INTEGER NOT NULL,
    connection_id INTEGER NOT NULL REFERENCES connection (id),
    unit_id INTEGER NOT NULL REFERENCES unit (id),
    taken TEXT NOT NULL,
    reason TEXT NOT NULL,
    value_list TEXT NOT NULL,
    settings TEXT
);
CREATE INDEX snapshot_by_unit ON snapshot (unit_id, taken);
CREATE TABLE setting_write (
    id INTEGER PRIMARY KEY,
    seq INTEGER NOT NULL,
    connection_id INTEGER NOT NULL REFERENCES connection (id),
    unit_id INTEGER NOT NULL REFERENCES unit (id),
    at TEXT NOT NULL,
    setting TEXT NOT NULL,
    old_value TEXT NOT NULL,
    new_value TEXT NOT NULL,
    outcome TEXT NOT NULL,
    source TEXT NOT NULL
);
CREATE INDEX setting_write_by_unit ON setting_write (unit_id, at);
CREATE TABLE firmware_transfer (
    id INTEGER PRIMARY KEY,
    seq INTEGER NOT NULL,
    connection_id INTEGER NOT NULL REFERENCES connection (id),
    unit_id INTEGER NOT NULL REFERENCES unit (id),
    at TEXT NOT NULL,
    file_name TEXT NOT NULL,
    sha256 TEXT NOT NULL,
    image_version TEXT NOT NULL,
    image_target TEXT NOT NULL,
    from_version TEXT NOT NULL,
    to_version TEXT NOT NULL,
    outcome TEXT NOT NULL,
    duration_ms INTEGER NOT NULL,
    resends INTEGER NOT NULL
);
CREATE INDEX firmware_transfer_by_unit ON firmware_transfer (unit_id, at);
CREATE TABLE report (
    id INTEGER PRIMARY KEY,
    seq INTEGER NOT NULL,
    connection_id INTEGER NOT NULL REFERENCES connection (id),
    unit_id INTEGER NOT NULL REFERENCES unit (id),
    at TEXT NOT NULL,
    path TEXT NOT NULL
);
CREATE INDEX report_by_unit ON report (unit_id, at);
CREATE TABLE note (
    id INTEGER PRIMARY KEY,
    seq INTEGER NOT NULL,
    unit_id INTEGER NOT NULL REFERENCES unit (id),
    at TEXT NOT NULL,
    author TEXT NOT NULL,
    text TEXT NOT NULL
);
CREATE INDEX note_by_unit ON note (unit_id, at);
)sql";

// Version 2: the line survey. A site's lines, the positions along a line (metres from the head
// end), which unit stood at a position from when until when (one unit per position and one
// position per unit at a time, so a moved or replaced unit keeps its history), the survey rounds
// of a line (one open at a time), the limits of a line's values, and each round's readings: a
// snapshot of the unit at a position. Site, line and round names are matched without case.
constexpr char kVersion2[] = R"sql(
CREATE TABLE site (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL COLLATE NOCASE UNIQUE,
    created TEXT NOT NULL
);
CREATE TABLE line (
    id INTEGER PRIMARY KEY,
    site_id INTEGER NOT NULL REFERENCES site (id),
    name TEXT NOT NULL COLLATE NOCASE,
    head_end TEXT NOT NULL DEFAULT '',
    notes TEXT NOT NULL DEFAULT '',
    baseline_round_id INTEGER,
    gain_tolerance_db REAL NOT NULL DEFAULT 0.5,
    created TEXT NOT NULL,
    UNIQUE (site_id, name)
);
CREATE TABLE line_position (
    id INTEGER PRIMARY KEY,
    line_id INTEGER NOT NULL REFERENCES line (id),
    metres REAL NOT NULL,
    place TEXT NOT NULL DEFAULT '',
    UNIQUE (line_id, metres)
);
CREATE TABLE placement (
    id INTEGER PRIMARY KEY,
    position_id INTEGER NOT NULL REFERENCES line_position (id),
    unit_id INTEGER NOT NULL REFERENCES unit (id),
    placed TEXT NOT NULL,
    removed TEXT
);
CREATE INDEX placement_by_position ON placement (position_id, id);
CREATE UNIQUE INDEX placement_of_unit_now ON placement (unit_id) WHERE removed IS NULL;
CREATE UNIQUE INDEX placement_at_position_now ON placement (position_id) WHERE removed IS NULL;
CREATE TABLE survey_round (
    id INTEGER PRIMARY KEY,
    line_id INTEGER NOT NULL REFERENCES line (id),
    name TEXT NOT NULL COLLATE NOCASE,
    day TEXT NOT NULL,
    technician TEXT NOT NULL,
    opened TEXT NOT NULL,
    closed TEXT,
    UNIQUE (line_id, name)
);
CREATE UNIQUE INDEX survey_round_open ON survey_round (line_id) WHERE closed IS NULL;
CREATE TABLE line_limit (
    line_id INTEGER NOT NULL REFERENCES line (id),
    quantity TEXT NOT NULL,
    lower REAL,
    upper REAL,
    PRIMARY KEY (line_id, quantity)
);
CREATE TABLE survey_reading (
    id INTEGER PRIMARY KEY,
    round_id INTEGER NOT NULL REFERENCES survey_round (id),
    position_id INTEGER NOT NULL REFERENCES line_position (id),
    snapshot_id INTEGER NOT NULL REFERENCES snapshot (id),
    taken TEXT NOT NULL,
    alarms TEXT NOT NULL DEFAULT '[]'
);
CREATE INDEX survey_reading_by_round ON survey_reading (round_id, id);
)sql";

} // namespace

std::optional<SqlError> migrateLogbook(SqlDatabase &db, int fromVersion, int target)
{
    if (fromVersion == 0) {
        if (auto error = db.exec(kVersion1))
            return error;
        const QByteArray mark = "PRAGMA application_id = " + QByteArray::number(Logbook::kApplicationId);
        if (auto error = db.exec(mark.constData()))
            return error;
        fromVersion = 1;
    }
    if (fromVersion == 1 && target >= 2) {
        if (auto error = db.exec(kVersion2))
            return error;
        fromVersion = 2;
    }
    // Each later version adds its step here: if (fromVersion == 2) { ...; fromVersion = 3; }
    const QByteArray version = "PRAGMA user_version = " + QByteArray::number(target);
    if (fromVersion != target)
        return SqlError{0, QStringLiteral("no migration from version %1 to %2").arg(fromVersion).arg(target)};
    return db.exec(version.constData());
}
