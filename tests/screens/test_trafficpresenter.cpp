/*
 * Drives a TrafficPresenter against a DeviceLink and a virtual clock, and checks what its list,
 * counters, filter, pause and clipboard text show. Each test builds a View, which starts listening
 * at once, then notes frames on the link and moves the clock by hand. Noted frames reach the rows
 * when the 250 ms batch falls due, so a test has to advance the clock before it reads new rows.
 * Changes made through the presenter itself, such as a filter, a clear or a resume, show without
 * any advance.
 */
#include "link/devicelink.h"
#include "link/rupframe.h"
#include "screens/trafficpresenter.h"
#include "support/virtualscheduler.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace {

Bytes packet(std::initializer_list<std::uint8_t> message, int sequence)
{
    return encodeDataFrame(Bytes(message), std::uint8_t(sequence));
}

// As Modbus, 0x04 reads input registers, 0x0032 is start 50 and 0x0015 is count 21, which is the
// text the list shows for this frame.
const Bytes kRead = packet({0x02, 0x04, 0x00, 0x32, 0x00, 0x15}, 0);       // out
// The answer holds a byte count of 2 and one register value but no start address, so the "start
// 50" in its row text has to come from the request noted before it.
const Bytes kAnswer = packet({0x02, 0x04, 0x02, 0x00, 0x07}, 0);           // in
const Bytes kConfirm = packet({0x03, 0x02, 0x01}, 1);                      // in
// Spelled out byte by byte instead of built by packet(). It has the shape of kConfirm's frame, but
// its last two bytes are zero where kConfirm's come out as F1 AF.
const Bytes kBadCrc{0x21, 0x02, 0x00, 0x05, 0x03, 0x02, 0x01, 0x00, 0x00}; // in

struct View
{
    // The clock and the link stand before the presenter because members are built in this order
    // and destroyed in reverse: the presenter is constructed from both and goes away first.
    VirtualScheduler clock;
    std::shared_ptr<DeviceLink> link = std::make_shared<DeviceLink>(TwConnectCommsChannels::uart,
                                                                    QStringLiteral("COM7"), [] { return false; });
    TrafficPresenter presenter;

    explicit View(std::size_t capacity = TrafficRing::kDefaultCapacity) : presenter(link, clock, capacity)
    {
        presenter.setListening(true);
    }

    // Notes one frame out and three in, the last flagged as a CRC failure by the third argument.
    // It moves the clock by 20 ms, so after a first call at time 0 the batch is still 230 ms away.
    void traffic()
    {
        link->noteFrame(TrafficDirection::out, kRead);
        clock.advance(20);
        link->noteFrame(TrafficDirection::in, kAnswer);
        link->noteFrame(TrafficDirection::in, kConfirm);
        link->noteFrame(TrafficDirection::in, kBadCrc, true);
    }

    // A role without a value turns into an empty string here, so comparing with QString() means
    // "no colour set" for ColourRole.
    QString cell(int row, TrafficListModel::Role role)
    {
        return presenter.rows()->data(presenter.rows()->index(row), role).toString();
    }
    QStringList messages()
    {
        QStringList out;
        for (int row = 0; row < presenter.rows()->rowCount(); ++row)
            out << cell(row, TrafficListModel::MessageRole);
        return out;
    }
    // Finds the counter by its label. An unknown label gives "none", which no expected value
    // matches, while a misspelt field gives an empty string and would pass for "no colour".
    QString counter(const QString &label, const char *field)
    {
        for (const QVariant &c : presenter.counters()) {
            if (c.toMap()[QStringLiteral("label")] == label)
                return c.toMap()[QString::fromLatin1(field)].toString();
        }
        return QStringLiteral("none");
    }
};

} // namespace

// Every slot makes its own View, so rows, counters and clock time never carry over from one test
// to the next.
class TestTrafficPresenter : public QObject
{
    Q_OBJECT
private slots:
    void listensOnlyWhileOpen()
    {
        View view;
        QVERIFY(view.link->trafficTap());
        view.presenter.setListening(false);
        QVERIFY(!view.link->trafficTap());
        view.traffic();
        // Four batch intervals pass, so the list is empty because nobody listened and not because
        // a batch was still due.
        view.clock.advance(1000);
        QCOMPARE(view.presenter.rows()->rowCount(), 0);
        QCOMPARE(view.presenter.emptyText(), QStringLiteral("No traffic yet"));
        // The counters are the link's: they counted all the same.
        QCOMPARE(view.counter(QStringLiteral("Frames in"), "value"), QStringLiteral("3"));
    }

