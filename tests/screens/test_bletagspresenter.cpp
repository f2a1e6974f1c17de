// What the BLE tags screen shows: the card of each tag kind, the distance estimate, the list
// kept in place as tags dwell and leave, and the message after 5 s.

#include "support/besideprogram.h"
#include "screens/bletagspresenter.h"
#include "support/virtualscheduler.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using T = TwBleTagTypeEnum;

// Tag reports are turned into cards and the cards flattened to text, so one table row covers a tag
// kind with its field labels, placeholders and distance. A second table ties each kind to its
// badge and checks that the named asset file exists. The list tests replace the tags in a
// DeviceState, notify, and count the model's signals to prove that rows are inserted, changed and
// removed singly. The remaining tests run the presenter's timer on a virtual clock, both to its
// end and with the presenter destroyed before it fires.
const Bytes kMac{0xC4, 0x7C, 0x8D, 0x6A, 0x3F, 0x01};
const Bytes kUuid{0xF7, 0x82, 0x6D, 0xA6, 0x4F, 0xA2, 0x4E, 0x98, 0x80, 0x24, 0xBC, 0x5B, 0x71, 0xE0, 0x89, 0x3E};

// Fields other than type, address and event stay as BleTagReport initialises them, so a test sets
// just what it is about. An empty type stands for a tag of no recognised kind.
BleTagReport tag(std::optional<T> type, Bytes mac = kMac)
{
    BleTagReport r;
    r.tagType = type;
    r.macAddress = std::move(mac);
    r.eventType = TwBleTagEventTypeEnum::arrival;
    return r;
}

// "label value" per field, fields by " + ", lines by " / "; then the RSSI box.
QString cardText(const BleTagCardView &card)
{
    QStringList lines;
    for (const auto &line : card.lines) {
        QStringList fields;
        // Label and value are joined with nothing between them, so the blank in "MAC: C4:..." has
        // to come from the card itself.
        for (const BleTagField &f : line)
            fields << f.label + f.value;
        lines << fields.join(QStringLiteral(" + "));
    }
    return lines.join(QStringLiteral(" / "));
}

QString boxText(const BleTagCardView &card)
{
    // The bar appears only if the card has a distance at all: "-70" is a kind without an estimate,
    // while "-79|-" is a kind whose estimate cannot be computed.
    return card.distanceText ? card.rssiText + QLatin1Char('|') + *card.distanceText : card.rssiText;
}

} // namespace

