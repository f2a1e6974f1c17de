// The logbook at the size of a long life in the field: 500 units with 20 connections each, every
// connection with its snapshots and a write. Opening the unit list and one unit's timeline, each
// beside a reference measured in the same run on the same file: the plain SQLite query of the
// same rows (what the disk and SQLite cost at the least). Logging one snapshot beside building
// its text. Printed, never asserted; the goal for the two openings is 50 ms each.

#include "mediantime.h"
#include "logbook/logbook.h"
#include "logbook/snapshotvalues.h"
#include "model/devicestate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

// The labels of the two opening rows in main() spell out 500 units and 20 connections as plain
// text, so a change here or in kConnections has to be made there too.
constexpr int kUnits = 500;
constexpr int kConnections = 20;
constexpr int kRounds = 7;

// A unit whose identity, rails, environment and gains are read: the size of a real snapshot.
void fill(DeviceState &s, int unit, int connection)
{
    s.demo = false;
    s.family = TwProductFamilyEnum::mx2;
    DeviceIdentity &id = s.unit.identity;
    id.partNumber = QStringLiteral("MERLO-MX2-V75");
    // Padded to seven digits: unit 7 gives MX20000007. It depends on the unit alone, so all of a
    // unit's connections carry the same serial.
    id.serialNumber = QStringLiteral("MX2%1").arg(unit, 7, 10, QLatin1Char('0'));
    id.firmwareVersion = QStringLiteral("2.4.1");
    // Twenty bays to a tunnel: unit 47 becomes Tunnel_2_bay_7.
    id.deviceName = QStringLiteral("Tunnel_%1_bay_%2").arg(unit / 20).arg(unit % 20);
    id.fittedOptions = {TwFittedOptions::vhfPass};
    // Uptime, temperature and line voltage move with the connection, so a unit's successive
    // snapshots differ: connection 0 has 0 s, 30.0 and 54.0, connection 19 has 68400 s, 31.9 and
    // 53.81.
    s.unit.uptime = 3600 * connection;
    s.unit.environment.temperature = 30.0 + connection * 0.1;
    s.unit.environment.humidity = 40.0;
    s.unit.rails.lineVoltage = 54.0 - connection * 0.01;
    s.unit.rails.radioVoltage = 3.3;
    s.unit.rails.mcuVoltage = 3.31;
    s.amplifier.gainControl.downlink.gainFloor = 10.0;
    s.network.vhf.txPower = 10.0;
    s.network.vhf.txPowerMinimum = -10.0;
    s.network.vhf.txPowerMaximum = 20.0;
    s.network.vhf.pilotEnabled = true;
    s.network.vhf.pilotChannel = 200;
    s.network.vhf.uplinkBaseFrequency = 155e6;
}

// The reference: the same rows read by a plain query on a connection of its own.
double plainQueryMs(const QString &path, const char *sql, qint64 bound)
{
    // Opening and closing the database are inside the timed body, because the logbook's side of
    // each comparison opens and closes its file in every round as well.
    return medianMs(kRounds, [&] {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        // Zero means that the query has no parameter, so a query that needs ?1 to be 0 cannot be
        // run through here.
        if (bound)
            sqlite3_bind_int64(statement, 1, bound);
        qint64 rows = 0;
        // Column 1 is the second one selected, so the SQL passed in must name at least two
        // columns.
        while (sqlite3_step(statement) == SQLITE_ROW)
            rows += sqlite3_column_bytes(statement, 1) > 0 ? 1 : 0;
        // The statement goes first: sqlite3_close refuses to close a connection that still has an
        // unfinalized statement.
        sqlite3_finalize(statement);
        sqlite3_close(db);
        // The count never goes below zero, so nothing is printed; the test only gives the loop's
        // result a use.
        if (rows < 0)
            std::puts("");
    });
}