    // The list takes new entries in batches, a quarter second apart.
    void rowsArriveInBatches()
    {
        View view;
        view.traffic();
        QCOMPARE(view.presenter.rows()->rowCount(), 0);
        // traffic() has used 20 ms, so 229 more bring the clock to 249, one short of the batch.
        // The next single millisecond delivers all four rows together.
        view.clock.advance(250 - 20 - 1);
        QCOMPARE(view.presenter.rows()->rowCount(), 0);
        view.clock.advance(1);
        QCOMPARE(view.messages(),
                 (QStringList{"Read Input Registers start 50 count 21", "Read Input Registers start 50: 1 register",
                              "Subscription Confirmation: Subscribe", "CRC failure"}));
        QCOMPARE(view.cell(1, TrafficListModel::TimeRole), QStringLiteral("0.020"));
        QCOMPARE(view.cell(1, TrafficListModel::DirectionRole), QStringLiteral("in"));
        QCOMPARE(view.cell(2, TrafficListModel::SequenceRole), QStringLiteral("#1"));
        QCOMPARE(view.cell(2, TrafficListModel::ChannelRole), QStringLiteral("BLE Tag"));
        QCOMPARE(view.cell(0, TrafficListModel::ColourRole), QString());
        QCOMPARE(view.cell(3, TrafficListModel::ColourRole), QStringLiteral("#f44336"));
        QCOMPARE(view.cell(2, TrafficListModel::RawRole), QStringLiteral("21 01 00 05 03 02 01 F1 AF"));
        QCOMPARE(view.presenter.statusText(), QStringLiteral("4 shown, the last 10000 kept"));
    }

    void countersStandOutWhenFaultsCome()
    {
        View view;
        view.traffic();
        // The payload is kRead's message with its first byte passed separately. A resend adds a
        // row, index 4, and raises its own counter, but "Frames out" stays at 1.
        view.link->noteEvent(TrafficEvent::resend, 2, Bytes{0x04, 0x00, 0x32, 0x00, 0x15});
        view.clock.advance(250);
        QCOMPARE(view.counter(QStringLiteral("Frames in"), "value"), QStringLiteral("3"));
        QCOMPARE(view.counter(QStringLiteral("Frames out"), "value"), QStringLiteral("1"));
        QCOMPARE(view.counter(QStringLiteral("CRC failures"), "value"), QStringLiteral("1"));
        QCOMPARE(view.counter(QStringLiteral("CRC failures"), "colour"), QStringLiteral("#f44336"));
        QCOMPARE(view.counter(QStringLiteral("Resends"), "value"), QStringLiteral("1"));
        QCOMPARE(view.counter(QStringLiteral("Resends"), "colour"), QStringLiteral("#ff9800"));
        QCOMPARE(view.counter(QStringLiteral("Time-outs"), "value"), QStringLiteral("0"));
        // A fault counter takes its colour once it has counted something; at zero it stays plain.
        QCOMPARE(view.counter(QStringLiteral("Time-outs"), "colour"), QString());
        QCOMPARE(view.cell(4, TrafficListModel::ColourRole), QStringLiteral("#ff9800"));
    }

    void pauseHoldsTheListAndResumeCatchesUp()
    {
        View view;
        view.traffic();
        view.clock.advance(250);
        view.presenter.togglePause();
        QCOMPARE(view.presenter.pauseText(), QStringLiteral("Resume"));
        view.traffic();
        view.clock.advance(1000);
        QCOMPARE(view.presenter.rows()->rowCount(), 4);
        QCOMPARE(view.presenter.statusText(), QStringLiteral("Paused, 4 new not shown. 4 shown, the last 10000 kept"));
        // Filtering a paused list filters what it holds; nothing new comes in.
        view.presenter.setFilterIndex(3);
        QCOMPARE(view.messages(), QStringList{"Subscription Confirmation: Subscribe"});
        view.presenter.setFilterIndex(0);
        // Back on all channels the paused list has its old 4 rows, not 8: changing the filter must
        // not let the held entries in.
        QCOMPARE(view.presenter.rows()->rowCount(), 4);
        view.presenter.togglePause();
        QCOMPARE(view.presenter.pauseText(), QStringLiteral("Pause"));
        // Resuming fills the list at once, 4 held plus 4 waiting, with no clock advance in
        // between.
        QCOMPARE(view.presenter.rows()->rowCount(), 8);
    }