class TestBleTagsPresenter : public QObject
{
    Q_OBJECT
private slots:
    void cards_data()
    {
        QTest::addColumn<BleTagReport>("report");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("box");

        BleTagReport ibeacon = tag(T::ibeacon);
        ibeacon.proximityUuid = kUuid;
        ibeacon.major = 10;
        ibeacon.minor = 7;
        ibeacon.factoryRssi1m = -59;
        ibeacon.averageRssi = -59;
        // One report is altered from row to row. Streaming it into a row copies it, so later
        // changes leave the earlier rows as they were.
        const QString ibeaconText = "MAC: C4:7C:8D:6A:3F:01 / Major: 10 + Minor: 7 / "
                                    "UUID: f7826da6-4fa2-4e98-8024-bc5b71e0893e";
        // The distance is 10^((factory RSSI - average RSSI) / 20): equal values give 10^0 = 1.0 m,
        // and -79 in the next row gives 10^(20/20) = 10.0 m.
        QTest::newRow("iBeacon at 1 m") << ibeacon << "ibeacon" << ibeaconText << "-59|1.0m";
        ibeacon.averageRssi = -79;
        QTest::newRow("iBeacon at 10 m") << ibeacon << "ibeacon" << ibeaconText << "-79|10.0m";
        ibeacon.averageRssi = -65; // 10^(6/20) = 1.995
        QTest::newRow("iBeacon at 2 m") << ibeacon << "ibeacon" << ibeaconText << "-65|2.0m";
        ibeacon.averageRssi = -79;
        ibeacon.factoryRssi1m.reset();
        // Without the factory value only the distance is lost; the measured RSSI is still shown.
        QTest::newRow("iBeacon without factory RSSI") << ibeacon << "ibeacon" << ibeaconText << "-79|-";
        ibeacon.averageRssi.reset();
        ibeacon.factoryRssi1m = -59;
        QTest::newRow("iBeacon without RSSI") << ibeacon << "ibeacon" << ibeaconText << "-|-";
        // Placeholders differ by field: absent major and minor read 0, an absent UUID is blank,
        // and absent RSSI and distance read "-".
        BleTagReport bare = tag(T::ibeacon);
        QTest::newRow("iBeacon without UUID") << bare << "ibeacon"
                                              << "MAC: C4:7C:8D:6A:3F:01 / Major: 0 + Minor: 0 / UUID: "
                                              << "-|-";

        BleTagReport uid = tag(T::eddystoneUid);
        uid.namespaceUuid = {0xED, 0xD1, 0xEB, 0xEA, 0xC0, 0x4E, 0x5D, 0xEF, 0xA0, 0x17};
        uid.instanceUuid = {0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
        // This kind carries its reference at 0 m, so 41 is taken off to get the value at 1 m: -20
        // - 41 = -61, and an average of -61 therefore gives 1.0 m.
        uid.factoryRssi0m = -20;
        uid.averageRssi = -61;
        QTest::newRow("Eddystone UID at 1 m")
            << uid << "eddystoneUid"
            << "MAC: C4:7C:8D:6A:3F:01 / NS: edd1ebeac04e5defa017 / Instance: 0b0c0d0e0f10"
            << "-61|1.0m";
        uid.averageRssi = -71; // 10^((-20 - 41 + 71) / 20) = 3.162
        QTest::newRow("Eddystone UID at 3.2 m")
            << uid << "eddystoneUid"
            << "MAC: C4:7C:8D:6A:3F:01 / NS: edd1ebeac04e5defa017 / Instance: 0b0c0d0e0f10"
            << "-71|3.2m";
        uid.averageRssi = -61;
        // Clearing the reference removes the distance but not the RSSI, and empty identifiers
        // leave their labels standing with a blank value.
        uid.factoryRssi0m.reset();
        uid.namespaceUuid.clear();
        uid.instanceUuid.clear();
        QTest::newRow("Eddystone UID, nothing but the MAC") << uid << "eddystoneUid"
                                                            << "MAC: C4:7C:8D:6A:3F:01 / NS:  / Instance: "
                                                            << "-61|-";

        BleTagReport tlm = tag(T::eddystoneTlm);
        // The values are chosen to fix the formats: one decimal for uptime and temperature, three
        // for voltage, none for the count, and a minus sign kept on -0.5.
        tlm.uptimeSeconds = 3600;
        tlm.batteryVoltage = 3.0;
        tlm.advCount = 48210;
        tlm.temperature = -0.5;
        tlm.averageRssi = -70;
        QTest::newRow("Eddystone TLM")
            << tlm << "eddystoneTlm"
            << "MAC: C4:7C:8D:6A:3F:01 / Uptime: 3600.0 + Voltage: 3.000 / Count: 48210 + Temp: -0.5"
            << "-70";
        // Absent uptime and count are blank, whereas absent voltage and temperature show "-".
        QTest::newRow("Eddystone TLM without entries")
            << tag(T::eddystoneTlm) << "eddystoneTlm"
            << "MAC: C4:7C:8D:6A:3F:01 / Uptime:  + Voltage: - / Count:  + Temp: -"
            << "-";

        BleTagReport lamp = tag(T::varerLamp);
        lamp.name = QStringLiteral("Lamp B2-14");
        lamp.averageRssi = -55;
        QTest::newRow("VARER Lamp") << lamp << "varerLamp"
                                    << "MAC: C4:7C:8D:6A:3F:01 / Name: Lamp B2-14"
                                    << "-55";
        QTest::newRow("VARER Tag without a name") << tag(T::varerTag) << "varerTag"
                                                  << "MAC: C4:7C:8D:6A:3F:01 / Name: "
                                                  << "-";
        QTest::newRow("no tag type") << tag(std::nullopt) << "generic"
                                     << "MAC: C4:7C:8D:6A:3F:01"
                                     << "-";

        // A MAC or UUID that cannot be formatted whole shows what came and "-" for the rest.
        QTest::newRow("MAC of two bytes") << tag(T::varerTag, {0xC4, 0x7C}) << "varerTag"
                                          << "MAC: C4:7C:-:-:-:- / Name: "
                                          << "-";
        // An empty address collapses to a single "-", unlike the two-byte address above, where
        // each of the four missing bytes gets its own.
        QTest::newRow("no MAC") << tag(std::nullopt, {}) << "generic"
                                << "MAC: -"
                                << "-";
        // Too few bytes are printed as plain hex followed by " -" to mark that the rest is
        // missing.
        BleTagReport shortUuid = tag(T::ibeacon);
        shortUuid.proximityUuid = {0xF7, 0x82, 0x6D};
        QTest::newRow("UUID of three bytes") << shortUuid << "ibeacon"
                                             << "MAC: C4:7C:8D:6A:3F:01 / Major: 0 + Minor: 0 / UUID: f7826d -"
                                             << "-|-";
        // One byte too many: the 17 bytes are printed as unbroken hex, without the 8-4-4-4-12
        // grouping that a 16-byte value gets.
        BleTagReport longUuid = tag(T::ibeacon);
        longUuid.proximityUuid = kUuid;
        longUuid.proximityUuid.push_back(0xAA);
        QTest::newRow("UUID of seventeen bytes")
            << longUuid << "ibeacon"
            << "MAC: C4:7C:8D:6A:3F:01 / Major: 0 + Minor: 0 / UUID: f7826da64fa24e988024bc5b71e0893eaa"
            << "-|-";
    }
    void cards()
    {
        QFETCH(BleTagReport, report);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, box);
        const BleTagCardView card = bleTagCard(report);
        QCOMPARE(card.kind, kind);
        QCOMPARE(cardText(card), text);
        QCOMPARE(boxText(card), box);
    }