// The ratio is time over reference: 12 ms beside 4 ms prints 3.0x. The widths, units included, add
// up to those of the header line in main().
void row(const char *what, double ms, double referenceMs)
{
    std::printf("%-44s %9.2f ms %9.2f ms %8.1fx\n", what, ms, referenceMs, ms / referenceMs);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Declared before every logbook in main(), so it is destroyed after them and the folder is
    // removed once they are closed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logbook.sqlite"));
    auto opened = Logbook::open(path, Logbook::Access::write);
    if (!std::holds_alternative<std::unique_ptr<Logbook>>(opened)) {
        std::fprintf(stderr, "%s\n", qPrintable(std::get<LogbookError>(opened).message));
        return 1;
    }
    // Moved out of the variant so that this pointer is the sole owner and the reset() after the
    // filling really closes the file.
    auto logbook = std::move(std::get<std::unique_ptr<Logbook>>(opened));

    std::printf("Filling a logbook of %d units x %d connections ...\n", kUnits, kConnections);
    QElapsedTimer filling;
    filling.start();
    // Connections are the outer loop, so a unit's rows are spread through the file as in real use:
    // 1000 snapshots lie between one connection's start and the same unit's next.
    for (int connection = 0; connection < kConnections; ++connection) {
        for (int unit = 0; unit < kUnits; ++unit) {
            DeviceState state;
            fill(state, unit, connection);
            // The dereferences rely on fill() having set the serial, part number and name.
            UnitSeen seen{
                *state.unit.identity.serialNumber, false, QStringLiteral("mx2"), *state.unit.identity.partNumber,
                *state.unit.identity.deviceName,   {}};
            LoggedConnection c;
            c.port = QStringLiteral("/dev/ttyUSB0");
            c.started = QDateTime::currentDateTimeUtc();
            c.program = QStringLiteral("bench");
            c.programVersion = QStringLiteral(TW_VERSION);
            c.userName = QStringLiteral("tech");
            const qint64 id = std::get<qint64>(logbook->beginConnection(seen, c));
            const QByteArray settings = snapshotSettingsText(state);
            logbook->addSnapshot(id, SnapshotReason::identified, snapshotValuesText(state), settings);
            logbook->addWrite({id, QDateTime::currentDateTimeUtc(), QStringLiteral("gain-floor"),
                               QStringLiteral("10.0"), QStringLiteral("8.5"), WriteOutcome::readBack,
                               QStringLiteral("set")});
            logbook->addSnapshot(id, SnapshotReason::end, snapshotValuesText(state), settings);
            logbook->endConnection(id, seen, QStringLiteral("done"));
        }
    }
    // The write-ahead log is counted too, as rows may still be there and not in the main file; a
    // missing one counts as 0 bytes.
    std::printf("Filled in %.1f s: %.1f MB, %d snapshots\n\n", double(filling.elapsed()) / 1000.0,
                double(QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size()) / 1e6,
                kUnits * kConnections * 2);
    // Closed before any timing, so the unit list is not measured beside the connection that did
    // the filling.
    logbook.reset();

    std::printf("%-44s %12s %12s %9s\n", "", "time", "reference", "ratio");
    std::size_t count = 0;
    const double units = medianMs(kRounds, [&] {
        auto book = std::move(std::get<std::unique_ptr<Logbook>>(Logbook::open(path, Logbook::Access::existing)));
        count += std::get<std::vector<LoggedUnit>>(book->units()).size();
    });
    // The plain query has no ORDER BY, so whatever the logbook spends on ordering shows up in the
    // ratio.
    row("open the unit list (500 units, newest first)", units,
        plainQueryMs(path, "SELECT id, serial, name, last_seen FROM unit", 0));

    auto book = std::move(std::get<std::unique_ptr<Logbook>>(Logbook::open(path, Logbook::Access::existing)));
    // Index 250, a unit from the middle of the list; at() throws if the list came back shorter.
    const qint64 unitId = std::get<std::vector<LoggedUnit>>(book->units()).at(kUnits / 2).id;
    const double timeline = medianMs(kRounds, [&] {
        auto again = std::move(std::get<std::unique_ptr<Logbook>>(Logbook::open(path, Logbook::Access::existing)));
        count += std::get<std::vector<TimelineEntry>>(again->timeline(unitId)).size();
    });
    // The filling logged two snapshots per connection, so the reference reads 40 rows for this
    // unit.
    row("open a unit's timeline (20 connections)", timeline,
        plainQueryMs(path, "SELECT id, taken FROM snapshot WHERE unit_id = ?1", unitId));

    // One snapshot's write beside the building of its text, on the open file.
    auto writer = std::move(std::get<std::unique_ptr<Logbook>>(Logbook::open(path, Logbook::Access::write)));
    DeviceState state;
    // Unit 1 is already in the logbook from the filling, so this connection is added to a known
    // serial.
    fill(state, 1, 1);
    UnitSeen seen{*state.unit.identity.serialNumber, false, QStringLiteral("mx2"), {}, {}, {}};
    LoggedConnection c;
    c.port = QStringLiteral("bench");
    c.started = QDateTime::currentDateTimeUtc();
    c.program = QStringLiteral("bench");
    const qint64 connection = std::get<qint64>(writer->beginConnection(seen, c));
    QByteArray text;
    const double build = medianMs(kRounds, [&] { text = snapshotValuesText(state) + snapshotSettingsText(state); });
    // The text is built again inside the timed body, so the ratio includes it: 3.0x means that
    // storing costs about twice the building.
    const double write = medianMs(kRounds, [&] {
        writer->addSnapshot(connection, SnapshotReason::fullRead, snapshotValuesText(state),
                            snapshotSettingsText(state));
    });
    row("log one snapshot (reference: build its text)", write, build);
    // A sum over all rounds of both openings, so the same rows are counted repeatedly.
    std::printf("\n(%zu rows read)\n", count);
    return 0;
}
