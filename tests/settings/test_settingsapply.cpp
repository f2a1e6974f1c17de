#include "settings/settingsapply.h"
#include "support/simulatedline.h"

#include <QTest>

namespace {

constexpr quint8 kWriteMultiple = 16;

// What the unit does with one of the writes it receives.
enum class WriteFault {
    none,
    refuse,  // answers with an exception
    discard, // answers as if it took it, and keeps what it held
};

// A simulated mx2 unit, identified and with its settings read, whose writes can be refused or
// quietly discarded, and which can fall silent after answering a write (as it restarts).
struct ApplyLine
{
    SimulatedLine line;
    WriteFault fault = WriteFault::none;
    int faultyWrite = -1;           // index among the writes the unit receives
    int silentAfterWrite = -1;      // the unit falls silent after answering this write
    std::vector<qint64> writeTimes; // when each write reached the unit, ms of virtual time

    ApplyLine()
        : line(UnitFamily::mx2, [this](SimulatedLine &l) {
              l.link->setOutgoingListener([this](const Bytes &message) { receive(message); });
          })
    {
        line.run(3);
        bool read = false;
        line.session->readBlocks(settingsBlocks(line.state), [&read](DeviceSession::ReadsOutcome o) { read = o.ok(); });
        line.run(2);
        if (!read)
            qFatal("the simulated unit's settings were not read");
    }

    void receive(const Bytes &message)
    {
        const bool isWrite = message.size() > 7 && message[0] == UnitChannel::modbus && message[1] == kWriteMultiple;
        if (!isWrite)
            return answer(line.unit->handleMessage(message));
        const int index = int(writeTimes.size());
        writeTimes.push_back(line.clock.elapsedMs());
        const bool faulty = index == faultyWrite;
        const quint16 start = quint16(message[2] << 8 | message[3]);
        const quint16 count = quint16(message[4] << 8 | message[5]);
        const std::vector<quint16> held = line.unit->holdingRegisters().read(start, count);
        line.unit->setExceptionAnswers(faulty && fault == WriteFault::refuse);
        const std::vector<Bytes> replies = line.unit->handleMessage(message);
        line.unit->setExceptionAnswers(false);
        if (faulty && fault == WriteFault::discard) {
            // The same write with the words held before; its answer goes nowhere.
            Bytes restore = message;
            for (std::size_t i = 0; i < held.size(); ++i) {
                restore[7 + 2 * i] = quint8(held[i] >> 8);
                restore[8 + 2 * i] = quint8(held[i] & 0xFF);
            }
            line.unit->handleMessage(restore);
        }
        answer(replies);
        if (index == silentAfterWrite)
            line.unit->setSilent(true); // its answer is already on its way
    }

    void answer(const std::vector<Bytes> &replies)
    {
        for (const Bytes &reply : replies)
            line.clock.arm(20, [this, reply] { line.link->pushIncoming(reply); });
    }

    // The plan of the unit's own settings with the edits ("gain-floor=8.5", "name=Bay_9") made.
    SettingsPlan plan(const QStringList &edits)
    {
        SettingsFile file = settingsOf(line.state, QDateTime::fromMSecsSinceEpoch(line.clock.nowMs(), Qt::UTC));
        for (const QString &edit : edits) {
            const QString name = edit.section(QLatin1Char('='), 0, 0);
            const QString text = edit.section(QLatin1Char('='), 1);
            bool isNumber = false;
            const double number = text.toDouble(&isNumber);
            bool found = false;
            for (auto &[key, value] : file.values) {
                if (key == name) {
                    value = isNumber ? QJsonValue(number) : QJsonValue(text);
                    found = true;
                }
            }
            if (!found) {
                QStringList names;
                for (const auto &value : file.values)
                    names << value.first;
                qFatal("the unit has no setting %s, only %s", qPrintable(name), qPrintable(names.join(u' ')));
            }
        }
        SettingsPlan plan = planSettings(file, QStringLiteral("bay.json"), line.state, PlanOptions{});
        if (!plan.refusal.isEmpty())
            qFatal("%s", qPrintable(plan.refusal));
        return plan;
    }
};

// "setting: result" of every setting that was not already held.
QStringList changed(const SettingsApply::Result &result)
{
    QStringList list;
    for (const auto &outcome : result.outcomes) {
        if (outcome.result != SettingResult::unchanged)
            list << QString::fromLatin1(outcome.setting->name) + QStringLiteral(": ") + resultText(outcome.result);
    }
    return list;
}

struct Run
{
    std::optional<SettingsApply::Result> result;
    qint64 endedAt = -1;
};

void start(SettingsApply &apply, ApplyLine &unit, Run &run)
{
    apply.start([&run, &unit](const SettingsApply::Result &r) {
        run.result = r;
        run.endedAt = unit.line.clock.elapsedMs();
    });
}

SettingsApply::Options waiting(int restartTimeoutMs)
{
    SettingsApply::Options options;
    options.awaitRestart = true;
    options.restartTimeoutMs = restartTimeoutMs;
    return options;
}

} // namespace