    // Each kind has either an image or an icon, never both, and only the two Eddystone images are
    // tinted.
    void badges_data()
    {
        QTest::addColumn<std::optional<T>>("type");
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("tinted");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("description");
        QTest::newRow("iBeacon") << std::optional<T>(T::ibeacon) << "assets/ibeacon-logo.svg" << false << ""
                                 << "iBeacon Logo";
        QTest::newRow("UID") << std::optional<T>(T::eddystoneUid) << "assets/EddyStone_final-02-UID.svg" << true << ""
                             << "Eddystone UID Logo";
        QTest::newRow("TLM") << std::optional<T>(T::eddystoneTlm) << "assets/EddyStone_final-02-TLM.svg" << true << ""
                             << "Eddystone TLM Logo";
        QTest::newRow("lamp") << std::optional<T>(T::varerLamp) << "" << false << "lamp"
                              << "VARER Lamp";
        QTest::newRow("tag") << std::optional<T>(T::varerTag) << "" << false << "tags"
                             << "VARER Tag";
        QTest::newRow("generic") << std::optional<T>() << "" << false << "ble-device"
                                 << "BLE device";
    }
    void badges()
    {
        QFETCH(std::optional<T>, type);
        QFETCH(QString, image);
        QFETCH(bool, tinted);
        QFETCH(QString, icon);
        QFETCH(QString, description);
        const BleTagCardView card = bleTagCard(tag(type));
        QCOMPARE(card.badgeImage, image);
        QCOMPARE(card.badgeTinted, tinted);
        QCOMPARE(card.badgeIcon, icon);
        QCOMPARE(card.badgeDescription, description);
        // mid(7) drops the leading "assets/", since TW_ASSETS_DIR already stands for that folder.
        // An image path with another prefix would be cut wrongly here.
        if (!image.isEmpty())
            QVERIFY2(QFile::exists(besideProgram(TW_ASSETS_DIR) + QLatin1Char('/') + image.mid(7)), qPrintable(image));
        if (!icon.isEmpty())
            QVERIFY2(QFile::exists(besideProgram(TW_ASSETS_DIR) + QStringLiteral("/icons/") + icon + ".svg"),
                     qPrintable(icon));
    }

