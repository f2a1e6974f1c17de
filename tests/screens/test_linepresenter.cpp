// The Line page's and the placing dialog's presenters over a logbook file of the test's own: a
// line of three units placed along the cable, an acceptance round and a second round after one
// unit's gain changed and before the last unit was visited again; the rows in cable order with
// their changes and marks, the plots, the report's files, and placing a unit (new line, new or
// existing position, a unit replaced, fields that are wrong).

#include "logbook/logbook.h"
#include "logbook/snapshotvalues.h"
#include "logbook/survey.h"
#include "model/devicestate.h"
#include "screens/linepresenter.h"
#include "screens/placepresenter.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

namespace {

// The three values that the tests vary from unit to unit and from round to round, in V, dBm and
// dB. The order matters, as they are given in bare braces such as {54.0, 10.0, 14.0}.
struct Reading
{
    double lineVoltage;
    double rfOutput;
    double downlinkGain;
};

// Makes a state look like a bda amplifier that has been read. What is not in the Reading gets a
// fixed value or is derived from it, so between two rounds a unit changes only where its Reading
// does.
void fill(DeviceState &state, const QString &serial, const Reading &r)
{
    state.demo = false;
    state.family = TwProductFamilyEnum::bda;
    state.unit.identity.serialNumber = serial;
    state.unit.identity.partNumber = QStringLiteral("MERLO-MX-V75");
    state.unit.rails.lineVoltage = r.lineVoltage;
    state.amplifier.rfPower.output.power = r.rfOutput;
    // The input follows the output 30 dB below: 10.0 dBm out means -20.0 dBm in.
    state.amplifier.rfPower.input.power = r.rfOutput - 30.0;
    state.amplifier.gainControl.downlink.gain = r.downlinkGain;
    // The uplink gain is the same everywhere, so a gain mark can come only from the downlink.
    state.amplifier.gainControl.uplink.gain = 12.0;
    state.unit.environment.temperature = 31.5;
}

// Takes one key out of every row, as text, so a column is compared in one line. Booleans become
// "true" and "false", which is why the marks are compared as strings; a key that is missing gives
// an empty string.
QStringList field(const QVariantList &rows, const char *name)
{
    QStringList out;
    for (const QVariant &row : rows)
        out << row.toMap()[QString::fromLatin1(name)].toString();
    return out;
}

// The cell of a quantity in a row map.
QVariantMap cellOf(const QVariant &row, SurveyQuantity quantity)
{
    // A row's cells are expected in the order of surveyQuantities(), one cell for each quantity,
    // so the index in that list is also the index of the cell.
    const auto &all = surveyQuantities();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].quantity == quantity)
            return row.toMap()[QStringLiteral("cells")].toList().at(static_cast<int>(i)).toMap();
    }
    // For a quantity that is not in the list the map is empty, and the comparisons of expected
    // texts then fail.
    return {};
}

// Takes the value out of a logbook result, or ends the whole run with the logbook's message.
// QVERIFY can't do this in helpers that return a value, since it leaves the function with a plain
// return. Calls whose value is ignored are wrapped too, so that their errors are not lost.
template <typename T>
T ok(LogbookResult<T> &&result)
{
    if (auto *error = std::get_if<LogbookError>(&result))
        qFatal("logbook: %s", qPrintable(error->message));
    // The value is moved out of the variant, which is why the parameter is an rvalue reference and
    // the result can't be used again.
    return std::get<T>(std::move(result));
}

} // namespace