    void filterByChannel_data()
    {
        // The filter number is an index into channelFilters(), so 3 is "BLE Tag". The CRC failure
        // is expected under "all" and under none of the channels tried here.
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all") << 0
                             << QStringList{"Read Input Registers start 50 count 21",
                                            "Read Input Registers start 50: 1 register",
                                            "Subscription Confirmation: Subscribe", "CRC failure"};
        QTest::newRow("modbus") << 1
                                << QStringList{"Read Input Registers start 50 count 21",
                                               "Read Input Registers start 50: 1 register"};
        QTest::newRow("firmware") << 2 << QStringList{};
        QTest::newRow("ble") << 3 << QStringList{"Subscription Confirmation: Subscribe"};
    }
    void filterByChannel()
    {
        View view;
        QCOMPARE(view.presenter.channelFilters(),
                 (QStringList{"All channels", "Modbus", "FW Upgrade", "BLE Tag", "Authentication"}));
        view.traffic();
        view.clock.advance(250);
        QFETCH(int, filter);
        view.presenter.setFilterIndex(filter);
        QTEST(view.messages(), "shown");
        // What comes later is filtered the same way.
        view.traffic();
        view.clock.advance(250);
        QFETCH(QStringList, shown);
        QCOMPARE(view.messages(), shown + shown);
        QCOMPARE(view.presenter.emptyText(),
                 shown.isEmpty() ? QStringLiteral("No traffic on this channel yet") : QString());
    }

    void clearEmptiesTheListNotTheCounters()
    {
        View view;
        view.traffic();
        view.clock.advance(250);
        view.presenter.clear();
        QCOMPARE(view.presenter.rows()->rowCount(), 0);
        QCOMPARE(view.counter(QStringLiteral("Frames in"), "value"), QStringLiteral("3"));
        view.link->noteFrame(TrafficDirection::in, kConfirm);
        view.clock.advance(250);
        // One row, not five: the cleared entries must not come back with the next batch.
        QCOMPARE(view.messages(), QStringList{"Subscription Confirmation: Subscribe"});
    }

    void copyPutsTheSelectionOnTheClipboard()
    {
        View view;
        view.traffic();
        view.clock.advance(250);
        QVERIFY(!view.presenter.canCopy());
        view.presenter.select(2, false);
        // Extends the selection upwards from row 2 to row 1. The copied text still follows list
        // order, not the order of selecting.
        view.presenter.select(1, true);
        QVERIFY(view.presenter.canCopy());
        QCOMPARE(view.presenter.rows()->data(view.presenter.rows()->index(0), TrafficListModel::SelectedRole).toBool(),
                 false);
        QCOMPARE(view.presenter.rows()->data(view.presenter.rows()->index(1), TrafficListModel::SelectedRole).toBool(),
                 true);
        const QString expected = QStringLiteral(
            "     0.020  in   #0    Modbus          Read Input Registers start 50: 1 register\n"
            "     0.020  in   #1    BLE Tag         Subscription Confirmation: Subscribe\n");
        QCOMPARE(view.presenter.selectionText(), expected);
        view.presenter.copySelection();
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        view.presenter.setShowRaw(true);
        // A plain select drops the earlier range, so one row is left, now followed by its raw
        // bytes on a second line.
        view.presenter.select(2, false);
        QCOMPARE(view.presenter.selectionText(),
                 QStringLiteral("     0.020  in   #1    BLE Tag         Subscription Confirmation: Subscribe\n"
                                "            21 01 00 05 03 02 01 F1 AF\n"));
    }

    // A small bound: the oldest rows leave the list with the ring, and their selection with them.
    void theListFollowsTheRingsBound()
    {
        View view(3);
        view.traffic();
        view.clock.advance(250);
        QCOMPARE(view.messages(), (QStringList{"Read Input Registers start 50: 1 register",
                                               "Subscription Confirmation: Subscribe", "CRC failure"}));
        view.presenter.selectAll();
        view.link->noteFrame(TrafficDirection::out, kRead);
        view.link->noteFrame(TrafficDirection::out, kRead);
        view.clock.advance(250);
        QCOMPARE(view.messages(), (QStringList{"CRC failure", "Read Input Registers start 50 count 21",
                                               "Read Input Registers start 50 count 21"}));
        // Of the three selected rows only the CRC failure is still listed, and the two new rows
        // arrive unselected, so the text is a single line.
        QCOMPARE(view.presenter.selectionText().count(QLatin1Char('\n')), 1);
    }
};

// The copy test uses the clipboard, which needs a GUI application object, so the GUI-less main
// would not do.
QTEST_MAIN(TestTrafficPresenter)
#include "test_trafficpresenter.moc"
