/*
 * Checks the decisions the workspace takes from a device's record: which tabs to show, which
 * screen to open, what the alarm indicator, title and drawer header say, and whether the unit or
 * its power source has changed. Apart from titleAndHeader these are table tests: a slot ending in
 * _data lays out the rows, and the slot of the same name runs once for each row, fetches the
 * columns by name and compares. Nothing here needs signals or an event loop.
 */
#include "app/workspacedecisions.h"
#include "model/devicestate.h"

#include <QTest>

namespace {

// A record as a serial unit reports it, shaped by a few table columns.
struct Unit
{
    // The table rows fill these fields by position, so adding or moving one changes what the
    // existing rows mean.
    TwProductFamilyEnum family = TwProductFamilyEnum::bda;
    TwMainPowerSource power = TwMainPowerSource::main;
    bool updateRequired = false;
    // Three states: fitted, not fitted, and not reported when empty. The rows expect the last two
    // to hide a tab alike.
    std::optional<bool> ethernet;
    std::optional<bool> ble;
    std::vector<TwFittedOptions> options;
};

// Writes a Unit's fields to the places in the record where the decisions look for them.
void fill(DeviceState &state, const Unit &unit)
{
    state.demo = false;
    state.family = unit.family;
    // The same part number for each row, whatever its family, so differences between the rows'
    // tabs come from the fields the row sets and not from this one.
    state.unit.identity.partNumber = QStringLiteral("MERLO-MX-V75");
    state.unit.identity.mainPowerSource = unit.power;
    state.firmwareUpdateRequired = unit.updateRequired;
    state.network.ethernet.ethSwitch.ethernetPresent = unit.ethernet;
    state.network.ble.blePresent = unit.ble;
    state.unit.identity.fittedOptions = unit.options;
}

} // namespace

// Lets Unit be a column type. It stands outside the anonymous namespace because the macro
// specialises a Qt template and must be used at global scope.
Q_DECLARE_METATYPE(Unit)

