/*
 * Checks how a Modbus client sends, resends, queues and finishes its requests, with time moved by
 * hand on a virtual clock. A test submits requests through a fixture, which stands in for the
 * line: it writes down each PDU the client sends and takes the answers the test feeds back. Sends,
 * successes, failures and completions go into one list stamped with virtual milliseconds, so a
 * single comparison covers both order and timing. Later tests destroy the client from inside its
 * own callbacks, answer before a send has returned, and throw from a callback.
 */
#include "modbus/modbusclient.h"
#include "support/logcapture.h"
#include "support/virtualscheduler.h"

#include <QTest>
#include <memory>
#include <stdexcept>

namespace {

Bytes hex(const char *text)
{
    // fromHex skips characters that are not hex digits, so the spaces between bytes do no harm,
    // and even "garbage" yields two bytes, AB AE, from its letters a, b, a and e.
    const QByteArray raw = QByteArray::fromHex(text);
    return Bytes(raw.begin(), raw.end());
}

QString toHex(const Bytes &bytes)
{
    // Lower-case digits with a space between bytes; the expected event strings rely on exactly
    // this form.
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())).toHex(' '));
}

// A client on a virtual clock whose sends and callbacks are written to one event list,
// each with its time in milliseconds.
class Fixture
{
public:
    Fixture()
    {
        // The send is noted before onSend runs, so a hook that counts sendTimes sees the current
        // send included, and a hook that answers at once gets its success listed after the send.
        client = std::make_unique<ModbusClient>(scheduler, [this](const Bytes &pdu) {
            sendTimes.push_back(scheduler.elapsedMs());
            record(QStringLiteral("send ") + toHex(pdu));
            if (onSend)
                onSend(pdu);
        });
    }

    void record(const QString &event) { events << QStringLiteral("%1 %2").arg(scheduler.elapsedMs()).arg(event); }

    // A read of one input register at `address`, recording its outcome under `name`.
    ModbusRequest read(const QString &name, quint16 address = 0)
    {
        // Address and count travel as two bytes each, high byte first: address 50 goes out as 04
        // 00 32 00 01. The callbacks hold the fixture's pointer, so the fixture must outlive the
        // request.
        ModbusRequest request;
        request.functionCode = ModbusFunctionCodeEnum::readInputRegisters;
        request.body = RegisterReadRequest{address, 1};
        request.onSuccess = [this, name](const ModbusResponse &r) {
            lastResponse = r;
            record(QStringLiteral("success ") + name);
        };
        request.onFailure = [this, name] { record(QStringLiteral("failure ") + name); };
        return request;
    }

    void submit(const QString &name, quint16 address = 0)
    {
        // The completion callback is separate from the request's own two and is expected after
        // either of them, so a finished request normally leaves two events.
        client->submit(read(name, address), [this, name] { record(QStringLiteral("completed ") + name); });
    }

    void answer(const char *pdu) { client->onResponse(hex(pdu)); }

    // Declared before the client, so it is destroyed after it and the client never outlives the
    // clock it was built on.
    VirtualScheduler scheduler;
    std::unique_ptr<ModbusClient> client;
    std::function<void(const Bytes &)> onSend;
    std::vector<qint64> sendTimes;
    QStringList events;
    std::optional<ModbusResponse> lastResponse;
};

} // namespace

// Nothing here waits in real time: timers fire only when a test advances its own fixture's
// scheduler, so a minute of retries costs nothing.
class TestModbusClient : public QObject
{
    Q_OBJECT
private slots:
    void answerAfterOneSecond()
    {
        Fixture f;
        f.submit(QStringLiteral("A"), 50);
        f.scheduler.advance(1000);
        // Function 04, two data bytes, value 0007.
        f.answer("04 02 00 07");
        // Runs well past the retry times, to show that the answer cancelled the resend timer.
        f.scheduler.advance(20000);
        QCOMPARE(f.events, QStringList({"0 send 04 00 32 00 01", "1000 success A", "1000 completed A"}));
        QCOMPARE(f.lastResponse->values, std::vector<quint16>{7});
        QCOMPARE(f.client->resendCount(), 0);
        QVERIFY(f.client->isIdle());
        QCOMPARE(f.scheduler.armedCount(), std::size_t(0));
    }