    // Rows change in place: the list view keeps its delegates and its scroll position.
    void listChangesInPlace()
    {
        VirtualScheduler clock;
        DeviceState state;
        BleTagsPresenter presenter(clock);
        presenter.setDevice(&state);
        BleTagListModel &model = *presenter.tags();
        // The spies are attached before the first tags arrive and never cleared, so the counts
        // below are running totals.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // The last two characters of the address are its last byte in hex, enough to tell A1, B2
        // and C3 apart.
        auto macs = [&] {
            QStringList out;
            for (int i = 0; i < model.rowCount(); ++i)
                out << model.data(model.index(i), BleTagListModel::MacRole).toString().right(2);
            return out;
        };
        // The reports are taken by value, so editing a, b or c afterwards reaches the state only
        // with the next show().
        auto show = [&](std::vector<BleTagReport> tags) {
            state.network.ble.tags = std::move(tags);
            state.notify();
        };
        BleTagReport a = tag(T::ibeacon, {1, 1, 1, 1, 1, 0xA1});
        BleTagReport b = tag(T::varerLamp, {1, 1, 1, 1, 1, 0xB2});
        BleTagReport c = tag(T::eddystoneUid, {1, 1, 1, 1, 1, 0xC3});
        QVERIFY(presenter.empty());

        show({a, b, c});
        QCOMPARE(macs(), (QStringList{"A1", "B2", "C3"}));
        // Three signals for three tags: each row is announced on its own.
        QCOMPARE(inserted.size(), 3);
        QVERIFY(!presenter.empty());

        b.averageRssi = -66; // a dwell
        show({a, b, c});
        QCOMPARE(changed.size(), 1);
        // The first argument of dataChanged is the top left index; only row 1, the tag that dwelt,
        // may be touched.
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(model.data(model.index(1), BleTagListModel::RssiRole).toString(), QStringLiteral("-66"));
        // An identical list must be recognised as such by comparing the reports, otherwise each
        // notify() would refresh every card.
        show({a, b, c}); // nothing new: nothing signalled
        QCOMPARE(changed.size(), 1);

        show({a, c}); // b departs
        QCOMPARE(macs(), (QStringList{"A1", "C3"}));
        QCOMPARE(removed.size(), 1);
        // rowsRemoved carries parent, first and last, so argument 1 is the first removed row.
        QCOMPARE(removed.at(0).at(1).toInt(), 1);

        show({a, c, b}); // b is back, at the end
        QCOMPARE(macs(), (QStringList{"A1", "C3", "B2"}));
        // Three initial insertions plus one for the returning tag; a and c stay in their rows.
        QCOMPARE(inserted.size(), 4);
        // Checked before the list is emptied, so the test leaves open whether clearing it resets
        // the model.
        QCOMPARE(reset.size(), 0);

        show({}); // the tab was opened again
        QVERIFY(presenter.empty());
        QCOMPARE(model.rowCount(), 0);
    }

    void noTagsMessageAfterFiveSeconds()
    {
        VirtualScheduler clock;
        DeviceState state;
        BleTagsPresenter presenter(clock);
        presenter.setDevice(&state);
        QSignalSpy changed(&presenter, &ScreenPresenter::changed);
        QCOMPARE(presenter.message(), QString());
        // 4999 ms and then 1 ms more pin the deadline to the millisecond: a timer that fires early
        // fails here, a late one fails after the second step.
        clock.advance(4999);
        QCOMPARE(presenter.message(), QString());
        QCOMPARE(changed.size(), 0);
        clock.advance(1);
        QCOMPARE(presenter.message(), QStringLiteral("No tags in range"));
        QCOMPARE(changed.size(), 1);
        // Tags coming and going do not take it back.
        state.network.ble.tags = {tag(T::ibeacon)};
        state.notify();
        state.network.ble.tags.clear();
        state.notify();
        QCOMPARE(presenter.message(), QStringLiteral("No tags in range"));
        // Nothing may stay armed: the timer runs once and tag changes do not start it again.
        QCOMPARE(clock.armedCount(), std::size_t(0));
    }

    void discardedBeforeFiveSeconds()
    {
        VirtualScheduler clock;
        {
            // The presenter arms its timer on construction, and leaving this scope destroys it
            // with the deadline still ahead.
            BleTagsPresenter presenter(clock);
        }
        // The destructor must have cancelled the timer. Advancing past 5 s afterwards would run
        // any callback left behind on a presenter that no longer exists.
        QCOMPARE(clock.armedCount(), std::size_t(0));
        clock.advance(10'000);
    }
};

QTEST_GUILESS_MAIN(TestBleTagsPresenter)
#include "test_bletagspresenter.moc"