Q_DECLARE_METATYPE(WriteFault)

// Applying a plan through the session to a simulated unit, in virtual time: the writes in
// order, what the unit refuses or does not hold afterwards, and the wait for a restart.
class TestSettingsApply : public QObject
{
    Q_OBJECT

private slots:
    void eachSettingEndsAsTheUnitTookIt_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<WriteFault>("fault");
        QTest::addColumn<int>("faultyWrite");
        QTest::addColumn<QStringList>("expected");
        const QStringList gain{QStringLiteral("gain-floor=8.5")};
        QTest::newRow("taken") << gain << WriteFault::none << -1 << QStringList{"gain-floor: written and read back"};
        QTest::newRow("refused") << gain << WriteFault::refuse << 0 << QStringList{"gain-floor: refused by the unit"};
        QTest::newRow("acknowledged, not kept")
            << gain << WriteFault::discard << 0 << QStringList{"gain-floor: not read back"};
        const QStringList two{QStringLiteral("gain-floor=8.5"), QStringLiteral("beacon-minor=42")};
        QTest::newRow("a refusal does not stop the next write")
            << two << WriteFault::refuse << 0
            << QStringList{"gain-floor: refused by the unit", "beacon-minor: written and read back"};
        QTest::newRow("the second not kept")
            << two << WriteFault::discard << 1
            << QStringList{"gain-floor: written and read back", "beacon-minor: not read back"};
    }
    void eachSettingEndsAsTheUnitTookIt()
    {
        QFETCH(QStringList, edits);
        QFETCH(WriteFault, fault);
        QFETCH(int, faultyWrite);
        QFETCH(QStringList, expected);
        ApplyLine unit;
        unit.fault = fault;
        unit.faultyWrite = faultyWrite;
        SettingsApply apply(*unit.line.session, unit.line.clock, unit.plan(edits), SettingsApply::Options{});
        Run run;
        start(apply, unit, run);
        unit.line.run(5);
        QVERIFY(run.result);
        QCOMPARE(changed(*run.result), expected);
        QCOMPARE(run.result->stop, SettingsApply::Stop::none);
        QCOMPARE(qsizetype(unit.writeTimes.size()), edits.size());
    }

    // Waiting for the restart: the settings are read back once the unit answers again.
    void readsBackOnceTheRestartedUnitAnswers()
    {
        ApplyLine unit;
        unit.silentAfterWrite = 1; // the name, written last
        SettingsApply apply(*unit.line.session, unit.line.clock,
                            unit.plan({QStringLiteral("name=Bay_9"), QStringLiteral("gain-floor=8.5")}),
                            waiting(15'000));
        Run run;
        start(apply, unit, run);
        unit.line.run(2);
        QCOMPARE(int(unit.writeTimes.size()), 2);
        QVERIFY(!run.result);
        unit.line.run(4);
        QVERIFY(!run.result); // still silent: no read-back yet
        unit.line.unit->setSilent(false);
        const qint64 back = unit.line.clock.elapsedMs();
        unit.line.run(5);
        QVERIFY(run.result);
        QCOMPARE(changed(*run.result),
                 (QStringList{"gain-floor: written and read back", "name: written and read back"}));
        QCOMPARE(run.result->stop, SettingsApply::Stop::none);
        QVERIFY(run.result->restartWritten);
        QVERIFY2(run.endedAt > back, qPrintable(QString::number(run.endedAt - back)));
        QCOMPARE(unit.line.state.unit.identity.deviceName, std::optional(QStringLiteral("Bay_9")));
    }

    void givesUpOnAUnitThatDoesNotComeBack()
    {
        ApplyLine unit;
        unit.silentAfterWrite = 0;
        SettingsApply apply(*unit.line.session, unit.line.clock, unit.plan({QStringLiteral("name=Bay_9")}),
                            waiting(10'000));
        Run run;
        start(apply, unit, run);
        unit.line.run(9);
        QVERIFY(!run.result);
        unit.line.run(30);
        QVERIFY(run.result);
        QCOMPARE(run.result->stop, SettingsApply::Stop::notBackAfterRestart);
        QCOMPARE(changed(*run.result), QStringList{"name: not read back"});
        // The wait counts from the write's answer; the identity read under way at its end may run on.
        const qint64 waited = run.endedAt - unit.writeTimes.front();
        QVERIFY2(waited >= 10'000 && waited < 10'000 + 20'000, qPrintable(QString::number(waited)));
    }

    // Without waiting (the window): what comes before the name is read back before it goes, and
    // nothing is sent after it.
    void withoutWaitingReadsBackBeforeTheRestart()
    {
        ApplyLine unit;
        SettingsApply apply(*unit.line.session, unit.line.clock,
                            unit.plan({QStringLiteral("name=Bay_9"), QStringLiteral("gain-floor=8.5")}),
                            SettingsApply::Options{});
        Run run;
        const auto requestsBefore = unit.line.unit->requests().size();
        start(apply, unit, run);
        unit.line.run(5);
        QVERIFY(run.result);
        QCOMPARE(changed(*run.result),
                 (QStringList{"gain-floor: written and read back", "name: written; the unit restarts"}));
        QVERIFY(run.result->restartWritten);
        const auto &requests = unit.line.unit->requests();
        std::vector<int> functions;
        for (auto i = requestsBefore; i < requests.size(); ++i)
            functions.push_back(requests[i].function);
        // The gain floor's write, reads (its own re-read and the read-back), then the name last.
        QCOMPARE(functions.front(), int(kWriteMultiple));
        QCOMPARE(functions.back(), int(kWriteMultiple));
        QCOMPARE(int(std::count(functions.begin(), functions.end(), int(kWriteMultiple))), 2);
        QVERIFY(run.endedAt >= unit.writeTimes.back());
    }

    // The unit falls silent once it has taken the write: what was written is not claimed.
    void aSilentReadBackChecksNothing()
    {
        ApplyLine unit;
        unit.silentAfterWrite = 0;
        SettingsApply apply(*unit.line.session, unit.line.clock, unit.plan({QStringLiteral("beacon-minor=42")}),
                            SettingsApply::Options{});
        Run run;
        start(apply, unit, run);
        unit.line.run(60);
        QVERIFY(run.result);
        QCOMPARE(run.result->stop, SettingsApply::Stop::readFailed);
        QCOMPARE(changed(*run.result), QStringList{"beacon-minor: not read back"});
    }

    // Silent from the start: the write fails, and nothing is claimed read back.
    void aSilentUnitTakesNothing()
    {
        ApplyLine unit;
        unit.line.unit->setSilent(true);
        SettingsApply apply(*unit.line.session, unit.line.clock, unit.plan({QStringLiteral("gain-floor=8.5")}),
                            SettingsApply::Options{});
        Run run;
        start(apply, unit, run);
        unit.line.run(60);
        QVERIFY(run.result);
        const QStringList ended = changed(*run.result);
        QCOMPARE(ended.size(), 1);
        QVERIFY2(!ended.first().endsWith(QLatin1String("written and read back")), qPrintable(ended.first()));
    }

    void abandonedMidWriteEndsWithWhatItHas()
    {
        ApplyLine unit;
        unit.line.unit->setSilent(true);
        SettingsApply apply(*unit.line.session, unit.line.clock,
                            unit.plan({QStringLiteral("gain-floor=8.5"), QStringLiteral("beacon-minor=42")}),
                            SettingsApply::Options{});
        Run run;
        start(apply, unit, run);
        unit.line.clock.advance(100);
        apply.abandon();
        QVERIFY(run.result);
        QCOMPARE(run.result->stop, SettingsApply::Stop::writeUnanswered);
        QCOMPARE(changed(*run.result), (QStringList{"gain-floor: not read back", "beacon-minor: not read back"}));
        // The answer that never came may not end it twice.
        run.result.reset();
        unit.line.unit->setSilent(false);
        unit.line.run(30);
        QVERIFY(!run.result);
    }

    // Gone halfway (the connection ended): nothing of it runs afterwards.
    void destroyedMidApplyCallsNothing()
    {
        ApplyLine unit;
        Run run;
        {
            SettingsApply apply(*unit.line.session, unit.line.clock,
                                unit.plan({QStringLiteral("gain-floor=8.5"), QStringLiteral("beacon-minor=42")}),
                                SettingsApply::Options{});
            start(apply, unit, run);
            unit.line.clock.advance(10);
        }
        unit.line.run(30);
        QVERIFY(!run.result);
        QCOMPARE(int(unit.writeTimes.size()), 1);
    }
};

QTEST_GUILESS_MAIN(TestSettingsApply)
#include "test_settingsapply.moc"