    void noAnswerSendsSixTimesThenFailsAt12s()
    {
        Fixture f;
        f.submit(QStringLiteral("A"));
        f.scheduler.advance(60000);
        // One send and five resends, 2 s apart. The last one also gets its full 2 s, so failure
        // comes at 10000 + 2000 = 12000.
        QCOMPARE(f.sendTimes, (std::vector<qint64>{0, 2000, 4000, 6000, 8000, 10000}));
        QCOMPARE(f.events.filter(QStringLiteral("failure")), QStringList{"12000 failure A"});
        QCOMPARE(f.events.last(), QStringLiteral("12000 completed A"));
        QVERIFY(f.events.filter(QStringLiteral("success")).isEmpty());
        // The count goes back to zero after a failure too, so the next request starts with all its
        // resends.
        QCOMPARE(f.client->resendCount(), 0);
        QVERIFY(f.client->isIdle());
    }

    void undecodableAnswerResendsAtOnce()
    {
        Fixture f;
        f.submit(QStringLiteral("A"));
        f.scheduler.advance(1000);
        // Function 05 with too few bytes cannot be decoded, so the client resends at 1000 without
        // waiting for the timer due at 2000.
        f.answer("05 00 00");
        QCOMPARE(f.sendTimes, (std::vector<qint64>{0, 1000}));
        QCOMPARE(f.client->resendCount(), 1);
        // The wait starts again from the resend at 1000: nothing at 2999, the next send at 3000.
        f.scheduler.advance(1999);
        QCOMPARE(f.sendTimes.size(), std::size_t(2));
        f.scheduler.advance(1);
        QCOMPARE(f.sendTimes, (std::vector<qint64>{0, 1000, 3000}));
        // It used up one of the five resends: failure comes 2 s earlier than without it.
        f.scheduler.advance(60000);
        QCOMPARE(f.sendTimes, (std::vector<qint64>{0, 1000, 3000, 5000, 7000, 9000}));
        QCOMPARE(f.events.filter(QStringLiteral("failure")), QStringList{"11000 failure A"});
    }

    void successAfterResendsResetsTheCount()
    {
        Fixture f;
        f.submit(QStringLiteral("A"));
        // By 4500 the request has gone out at 0, 2000 and 4000, which makes two resends.
        f.scheduler.advance(4500);
        QCOMPARE(f.client->resendCount(), 2);
        f.answer("04 02 00 01");
        QCOMPARE(f.client->resendCount(), 0);
        f.submit(QStringLiteral("B"));
        f.scheduler.advance(60000);
        // B gets its full six transmissions.
        QCOMPARE(f.events.filter(QStringLiteral("send")).size(), 3 + 6);
        // B starts at 4500, when A is answered; its sixth send is at 14500 and it fails 2 s later.
        QCOMPARE(f.events.filter(QStringLiteral("failure")), QStringList{"16500 failure B"});
    }

    void twoSubmitsAreServedOneAfterTheOther()
    {
        Fixture f;
        f.submit(QStringLiteral("A"), 1);
        f.submit(QStringLiteral("B"), 2);
        // Only one request is on the line at a time; B waits until A has completed, not merely
        // succeeded.
        QCOMPARE(f.sendTimes.size(), std::size_t(1));
        f.scheduler.advance(500);
        f.answer("04 02 00 01");
        f.scheduler.advance(300);
        f.answer("04 02 00 02");
        QCOMPARE(f.events, QStringList({"0 send 04 00 01 00 01", "500 success A", "500 completed A",
                                        "500 send 04 00 02 00 01", "800 success B", "800 completed B"}));
    }

    void requestsSubmittedFromCallbacksQueueBehindWaitingOnes()
    {
        Fixture f;
        ModbusRequest a = f.read(QStringLiteral("A"), 1);
        // C is submitted while A is still being finished and B already waits, so it must neither
        // be sent from inside the callback nor overtake B.
        a.onSuccess = [&f](const ModbusResponse &) {
            f.record(QStringLiteral("success A"));
            f.submit(QStringLiteral("C"), 3);
        };
        f.client->submit(std::move(a));
        f.submit(QStringLiteral("B"), 2);
        f.answer("04 02 00 01");
        f.answer("04 02 00 02");
        f.answer("04 02 00 03");
        QCOMPARE(f.events.filter(QStringLiteral("send")),
                 QStringList({"0 send 04 00 01 00 01", "0 send 04 00 02 00 01", "0 send 04 00 03 00 01"}));
        QCOMPARE(f.events.filter(QStringLiteral("completed")), QStringList({"0 completed B", "0 completed C"}));
    }

    void exceptionAnswerReachesOnSuccess()
    {
        Fixture f;
        f.submit(QStringLiteral("A"));
        // 84 is function 04 with the high bit set, a Modbus exception. It is a valid answer from
        // the unit, so it counts as success and is not retried; callers must look at the kind.
        f.answer("84 02");
        QCOMPARE(f.events.filter(QStringLiteral("success")), QStringList{"0 success A"});
        QCOMPARE(f.lastResponse->kind, ModbusBodyKind::exception);
        f.scheduler.advance(20000);
        QCOMPARE(f.sendTimes.size(), std::size_t(1));
    }

