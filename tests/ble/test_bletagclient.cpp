/*
 * Feeds encoded tag messages to a BleTagClient and checks the tag list it keeps, how often it
 * publishes that list and what it sends. Client owns a BleTagClient whose two callbacks record
 * into the struct, report() builds the input bytes, and list() turns the last published tags into
 * short strings. The table in listRules_data drives listRules with a new Client per row, while the
 * two subscription tests call subscribe() and unsubscribe() directly.
 */
#include "ble/bletagclient.h"

#include <QTest>

namespace {

Bytes hex(const QByteArray &text)
{
    const QByteArray raw = QByteArray::fromHex(text);
    return Bytes(raw.begin(), raw.end());
}

// A tag report message: type code, last MAC byte, event code (-1: none), average RSSI.
Bytes report(int type, int macLast, int event, int rssi)
{
    // The leading 00 is the tag report action and 06 opens the MAC entry, whose sixth byte is
    // macLast. So report(kIbeacon, 1, kArrival, -60) gives 00 06 c47c8d6a3f01 09 01 11 00 49 c4.
    Bytes m = hex("00 06 c47c8d6a3f");
    m.push_back(std::uint8_t(macLast));
    m.insert(m.end(), {0x09, std::uint8_t(type)});
    if (event >= 0)
        m.insert(m.end(), {0x11, std::uint8_t(event)});
    // The RSSI travels as a signed byte: -60 becomes 0xC4.
    m.insert(m.end(), {0x49, std::uint8_t(std::int8_t(rssi))});
    return m;
}

constexpr int kIbeacon = 1, kUid = 2, kTlm = 3, kLamp = 5;
constexpr int kArrival = 0, kDwell = 1, kDeparture = 2;

// The callbacks capture this, so a Client has to stay where it was built. The recording members
// stand before client, so they exist before it is constructed and outlive it.
struct Client
{
    std::vector<Bytes> sent;
    int publishes = 0;
    std::vector<BleTagReport> published;
    BleTagClient client{[this](const Bytes &d) { sent.push_back(d); },
                        [this](const std::vector<BleTagReport> &t) {
                            // Counts every call, even one that brings an unchanged list, while
                            // published keeps just the latest list.
                            ++publishes;
                            published = t;
                        }};

    // "type:macLast:rssi" per tag, in list order, as published.
    QStringList list() const
    {
        // A missing type or RSSI shows as 0. back() needs a MAC that is not empty, which report()
        // supplies.
        QStringList out;
        for (const BleTagReport &t : published)
            out << QStringLiteral("%1:%2:%3")
                       .arg(t.tagType ? enumCode(*t.tagType) : 0)
                       .arg(t.macAddress.back())
                       .arg(t.averageRssi.value_or(0));
        return out;
    }
};

} // namespace