// initTestCase() writes one logbook, and all tests share it. Qt Test runs the slots in the order
// they are declared, and that order counts: placingAUnit() adds a unit, a position and a second
// line, so the tests that count lines and positions stand before it. A new test that writes to the
// logbook belongs after them, or needs a line of its own.
class TestLinePresenter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after the temporary directory and so destroyed before it: the logbook is gone by
    // the time its folder is deleted.
    std::unique_ptr<Logbook> m_logbook;
    // The line Tunnel A/North, set in initTestCase() and used to open it in the later tests.
    qint64 m_lineId = 0;
    // Counts the connections made, so that each gets a start time of its own.
    int m_minute = 0;

    // Logs a connection of the unit with this serial number and returns the connection's id. The
    // unit is in the logbook afterwards, so this comes before unitId() or placing; a test that
    // needs no more than that ignores the id.
    qint64 unitAt(const QString &serial)
    {
        LoggedConnection connection;
        connection.port = QStringLiteral("/dev/ttyUSB0");
        // The first connection starts at 09:00 UTC, the second at 09:01 and so on. Fixed times
        // keep the run independent of the clock.
        connection.started = QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC).addSecs(60 * m_minute++);
        connection.program = QStringLiteral("tarnwell-connect");
        connection.programVersion = QStringLiteral("0.1.0");
        connection.userName = QStringLiteral("ana");
        connection.firmware = QStringLiteral("2.4.1");
        return ok(m_logbook->beginConnection(
            {serial, false, QStringLiteral("bda"), QStringLiteral("MERLO-MX-V75"), QString(), QString()}, connection));
    }
    // One connection of the unit with a full read, kept in the round at its position.
    void read(qint64 roundId, qint64 positionId, const QString &serial, const Reading &r)
    {
        // Each step needs the id from the one before: the connection, then the snapshot taken in
        // it, then the reading that ties the snapshot to a round and a position.
        const qint64 connection = unitAt(serial);
        DeviceState state;
        fill(state, serial, r);
        const qint64 snapshot = ok(m_logbook->addSnapshot(connection, SnapshotReason::fullRead,
                                                          snapshotValuesText(state), snapshotSettingsText(state)));
        ok(LineSurvey(*m_logbook).addReading(roundId, positionId, snapshot, {}));
    }
    // The result is dereferenced at once, so the unit has to be in the logbook already, through
    // unitAt().
    qint64 unitId(const QString &serial) { return ok(m_logbook->findUnit(serial))->id; }