    void answerOfAnotherFunctionReachesOnSuccess()
    {
        Fixture f;
        f.submit(QStringLiteral("A"));
        // The answer is decoded by its own function code and is not matched against the request's,
        // so a caller that cares has to compare them itself.
        f.answer("03 02 12 34");
        QCOMPARE(f.lastResponse->functionCode, ModbusFunctionCodeEnum::readHoldingRegisters);
        QCOMPARE(f.lastResponse->values, std::vector<quint16>{0x1234});
    }

    void dataWithoutCurrentRequestIsIgnored()
    {
        Fixture f;
        f.answer("04 02 00 01");
        f.answer("garbage");
        QVERIFY(f.events.isEmpty());
        QVERIFY(f.client->isIdle());
        QCOMPARE(f.scheduler.armedCount(), std::size_t(0));

        // A late second answer after the request completed is ignored too.
        f.submit(QStringLiteral("A"));
        f.answer("04 02 00 01");
        f.answer("04 02 00 02");
        QCOMPARE(f.events.filter(QStringLiteral("success")).size(), 1);
    }

    void defaultOnSuccessLogsTheFunctionCode()
    {
        // The capture has to exist before the answer arrives, because the request sets no
        // callbacks and the log line is its only trace.
        LogCapture log;
        Fixture f;
        ModbusRequest request;
        request.functionCode = ModbusFunctionCodeEnum::readHoldingRegisters;
        request.body = RegisterReadRequest{0, 1};
        f.client->submit(std::move(request));
        f.answer("83 02");
        QCOMPARE(log.lines(), QStringList{"MB PDU REQ: Resp Received with Function code "
                                          "ModbusFunctionCodeEnum.readHoldingRegistersError"});
    }

    void unencodableRequestFailsAtOnceWithoutSending()
    {
        Fixture f;
        ModbusRequest bad = f.read(QStringLiteral("bad"));
        // An error code belongs to answers and cannot be encoded as a request. Retrying would not
        // help, so failure and completion run at once, and the queue moves on to B.
        bad.functionCode = ModbusFunctionCodeEnum::readInputRegistersError;
        f.client->submit(std::move(bad), [&f] { f.record(QStringLiteral("completed bad")); });
        f.submit(QStringLiteral("B"), 2);
        QCOMPARE(f.events, QStringList({"0 failure bad", "0 completed bad", "0 send 04 00 02 00 01"}));
    }

    void destroyedMidRequestRunsNothingLater()
    {
        Fixture f;
        f.submit(QStringLiteral("A"));
        f.submit(QStringLiteral("B"));
        f.scheduler.advance(3000);
        // The resend due at 4000 must be cancelled with the client; neither the request in
        // progress nor the waiting one gets a callback.
        f.client.reset();
        f.scheduler.advance(60000);
        QCOMPARE(f.sendTimes, (std::vector<qint64>{0, 2000}));
        QVERIFY(f.events.filter(QStringLiteral("success")).isEmpty());
        QVERIFY(f.events.filter(QStringLiteral("failure")).isEmpty());
        QVERIFY(f.events.filter(QStringLiteral("completed")).isEmpty());
        QCOMPARE(f.scheduler.armedCount(), std::size_t(0));
    }