class TestBleTagClient : public QObject
{
    Q_OBJECT
private slots:
    void listRules_data()
    {
        QTest::addColumn<std::vector<Bytes>>("messages");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("publishes");
        QTest::newRow("arrivals in order of first arrival")
            << std::vector<Bytes>{report(kIbeacon, 1, kArrival, -60), report(kLamp, 2, kArrival, -70),
                                  report(kUid, 3, kArrival, -80)}
            << QStringList{"1:1:-60", "5:2:-70", "2:3:-80"} << 3;
        QTest::newRow("a dwell replaces the tag where it stands")
            << std::vector<Bytes>{report(kIbeacon, 1, kArrival, -60), report(kLamp, 2, kArrival, -70),
                                  report(kIbeacon, 1, kDwell, -65)}
            << QStringList{"1:1:-65", "5:2:-70"} << 3;
        QTest::newRow("a second arrival also replaces in place")
            << std::vector<Bytes>{report(kIbeacon, 1, kArrival, -60), report(kLamp, 2, kArrival, -70),
                                  report(kIbeacon, 1, kArrival, -50)}
            << QStringList{"1:1:-50", "5:2:-70"} << 3;
        QTest::newRow("a dwell of an unknown tag joins at the end")
            << std::vector<Bytes>{report(kIbeacon, 1, kArrival, -60), report(kLamp, 2, kDwell, -70)}
            << QStringList{"1:1:-60", "5:2:-70"} << 2;
        // The type is part of a tag's identity: the dwell changes the TLM tag from -61 to -62 and
        // leaves the UID tag, with the same MAC, at -60.
        QTest::newRow("same MAC, UID and TLM are two tags")
            << std::vector<Bytes>{report(kUid, 4, kArrival, -60), report(kTlm, 4, kArrival, -61),
                                  report(kTlm, 4, kDwell, -62)}
            << QStringList{"2:4:-60", "3:4:-62"} << 3;
        QTest::newRow("a departure removes the tag, the others keep their order")
            << std::vector<Bytes>{report(kIbeacon, 1, kArrival, -60), report(kLamp, 2, kArrival, -70),
                                  report(kUid, 3, kArrival, -80), report(kLamp, 2, kDeparture, -70)}
            << QStringList{"1:1:-60", "2:3:-80"} << 4;
        // The last departure has the listed tag's MAC but another type, so the iBeacon must stay.
        QTest::newRow("a departure of an unknown tag changes nothing but still publishes")
            << std::vector<Bytes>{report(kIbeacon, 1, kArrival, -60), report(kIbeacon, 9, kDeparture, -60),
                                  report(kUid, 1, kDeparture, -60)}
            << QStringList{"1:1:-60"} << 3;
        QTest::newRow("a report without an event type is dropped")
            << std::vector<Bytes>{report(kIbeacon, 1, kArrival, -60), report(kLamp, 2, -1, -70)}
            << QStringList{"1:1:-60"} << 1;
        // Tag type 6, an entry cut short, action 07 and an empty message: onMessage has to return
        // normally from each, without publishing.
        QTest::newRow("a malformed report is dropped whole")
            << std::vector<Bytes>{report(kIbeacon, 1, kArrival, -60), hex("00 0906 1100"), hex("00 49"), hex("07"),
                                  Bytes{}}
            << QStringList{"1:1:-60"} << 1;
        QTest::newRow("confirmations and requests change nothing")
            << std::vector<Bytes>{report(kIbeacon, 1, kArrival, -60), hex("02 01"), hex("02 00"), hex("01 01")}
            << QStringList{"1:1:-60"} << 1;
    }
    void listRules()
    {
        QFETCH(std::vector<Bytes>, messages);
        QFETCH(QStringList, expected);
        QFETCH(int, publishes);
        Client c;
        for (const Bytes &m : messages)
            c.client.onMessage(m);
        QCOMPARE(c.list(), expected);
        QCOMPARE(c.publishes, publishes);
        // The client's own list must agree with the one it handed to the callback.
        QCOMPARE(c.client.tags().size(), std::size_t(expected.size()));
        QVERIFY(c.sent.empty());
    }

    void subscribeClearsPublishesThenAsks()
    {
        Client c;
        c.client.onMessage(report(kIbeacon, 1, kArrival, -60));
        QCOMPARE(c.published.size(), std::size_t(1));
        c.client.subscribe();
        // One publish for the arrival, one for the emptied list.
        QCOMPARE(c.publishes, 2);
        QVERIFY(c.published.empty());
        QVERIFY(c.client.tags().empty());
        QCOMPARE(c.sent, std::vector<Bytes>{hex("01 01")});
    }

    void unsubscribeKeepsTheList()
    {
        Client c;
        c.client.subscribe();
        c.client.onMessage(report(kIbeacon, 1, kArrival, -60));
        c.client.unsubscribe();
        QCOMPARE(c.sent, (std::vector<Bytes>{hex("01 01"), hex("01 00")}));
        QCOMPARE(c.client.tags().size(), std::size_t(1));
        // subscribe() publishes the empty list and the arrival publishes again; unsubscribe() adds
        // none.
        QCOMPARE(c.publishes, 2);
    }
};

QTEST_GUILESS_MAIN(TestBleTagClient)
#include "test_bletagclient.moc"