class TestWorkspaceDecisions : public QObject
{
    Q_OBJECT
private slots:
    void tabs_data()
    {
        QTest::addColumn<Unit>("unit");
        // Positions in kWorkspaceTabs, so 1 is Amplifier, 2 Network, 3 BLE tags, 5 VHF diagnostics
        // and 7 Bluetooth.
        QTest::addColumn<std::vector<int>>("tabs");
        QTest::addColumn<NetappScreenId>("initial");
        using F = TwProductFamilyEnum;
        using P = TwMainPowerSource;
        using O = TwFittedOptions;
        // The base set for a bda. The rows below add 2 for Ethernet, 3 and 7 for BLE, and 5 for
        // the vhfPass option.
        QTest::newRow("bda, nothing optional") << Unit{F::bda, P::main, false, std::nullopt, std::nullopt, {}}
                                               << std::vector<int>{0, 1, 4, 6, 8, 9} << NetappScreenId::overview;
        QTest::newRow("bda, false flags") << Unit{F::bda, P::main, false, false, false, {}}
                                          << std::vector<int>{0, 1, 4, 6, 8, 9} << NetappScreenId::overview;
        QTest::newRow("Ethernet fitted, BLE absent")
            << Unit{F::bda, P::main, false, true, std::nullopt, {}} << std::vector<int>{0, 1, 2, 4, 6, 8, 9}
            << NetappScreenId::overview;
        QTest::newRow("Ethernet fitted, BLE false")
            << Unit{F::bda, P::main, false, true, false, {}} << std::vector<int>{0, 1, 2, 4, 6, 8, 9}
            << NetappScreenId::overview;
        QTest::newRow("BLE fitted, Ethernet absent")
            << Unit{F::bda, P::main, false, std::nullopt, true, {}} << std::vector<int>{0, 1, 3, 4, 6, 7, 8, 9}
            << NetappScreenId::overview;
        QTest::newRow("everything fitted")
            << Unit{F::bda, P::main, false, true, true, {O::vhfPass}} << std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}
            << NetappScreenId::overview;
        // BLE keeps 3 and 7, vhfPass keeps 5, and 2 is missing for want of Ethernet; the missing 1
        // is the family's doing.
        QTest::newRow("tk2Sv2 has no Amplifier")
            << Unit{F::tk2Sv2, P::main, false, false, true, {O::vhfPass}} << std::vector<int>{0, 3, 4, 5, 6, 7, 8, 9}
            << NetappScreenId::overview;
        // A required update outranks everything fitted: the other tabs go and Firmware is the
        // screen that opens.
        QTest::newRow("old firmware: only Firmware")
            << Unit{F::bda, P::main, true, true, true, {O::vhfPass}} << std::vector<int>{9} << NetappScreenId::firmware;
        // USB power cuts an mx2 down to Alarms, Maintenance and Firmware even with Ethernet, BLE
        // and vhfPass fitted.
        QTest::newRow("mx2 on USB") << Unit{F::mx2, P::usb, false, true, true, {O::vhfPass}}
                                    << std::vector<int>{4, 8, 9} << NetappScreenId::maintenance;
        // Unknown power restricts the tabs just as USB does, but only USB moves the opening screen
        // to Maintenance.
        QTest::newRow("mx2 on unknown power: restricted, opens Overview")
            << Unit{F::mx2, P::unknown, false, std::nullopt, std::nullopt, {}} << std::vector<int>{4, 8, 9}
            << NetappScreenId::overview;
        // Both restrictions apply, and the firmware one wins: 4 and 8 go as well.
        QTest::newRow("mx2 on USB with old firmware") << Unit{F::mx2, P::usb, true, std::nullopt, std::nullopt, {}}
                                                      << std::vector<int>{9} << NetappScreenId::firmware;
        // On mains an mx2 has the base set of a bda, so the restriction comes from the power
        // source and not from the family alone.
        QTest::newRow("mx2 on mains") << Unit{F::mx2, P::main, false, std::nullopt, std::nullopt, {}}
                                      << std::vector<int>{0, 1, 4, 6, 8, 9} << NetappScreenId::overview;
    }
    void tabs()
    {
        QFETCH(Unit, unit);
        QFETCH(std::vector<int>, tabs);
        QFETCH(NetappScreenId, initial);
        DeviceState state;
        fill(state, unit);
        // Compared as a whole vector, so the order of the tabs counts as well as their presence.
        QCOMPARE(visibleTabs(state), tabs);
        QCOMPARE(initialScreen(state), initial);
    }

    void indicator_data()
    {
        QTest::addColumn<std::optional<bool>>("critical");
        QTest::addColumn<std::optional<bool>>("major");
        QTest::addColumn<std::optional<bool>>("minor");
        QTest::addColumn<AlarmIndicator>("indicator");
        // A flag that has not been reported counts the same as false, so three absent flags show
        // no indicator.
        const std::optional<bool> absent;
        QTest::newRow("none") << absent << absent << absent << AlarmIndicator::none;
        QTest::newRow("all false") << std::optional(false) << std::optional(false) << std::optional(false)
                                   << AlarmIndicator::none;
        QTest::newRow("minor only") << absent << absent << std::optional(true) << AlarmIndicator::minor;
        // Lower severities may be set at the same time; the highest one set decides.
        QTest::newRow("major beats minor")
            << absent << std::optional(true) << std::optional(true) << AlarmIndicator::major;
        QTest::newRow("critical beats all")
            << std::optional(true) << std::optional(true) << std::optional(true) << AlarmIndicator::critical;
    }
    void indicator()
    {
        QFETCH(std::optional<bool>, critical);
        QFETCH(std::optional<bool>, major);
        QFETCH(std::optional<bool>, minor);
        QFETCH(AlarmIndicator, indicator);
        DeviceState state;
        state.unit.alarms.criticalPresent = critical;
        state.unit.alarms.majorPresent = major;
        state.unit.alarms.minorPresent = minor;
        QCOMPARE(alarmIndicator(state), indicator);
    }

    void titleAndHeader()
    {
        DeviceState state;
        state.demo = true;
        state.productName = QStringLiteral("Coaxer");
        state.unit.identity.partNumber = QStringLiteral("MERLO-MX-V75");
        // Index 4 is Alarms in the tab table, and the prefix comes from the demo flag; the real
        // unit further down has none.
        QCOMPARE(workspaceTitle(state, 4), QStringLiteral("DEMO - Alarms"));
        QCOMPARE(drawerHeaderName(state), QStringLiteral("Coaxer"));
        // An empty device name does not count as a name, so the header stays with the product's.
        state.unit.identity.deviceName = QString();
        QCOMPARE(drawerHeaderName(state), QStringLiteral("Coaxer"));
        state.unit.identity.deviceName = QStringLiteral("Tunnel-7");
        QCOMPARE(drawerHeaderName(state), QStringLiteral("Tunnel-7"));

        // A real unit is named by the product type of its part number.
        DeviceState real;
        real.demo = false;
        real.unit.identity.partNumber = QStringLiteral("KV480-SV2-DC");
        QCOMPARE(workspaceTitle(real, 0), QStringLiteral("Overview"));
        QCOMPARE(drawerHeaderName(real), QStringLiteral("Relayer2"));
    }

    void uniqueId_data()
    {
        QTest::addColumn<std::vector<std::optional<int>>>("current");
        QTest::addColumn<std::vector<std::optional<int>>>("saved");
        QTest::addColumn<bool>("changed");
        using V = std::vector<std::optional<int>>;
        const V id{1, 2, 3, 4, 5, 6};
        QTest::newRow("same") << id << id << false;
        // A single differing byte, 7 against 6, is enough.
        QTest::newRow("different") << V{1, 2, 3, 4, 5, 7} << id << true;
        // V(6) in parentheses is six empty elements, whereas V{6} would be one element holding the
        // number 6. With no saved id there is nothing to differ from.
        QTest::newRow("saved not taken yet") << id << V(6) << false;
        // A byte not yet read is not taken for a difference, so an id still being read does not
        // look like another unit.
        QTest::newRow("current has an absent byte") << V{1, 2, std::nullopt, 4, 5, 6} << id << false;
        // The lengths differ, five against six, but no value is known on either side, so no change
        // is reported.
        QTest::newRow("fresh record") << V(5) << V(6) << false;
    }
    void uniqueId()
    {
        QFETCH(std::vector<std::optional<int>>, current);
        QFETCH(std::vector<std::optional<int>>, saved);
        QFETCH(bool, changed);
        DeviceState state;
        state.unit.identity.uniqueId = current;
        // Copied over the existing elements without making room, so a row's saved id must not be
        // longer than savedUniqueId; the rows all give six.
        std::copy(saved.begin(), saved.end(), state.savedUniqueId.begin());
        QCOMPARE(uniqueIdChanged(state), changed);
    }

    void powerSource_data()
    {
        QTest::addColumn<TwMainPowerSource>("saved");
        QTest::addColumn<TwMainPowerSource>("current");
        QTest::addColumn<bool>("changed");
        using P = TwMainPowerSource;
        // Only a move between two known sources is a change. Unknown on either side, as in the
        // third and fourth rows, is not, so a source that is merely unread does not count as a
        // switch.
        QTest::newRow("main to usb") << P::main << P::usb << true;
        QTest::newRow("usb to main") << P::usb << P::main << true;
        QTest::newRow("unknown to usb") << P::unknown << P::usb << false;
        QTest::newRow("main to unknown") << P::main << P::unknown << false;
        QTest::newRow("main to main") << P::main << P::main << false;
    }
    void powerSource()
    {
        QFETCH(TwMainPowerSource, saved);
        QFETCH(TwMainPowerSource, current);
        QFETCH(bool, changed);
        QCOMPARE(powerSourceChanged(saved, current), changed);
    }
};

// Creates no application object; a test that comes to need timers or an event loop needs another
// main macro.
QTEST_APPLESS_MAIN(TestWorkspaceDecisions)
#include "test_workspacedecisions.moc"