    // One row for each callback that may destroy the client. After it returns, the client must not
    // touch its own members again.
    void destroyedFromInsideItsCallbacks_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("onSuccess") << QStringLiteral("success");
        QTest::newRow("onFailure") << QStringLiteral("failure");
        QTest::newRow("completion") << QStringLiteral("completed");
    }
    void destroyedFromInsideItsCallbacks()
    {
        QFETCH(QString, where);
        Fixture f;
        ModbusRequest a = f.read(QStringLiteral("A"));
        a.onSuccess = [&f, where](const ModbusResponse &) {
            f.record(QStringLiteral("success A"));
            if (where == QLatin1String("success"))
                f.client.reset();
        };
        a.onFailure = [&f, where] {
            f.record(QStringLiteral("failure A"));
            if (where == QLatin1String("failure"))
                f.client.reset();
        };
        f.client->submit(std::move(a), [&f, where] {
            f.record(QStringLiteral("completed A"));
            if (where == QLatin1String("completed"))
                f.client.reset();
        });
        f.submit(QStringLiteral("B"));
        // Failure needs the full 12 s without an answer; the other two rows are reached by
        // answering.
        if (where == QLatin1String("failure"))
            f.scheduler.advance(12000);
        else
            f.answer("04 02 00 01");
        // When onSuccess or onFailure destroys the client, the completion that would follow is
        // skipped.
        QVERIFY(where == QLatin1String("completed") || f.events.filter(QStringLiteral("completed")).isEmpty());
        QVERIFY(!f.client);
        f.scheduler.advance(60000);
        // B was dropped unsent.
        QVERIFY(f.events.filter(QStringLiteral("B")).isEmpty());
        QVERIFY(f.events.filter(QStringLiteral("send 04 00 00 00 01")).size() >= 1);
        QCOMPARE(f.scheduler.armedCount(), std::size_t(0));
    }

    void destroyedFromInsideItsSend()
    {
        Fixture f;
        f.submit(QStringLiteral("A"));
        f.submit(QStringLiteral("B"));
        // The link goes down on the resend and takes the session with it.
        f.onSend = [&f](const Bytes &) {
            // The first send of A happened inside submit, before this hook was set, so the second
            // entry is the resend at 2000.
            if (f.sendTimes.size() == 2)
                f.client.reset();
        };
        f.scheduler.advance(60000);
        QCOMPARE(f.sendTimes, (std::vector<qint64>{0, 2000}));
        QVERIFY(f.events.filter(QStringLiteral("failure")).isEmpty());
        QCOMPARE(f.scheduler.armedCount(), std::size_t(0));
    }

    void answerDeliveredInsideTheSend()
    {
        // An in-process unit answers before the send returns.
        Fixture f;
        f.onSend = [&f](const Bytes &pdu) {
            // Byte 2 is the low half of the address, so request R7 is answered with the value 7.
            const std::uint8_t value = pdu[2];
            f.client->onResponse(Bytes{0x04, 0x02, 0x00, value});
        };
        // Each submit sends, gets its answer and completes before it returns, so the next one
        // finds the client idle.
        for (quint16 i = 1; i <= 50; ++i)
            f.submit(QStringLiteral("R%1").arg(i), i);
        QCOMPARE(f.events.filter(QStringLiteral("success")).size(), 50);
        QCOMPARE(f.events.filter(QStringLiteral("completed")).last(), QStringLiteral("0 completed R50"));
        QCOMPARE(f.lastResponse->values, std::vector<quint16>{50});
        QVERIFY(f.client->isIdle());
        // No retry timer is left behind for a request that already completed.
        QCOMPARE(f.scheduler.armedCount(), std::size_t(0));
        f.scheduler.advance(60000);
        QCOMPARE(f.sendTimes.size(), std::size_t(50));
    }

    void throwingCallbackStillReleasesTheClient()
    {
        Fixture f;
        ModbusRequest a = f.read(QStringLiteral("A"));
        a.onSuccess = [](const ModbusResponse &) { throw DecodeError(""); };
        f.client->submit(std::move(a));
        f.submit(QStringLiteral("B"), 2);
        // The exception passes through onResponse to the caller. Although it is a DecodeError, it
        // must not be taken for an undecodable answer, which would send A again.
        QVERIFY_THROWS_EXCEPTION(DecodeError, f.answer("04 02 00 01"));
        // Runs what is due without moving the clock, so B must go out still at 0; a client left
        // busy by the exception would never send it.
        f.scheduler.runDue();
        QCOMPARE(f.events.filter(QStringLiteral("send")).last(), QStringLiteral("0 send 04 00 02 00 01"));
        f.answer("04 02 00 02");
        QCOMPARE(f.events.filter(QStringLiteral("success")), QStringList{"0 success B"});
        QVERIFY(f.client->isIdle());
    }

    void adapterErrorTable_data()
    {
        QTest::addColumn<TwModbusAdapterError>("value");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        // The codes are not the row positions: no row has code 1, and mbTxnFail is 2.
        QTest::newRow("noError") << TwModbusAdapterError::noError << 0 << "No Error";
        QTest::newRow("mbTxnFail") << TwModbusAdapterError::mbTxnFail << 2 << "MB transaction failed";
        QTest::newRow("valueError") << TwModbusAdapterError::valueError << 3 << "Value error";
        QTest::newRow("featureNotSupported")
            << TwModbusAdapterError::featureNotSupported << 4 << "Feature not supported";
    }
    void adapterErrorTable()
    {
        QFETCH(TwModbusAdapterError, value);
        QFETCH(int, index);
        QFETCH(QString, text);
        QCOMPARE(enumCode(value), index);
        QCOMPARE(enumText(value), text);
    }
};

QTEST_GUILESS_MAIN(TestModbusClient)
#include "test_modbusclient.moc"