private slots:
    // Runs once, before the tests. The survey it leaves behind has one closed round with all three
    // positions read and one open round with two of them.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        auto opened = Logbook::open(m_dir.filePath(QStringLiteral("logbook.sqlite")), Logbook::Access::write);
        // Opening gives either the logbook or an error; this stops here on an error, before the
        // std::get below would throw.
        QVERIFY(std::holds_alternative<std::unique_ptr<Logbook>>(opened));
        m_logbook = std::move(std::get<std::unique_ptr<Logbook>>(opened));

        LineSurvey survey(*m_logbook);
        const SurveyLine line = ok(survey.ensureLine({QStringLiteral("Tunnel A"), QStringLiteral("North")}));
        m_lineId = line.id;
        // setLimit() gives back something that is true when it failed, so the negation reads as
        // "no error". The RF output has a lower limit alone; the line voltage below has both.
        QVERIFY(!survey.setLimit(m_lineId, {SurveyQuantity::rfOutput, 5.0, std::nullopt}));
        QVERIFY(!survey.setLimit(m_lineId, {SurveyQuantity::lineVoltage, 46.0, 56.0}));
        // Placed out of cable order: the rows come in it.
        const QStringList serials{QStringLiteral("S-300"), QStringLiteral("S-0"), QStringLiteral("S-150")};
        // Goes with the serials by index: S-300 at 300 m, S-0 at 0 m, S-150 at 150 m.
        const QList<double> metres{300, 0, 150};
        // Position ids by serial number, for the readings below.
        std::map<QString, qint64> position;
        for (int i = 0; i < serials.size(); ++i) {
            // Puts the unit into the logbook, without which unitId() below would have nothing to
            // find.
            unitAt(serials[i]);
            // The shafts are numbered in the order of this loop and not along the cable: S-300
            // gets Shaft 1, S-0 Shaft 2 and S-150 Shaft 3. The texts expected in the later tests
            // rest on this.
            const SurveyPosition at = ok(
                survey.ensurePosition(m_lineId, metres[i], QStringLiteral("Shaft %1").arg(i + 1)));
            ok(survey.placeUnit(unitId(serials[i]), at.id));
            position[serials[i]] = at.id;
        }
        // Acceptance: the line voltage falls along the cable; the last unit's output is low.
        const SurveyRound acceptance = ok(
            survey.openRound(m_lineId, QStringLiteral("Acceptance"), QStringLiteral("ana"), QDate(2026, 6, 1)));
        read(acceptance.id, position["S-0"], QStringLiteral("S-0"), {54.0, 10.0, 14.0});
        read(acceptance.id, position["S-150"], QStringLiteral("S-150"), {51.5, 9.0, 14.0});
        // The output of 3.0 dBm is under the lower limit of 5.0, which gives the LOW mark; the
        // 49.0 V is still within 46 to 56.
        read(acceptance.id, position["S-300"], QStringLiteral("S-300"), {49.0, 3.0, 14.0});
        // Closed before the next one is opened, so that the annual round is the line's open round.
        QVERIFY(!survey.closeRound(acceptance.id));
        // A year on: the middle unit's gain was raised; the last one not visited yet.
        const SurveyRound annual = ok(
            survey.openRound(m_lineId, QStringLiteral("Annual 2027"), QStringLiteral("ben"), QDate(2027, 6, 1)));
        // Exactly the acceptance values, so this unit must show no mark.
        read(annual.id, position["S-0"], QStringLiteral("S-0"), {54.0, 10.0, 14.0});
        // Against acceptance the gain rises from 14.0 to 16.0 dB and the voltage drops from 51.5
        // to 51.3 V. S-300 gets no reading and the round stays open, which is what
        // openRoundInCableOrder() looks for.
        read(annual.id, position["S-150"], QStringLiteral("S-150"), {51.3, 11.0, 16.0});
    }

    void linesListed()
    {
        // The second argument is the reason why there is no logbook; it is empty here because
        // there is one.
        LinePresenter presenter(m_logbook.get(), QString());
        presenter.openAll();
        QCOMPARE(presenter.view(), int(LinePresenter::Lines));
        QCOMPARE(presenter.title(), QStringLiteral("Lines"));
        QCOMPARE(field(presenter.lines(), "title"), QStringList{"Tunnel A/North"});
        // These numbers hold only while no other test has added to the line, so this test stays
        // ahead of placingAUnit().
        QCOMPARE(field(presenter.lines(), "detail"), QStringList{"3 positions, 2 rounds"});
        QVERIFY(presenter.linesEmptyText().isEmpty());
        // A report is about one line, and in the list of lines none is open.
        QVERIFY(!presenter.canSaveReport());
    }

    // The open round: cable order, the changed gain marked against the baseline, the unit not
    // visited yet shown as such.
    void openRoundInCableOrder()
    {
        LinePresenter presenter(m_logbook.get(), QString());
        // Opening a line sets the view, the rounds, the rows and the plots, and still has to
        // announce itself once, so that the view does not see a half-filled page.
        QSignalSpy changed(&presenter, &LinePresenter::changed);
        presenter.openLine(m_lineId);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(presenter.view(), int(LinePresenter::Line));
        QCOMPARE(presenter.title(), QStringLiteral("Line Tunnel A/North"));
        QCOMPARE(presenter.roundChoices(), (QStringList{"Acceptance (baseline)", "Annual 2027"}));
        // No round was chosen: a line opens at the open round, here the second, and not at its
        // baseline.
        QCOMPARE(presenter.roundIndex(), 1);
        QCOMPARE(presenter.roundText(), QStringLiteral("Annual 2027, 2027-06-01, by ben; open"));
        QCOMPARE(presenter.baselineText(), QStringLiteral("Changes since the baseline round Acceptance (2026-06-01)"));
        // Counted by position: two of the three have a reading, and S-150 is the one that is
        // marked.
        QCOMPARE(presenter.summary(), QStringLiteral("2 of 3 positions read in Annual 2027; 1 marked"));

        const QVariantList rows = presenter.rows();
        QCOMPARE(field(rows, "position"), (QStringList{"0 m", "150 m", "300 m"}));
        QCOMPARE(field(rows, "unit"), (QStringList{"S-0", "S-150", "S-300"}));
        // The position without a reading keeps its row and names the unit that stands there, so
        // the gap in the round can be seen.
        QCOMPARE(field(rows, "state"), (QStringList{"read", "read", "notVisited"}));
        QCOMPARE(field(rows, "marked"), (QStringList{"false", "true", "false"}));
        QCOMPARE(rows[2].toMap()["read"].toString(), QStringLiteral("not visited"));

        // 16.0 dB now against 14.0 dB in the baseline gives "+2.0 dB" and the CHANGED mark. The
        // kind of mark is kept apart from its text, so "gain" and "limit" can be told from each
        // other.
        const QVariantMap gain = cellOf(rows[1], SurveyQuantity::downlinkGain);
        QCOMPARE(gain["text"].toString(), QStringLiteral("16.0 dB"));
        QCOMPARE(gain["change"].toString(), QStringLiteral("+2.0 dB"));
        QCOMPARE(gain["mark"].toString(), QStringLiteral("CHANGED"));
        QCOMPARE(gain["markKind"].toString(), QStringLiteral("gain"));
        QVERIFY2(gain["spoken"].toString().contains(QStringLiteral("differs from the baseline's 14.0 dB")),
                 qPrintable(gain["spoken"].toString()));
        // 51.3 - 51.5 = -0.20 V is shown as a change but gets no mark: the voltage lies within its
        // limits of 46 and 56 V.
        const QVariantMap voltage = cellOf(rows[1], SurveyQuantity::lineVoltage);
        QCOMPARE(voltage["text"].toString(), QStringLiteral("51.30 V"));
        QCOMPARE(voltage["change"].toString(), QStringLiteral("-0.20 V"));
        QCOMPARE(voltage["mark"].toString(), QString());
        // An unchanged gain is not marked.
        QCOMPARE(cellOf(rows[0], SurveyQuantity::downlinkGain)["mark"].toString(), QString());
        QCOMPARE(cellOf(rows[2], SurveyQuantity::lineVoltage)["text"].toString(), QStringLiteral("-"));
        // The spoken text has to say what the columns show, as a listener does not see the row.
        QVERIFY(
            rows[2].toMap()["spoken"].toString().startsWith(QStringLiteral("300 m, Shaft 1, unit S-300, not visited")));
    }

    // The baseline round itself: the low unit marked against the limit, nothing to compare with.
    void baselineRoundMarksTheLowUnit()
    {
        LinePresenter presenter(m_logbook.get(), QString());
        presenter.openLine(m_lineId);
        // Index 0 is the acceptance round; the index is that of roundChoices().
        presenter.chooseRound(0);
        QCOMPARE(presenter.roundIndex(), 0);
        QCOMPARE(presenter.baselineText(),
                 QStringLiteral("This round is the line's baseline: the later rounds are compared with it."));
        const QVariantList rows = presenter.rows();
        QCOMPARE(field(rows, "state"), (QStringList{"read", "read", "read"}));
        // 3.0 dBm is below the limit of 5.0, so the mark is of the kind "limit". A baseline has
        // nothing to be compared with, yet its limits are checked all the same.
        const QVariantMap low = cellOf(rows[2], SurveyQuantity::rfOutput);
        QCOMPARE(low["text"].toString(), QStringLiteral("3.0 dBm"));
        QCOMPARE(low["mark"].toString(), QStringLiteral("LOW"));
        QCOMPARE(low["markKind"].toString(), QStringLiteral("limit"));
        QVERIFY2(low["spoken"].toString().contains(QStringLiteral("below the lower limit of 5.0 dBm")),
                 qPrintable(low["spoken"].toString()));
        // 9.0 dBm is above the lower limit, and with no upper limit set there is nothing else to
        // break.
        QCOMPARE(cellOf(rows[1], SurveyQuantity::rfOutput)["mark"].toString(), QString());
        QCOMPARE(presenter.summary(), QStringLiteral("3 of 3 positions read in Acceptance; 1 marked"));
        // Out of range: nothing changes.
        presenter.chooseRound(7);
        // There are two rounds, so index 7 does not exist; the call is ignored and the round shown
        // stays.
        QCOMPARE(presenter.roundIndex(), 0);
    }

    // The plots: line voltage and RF output at first, the baseline beside the round shown, the
    // limits as a band; a value chosen or left out.
    void plotsOfTheChosenValues()
    {
        LinePresenter presenter(m_logbook.get(), QString());
        presenter.openLine(m_lineId);
        // The plots come as plain QObject pointers, ready for the view, and are cast back to
        // LinePlotModel to look inside.
        QList<QObject *> plots = presenter.plots();
        QCOMPARE(plots.size(), 2);
        auto *voltage = qobject_cast<LinePlotModel *>(plots[0]);
        QCOMPARE(voltage->title(), QStringLiteral("Line voltage (V)"));
        // A reference into the model, so it is read before setPlotted() changes which plots there
        // are.
        const LinePlotInput &input = voltage->input();
        QCOMPARE(input.rounds.size(), std::size_t(2));
        QVERIFY(input.rounds[0].baseline);
        QCOMPARE(input.rounds[0].points.size(), std::size_t(3));
        // Index 2 is 300 m, as the points are in cable order; S-300 read 49.0 V at acceptance.
        QCOMPARE(*input.rounds[0].points[2].value, 49.0);
        QVERIFY(!input.rounds[1].points[2].value); // not visited: a gap
        QCOMPARE(input.rounds[1].points[1].unit, QStringLiteral("S-150"));
        QCOMPARE(input.lower, std::optional(46.0));
        QVERIFY(voltage->geometry().band.has_value());
        QCOMPARE(qobject_cast<LinePlotModel *>(plots[1])->title(), QStringLiteral("Output power (downlink) (dBm)"));

        // The quantities are named by text keys, the same that plotChoices() offers.
        presenter.setPlotted(QStringLiteral("temperature"), true);
        presenter.setPlotted(QStringLiteral("line-voltage"), false);
        // Fetched again, since the list taken above is from before the choice. One added and one
        // left out makes two once more.
        plots = presenter.plots();
        QCOMPARE(plots.size(), 2);
        QCOMPARE(qobject_cast<LinePlotModel *>(plots[0])->title(), QStringLiteral("Output power (downlink) (dBm)"));
        QVERIFY(qobject_cast<LinePlotModel *>(plots[1])->title().startsWith(QStringLiteral("Board temperature")));
        // The report takes over the choice made on the page, so the saved file shows the same
        // plots.
        QCOMPARE(presenter.report()->plotted,
                 (std::vector<SurveyQuantity>{SurveyQuantity::rfOutput, SurveyQuantity::temperature}));
        QStringList chosen;
        // The choices include the quantities that are not plotted, with "chosen" false, so the
        // flag is what counts.
        for (const QVariant &c : presenter.plotChoices())
            if (c.toMap()["chosen"].toBool())
                chosen << c.toMap()["key"].toString();
        QCOMPARE(chosen, (QStringList{"rf-output", "temperature"}));
    }

    void reportFiles()
    {
        LinePresenter presenter(m_logbook.get(), QString());
        presenter.openLine(m_lineId);
        QVERIFY(presenter.canSaveReport());
        // The slash of Tunnel A/North becomes a hyphen and the spaces become underscores, as a
        // slash would be read as a folder in a file name.
        QCOMPARE(presenter.suggestedReportName(), QStringLiteral("Tunnel_A-North-Annual_2027"));

        const QString pdf = m_dir.filePath(QStringLiteral("line.pdf"));
        presenter.saveReport(QUrl::fromLocalFile(pdf));
        QCOMPARE(presenter.status(), QStringLiteral("Line survey report saved to %1").arg(pdf));
        QFile pdfFile(pdf);
        QVERIFY(pdfFile.open(QIODevice::ReadOnly));
        // A PDF file begins with these five bytes; the check is that a real document was written,
        // not what is in it.
        QVERIFY(pdfFile.read(5) == "%PDF-");

        const QString csv = m_dir.filePath(QStringLiteral("line.csv"));
        presenter.saveCsv(QUrl::fromLocalFile(csv));
        QCOMPARE(presenter.status(), QStringLiteral("The survey's rows saved as CSV to %1").arg(csv));
        QFile csvFile(csv);
        QVERIFY(csvFile.open(QIODevice::ReadOnly));
        const QByteArray csvText = csvFile.readAll();
        // The first place of each serial number in the file shows the order of the rows: along the
        // cable, as on the page, and not in the order of placing.
        QVERIFY(csvText.indexOf("S-0") < csvText.indexOf("S-150"));
        QVERIFY(csvText.indexOf("S-150") < csvText.indexOf("S-300"));

        const QString json = m_dir.filePath(QStringLiteral("line.json"));
        presenter.saveJson(QUrl::fromLocalFile(json));
        QFile jsonFile(json);
        QVERIFY(jsonFile.open(QIODevice::ReadOnly));
        QVERIFY(jsonFile.readAll().contains("Annual 2027"));

        // A folder that is not there: said, nothing claimed.
        const QString nowhere = m_dir.filePath(QStringLiteral("missing/line.csv"));
        presenter.saveCsv(QUrl::fromLocalFile(nowhere));
        // Only the beginning is compared, because the reason after the colon comes from the system
        // and differs between platforms.
        QVERIFY2(presenter.status().startsWith(
                     QStringLiteral("The survey's rows could not be saved as CSV to %1: ").arg(nowhere)),
                 qPrintable(presenter.status()));
        presenter.saveReport(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("missing/line.pdf"))));
        // For the report it is enough here that the status no longer says "saved", which is also
        // what the successful save above would have left behind.
        QVERIFY2(!presenter.status().startsWith(QStringLiteral("Line survey report saved")),
                 qPrintable(presenter.status()));
    }

    void withoutLogbook()
    {
        // Without a logbook the presenter gets a null pointer and the sentence that explains why;
        // problem() hands on that sentence.
        LinePresenter presenter(nullptr, QStringLiteral("No logbook is kept in this session."));
        presenter.openAll();
        QCOMPARE(presenter.problem(), QStringLiteral("No logbook is kept in this session."));
        QVERIFY(presenter.lines().isEmpty());
        // The text for an empty list stays empty: it would suggest that there are no lines, while
        // the reason is already given by problem().
        QVERIFY(presenter.linesEmptyText().isEmpty());
        presenter.openLine(1);
        // Opening a line does nothing without a logbook, so the view stays at the list and back()
        // has nowhere to go.
        QCOMPARE(presenter.view(), int(LinePresenter::Lines));
        QVERIFY(!presenter.back());
    }

    // A row has either a problem or an outcome, not both: the outcome describes what placing would
    // do and makes sense only once the fields are right.
    void placingChecksItsFields_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("metres");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("no site") << ""
                                 << "North"
                                 << "10"
                                 << "Name the site."
                                 << "";
        // A single space counts as no name.
        QTest::newRow("no line") << "Tunnel A"
                                 << " "
                                 << "10"
                                 << "Name the line."
                                 << "";
        // The slash separates site and line in titles such as Tunnel A/North, so a name that held
        // one could not be told apart.
        QTest::newRow("a slash") << "Tunnel/A"
                                 << "North"
                                 << "10"
                                 << "A site's or a line's name cannot hold \"/\"."
                                 << "";
        // An empty field has a message of its own, different from that for text that is not a
        // number or is below 0.
        QTest::newRow("no distance") << "Tunnel A"
                                     << "North"
                                     << ""
                                     << "Give the distance from the head end, in metres."
                                     << "";
        QTest::newRow("not a number") << "Tunnel A"
                                      << "North"
                                      << "ten"
                                      << "The distance from the head end is a number of metres, 0 or more."
                                      << "";
        QTest::newRow("negative") << "Tunnel A"
                                  << "North"
                                  << "-5"
                                  << "The distance from the head end is a number of metres, 0 or more."
                                  << "";
        // Distance 0, the head end itself, is the lowest value allowed. Nothing is created yet;
        // the outcome announces it.
        QTest::newRow("new line")
            << "Tunnel B"
            << "South"
            << "0"
            << ""
            << "A new line Tunnel B/South. A new position at 0 m from the head end. A reading is then taken into the "
               "line's open round.";
        // "tunnel a" and "north" find the existing Tunnel A/North despite the case, so no second
        // line is announced, and the comma in "75,5" is read as a decimal point.
        QTest::newRow("existing line, new position, comma")
            << "tunnel a"
            << "north"
            << "75,5"
            << ""
            << "A new position at 75.5 m from the head end. A reading is then taken into the line's open round.";
        // S-150 stands at 150 m, in Shaft 3 by the numbering in initTestCase(). The shaft is taken
        // from the logbook, as no place is entered here.
        QTest::newRow("a position held by another unit")
            << "Tunnel A"
            << "North"
            << "150"
            << ""
            << "The position at 150 m, Shaft 3 holds S-150: this unit replaces it, and the position keeps the history "
               "of both. A reading is then taken into the line's open round.";
    }
    void placingChecksItsFields()
    {
        QFETCH(QString, site);
        QFETCH(QString, line);
        QFETCH(QString, metres);
        QFETCH(QString, problem);
        QFETCH(QString, outcome);
        // Runs again for every row of the table and each time logs another connection of the same
        // unit. No row calls placeUnit(), so the unit is still unplaced at the start of the next
        // one.
        unitAt(QStringLiteral("NEW-1"));
        DeviceState state;
        fill(state, QStringLiteral("NEW-1"), {50, 8, 14});
        // With the null as third argument no reading can be taken after placing; placingAUnit()
        // shows the status text that follows from it.
        PlacePresenter placement(m_logbook.get(), state, nullptr);
        placement.open();
        QCOMPARE(placement.unavailableReason(), QString());
        QCOMPARE(placement.currentText(), QStringLiteral("Not placed on a line yet."));
        placement.setSite(site);
        placement.setLine(line);
        placement.setMetres(metres);
        QCOMPARE(placement.problem(), problem);
        QCOMPARE(placement.outcome(), outcome);
        // Placing is possible exactly when there is no problem to show.
        QCOMPARE(placement.canPlace(), problem.isEmpty());
    }

    // A unit placed at a new position of a line, then moved to another line's: the fields start
    // where it stands, the choices offer what the logbook holds.
    void placingAUnit()
    {
        unitAt(QStringLiteral("NEW-2"));
        DeviceState state;
        fill(state, QStringLiteral("NEW-2"), {50, 8, 14});
        PlacePresenter placement(m_logbook.get(), state, nullptr);
        QSignalSpy placed(&placement, &PlacePresenter::placed);
        placement.open();
        // The site is set before the line choices are read, because these depend on the site.
        QCOMPARE(placement.siteChoices(), QStringList{"Tunnel A"});
        placement.setSite(QStringLiteral("Tunnel A"));
        QCOMPARE(placement.lineChoices(), QStringList{"North"});
        placement.setLine(QStringLiteral("North"));
        // Offered in cable order, each with its place and the unit that holds it.
        QCOMPARE(placement.positionChoices(),
                 (QStringList{"0 m, Shaft 2 (S-0)", "150 m, Shaft 3 (S-150)", "300 m, Shaft 1 (S-300)"}));
        // No position exists at 450 m, so placing the unit creates one, with the place set below.
        placement.setMetres(QStringLiteral("450"));
        placement.setPlace(QStringLiteral("Shaft 4"));
        QVERIFY(placement.placeUnit());
        QCOMPARE(placed.count(), 1);
        // The signal's first argument is the id of the line, here that of the existing line and
        // not of a new one.
        QCOMPARE(placed.at(0).at(0).toLongLong(), m_lineId);
        // The placing counts even though no reading followed: the status reports both, so the user
        // knows what is still to be done.
        QCOMPARE(placement.status(),
                 QStringLiteral("Placed at Tunnel A/North, 450 m, Shaft 4. No reading could be taken now: take one "
                                "later from the Tools menu."));
        QCOMPARE(placement.currentText(), QStringLiteral("Stands at Tunnel A/North, 450 m, Shaft 4"));
        QCOMPARE(placement.metres(), QStringLiteral("450"));
        // The fields still hold the position where the unit now stands, so placing again would
        // mean a new reading and no move.
        QCOMPARE(placement.outcome(),
                 QStringLiteral("The unit stands here already: a new reading is taken. A reading is then taken into "
                                "the line's open round."));

        // An existing position chosen from the list fills the fields.
        placement.choosePosition(0);
        QCOMPARE(placement.metres(), QStringLiteral("0"));
        QCOMPARE(placement.place(), QStringLiteral("Shaft 2"));
        QVERIFY(placement.outcome().contains(QStringLiteral("The unit leaves where it stands now.")));

        // Another line: created with its site.
        placement.setSite(QStringLiteral("Tunnel B"));
        placement.setLine(QStringLiteral("East"));
        placement.setMetres(QStringLiteral("20"));
        // Moves the unit: site, line and position are new, and all three are created by this one
        // call.
        QVERIFY(placement.placeUnit());
        // Shaft 2 is left over from the position chosen above, as the place was not set again.
        // Changing site, line and metres does not clear it.
        QCOMPARE(placement.currentText(), QStringLiteral("Stands at Tunnel B/East, 20 m, Shaft 2"));
        QCOMPARE(placement.siteChoices(), (QStringList{"Tunnel A", "Tunnel B"}));
        // Asks the logbook directly, so that the placement is known to be stored and not just
        // shown by the presenter.
        const auto placementNow = ok(LineSurvey(*m_logbook).placementOf(unitId(QStringLiteral("NEW-2"))));
        QVERIFY(placementNow.has_value());
    }

    void placingNeedsAUnitInTheLogbook()
    {
        // A state as it is before anything was read: without a serial number the unit can't be
        // looked up.
        DeviceState unread;
        PlacePresenter notRead(m_logbook.get(), unread, nullptr);
        notRead.open();
        QCOMPARE(notRead.unavailableReason(), QStringLiteral("The unit's serial number has not been read yet."));
        QVERIFY(!notRead.canPlace());
        // placeUnit() refuses by itself and does not count on the caller to have asked canPlace().
        QVERIFY(!notRead.placeUnit());

        DeviceState stranger;
        // This serial number is never passed to unitAt(), so the unit has been read but is unknown
        // to the logbook.
        fill(stranger, QStringLiteral("NEVER-SEEN"), {50, 8, 14});
        PlacePresenter unknown(m_logbook.get(), stranger, nullptr);
        unknown.open();
        QCOMPARE(unknown.unavailableReason(), QStringLiteral("This unit is not in the logbook yet."));

        // The same state with a serial number, but no logbook: the missing logbook is the reason
        // given, as nothing can be looked up in it.
        PlacePresenter noLogbook(nullptr, stranger, nullptr);
        noLogbook.open();
        QCOMPARE(noLogbook.unavailableReason(),
                 QStringLiteral("No logbook is kept in this session: lines are kept in the logbook."));
    }
};

// Other than the two tests before, this one runs with a GUI application, which Qt needs for fonts
// and for painting text.
QTEST_MAIN(TestLinePresenter)
#include "test_linepresenter.moc"
