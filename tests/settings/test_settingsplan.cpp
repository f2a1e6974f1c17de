/*
 * Checks the way from a settings file to a unit, on DeviceState records and without a device.
 * planSettings compares the file with a target record and returns a row per setting, the grouped
 * writes and a refusal text; setPending then puts a planned write into the record's pending
 * fields. Further tests cover holdsValue, which judges a value against what the unit holds, and
 * settingsUnavailableReason, which says why a unit takes no settings at all. Source and target
 * both start from fillSettingsUnit, so a plan contains only what a case changed on one side or the
 * other.
 */
#include "settings/settingsavailability.h"
#include "settings/settingsplan.h"
#include "settingsunit.h"

#include <QTest>

// Makes both enums known to Qt's meta-type system, through which the typed test columns pass; the
// macro has to stand outside any class or namespace.
Q_DECLARE_METATYPE(TwProductFamilyEnum)
Q_DECLARE_METATYPE(TwMainPowerSource)

// What applying a settings file to a unit would do. The file is saved from one mx2 unit and
// edited; the target is another record, changed as each case says.
class TestSettingsPlan : public QObject
{
    Q_OBJECT

    static void changeTarget(DeviceState &target, const QString &change)
    {
        // An unknown change has to fail, or a misspelt row would quietly test an untouched target.
        // QFAIL leaves only this helper: the failure is recorded, but the calling test runs on.
        // The base frequency is set in hertz here, while the file gives the pilot frequency in
        // MHz.
        if (change == QLatin1String("other serial"))
            target.unit.identity.serialNumber = QStringLiteral("MX24039999");
        else if (change == QLatin1String("uplink base 150 MHz"))
            target.network.vhf.uplinkBaseFrequency = 150e6;
        else if (change == QLatin1String("TX power max 10"))
            target.network.vhf.txPowerMaximum = 10.0;
        else if (change == QLatin1String("tk2Sv2"))
            target.family = TwProductFamilyEnum::tk2Sv2; // no amplifier screen
        else
            QFAIL(qPrintable(change));
    }

    static void changeFile(SettingsFile &file, const QString &edit)
    {
        // Splits at the first equals sign, and the second part keeps any later ones: "name=Bay 9"
        // gives name and "Bay 9".
        const QString name = edit.section(QLatin1Char('='), 0, 0);
        const QString text = edit.section(QLatin1Char('='), 1);
        bool isNumber = false;
        const double number = text.toDouble(&isNumber);
        // The JSON type follows from the look of the text: "true" becomes a flag, "500" a number
        // and "Bay_9" a text. A name made only of digits would therefore become a number.
        const QJsonValue value = text == QLatin1String("true")    ? QJsonValue(true)
                                 : text == QLatin1String("false") ? QJsonValue(false)
                                 : isNumber                       ? QJsonValue(number)
                                                                  : QJsonValue(text);
        // Only a setting the file already holds is edited; for any other name the file stays as it
        // was.
        for (auto &[key, v] : file.values) {
            if (key == name)
                v = value;
        }
    }

    static QString code(const PlanRow &row)
    {
        // A write row whose value already matches the unit yields "with": it is sent only because
        // a partner in the same write differs. Unchanged rows yield an empty text, which plans()
        // uses to skip them. With no default label, compilers can warn when an enumerator is added
        // and not handled.
        switch (row.action) {
        case PlanAction::unchanged:
            return QString();
        case PlanAction::write:
            return row.differs ? QStringLiteral("write") : QStringLiteral("with");
        case PlanAction::unitSpecific:
            return QStringLiteral("own");
        case PlanAction::notOnUnit:
            return QStringLiteral("absent");
        case PlanAction::refused:
            return QStringLiteral("refused");
        }
        return QString();
    }

private slots:
    void plans_data()
    {
        QTest::addColumn<QStringList>("fileEdits");
        QTest::addColumn<QStringList>("targetChanges");
        QTest::addColumn<bool>("includeUnitSpecific");
        QTest::addColumn<bool>("allowOtherFamily");
        // Each row that is not unchanged, "setting:what"; the writes, settings of one write joined by "+".
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("refusal");
        const QStringList none;
        const QStringList otherSerial{QStringLiteral("other serial")};
        QTest::newRow("the same unit, nothing differs") << none << none << false << false << none << none << "";
        QTest::newRow("a value differs") << QStringList{"gain-floor=8.5"} << none << false << false
                                         << QStringList{"gain-floor:write"} << QStringList{"gain-floor"} << "";
        // The edit puts the number 10 into the file and the unit holds 10.0; they compare by
        // value, so no write is planned.
        QTest::newRow("a whole number for the real the unit holds")
            << QStringList{"vhf-tx-power=10"} << none << false << false << none << none << "";
        // Only the interval differs from the unit's 1000, but both settings travel in one write,
        // so the matching flag is sent too.
        QTest::newRow("interval goes with advertising") << QStringList{"beacon-interval=500"} << none << false << false
                                                        << QStringList{"beacon-interval:write", "beacon-enabled:with"}
                                                        << QStringList{"beacon-interval+beacon-enabled"} << "";
        QTest::newRow("pilot and its frequency in one write")
            << QStringList{"pilot=false", "pilot-frequency=155.5"} << none << false << false
            << QStringList{"pilot:write", "pilot-frequency:write"} << QStringList{"pilot+pilot-frequency"} << "";
        // Rows keep the table order, with name before beacon-minor, while the writes put the name
        // at the end. The two expected lists differ in order for that reason.
        QTest::newRow("the same unit: its name is written, last")
            << QStringList{"name=Bay_9", "gain-floor=8.5", "beacon-minor=3"} << none << false << false
            << QStringList{"gain-floor:write", "name:write", "beacon-minor:write"}
            << QStringList{"gain-floor", "beacon-minor", "name"} << "";
        // A different serial number marks the target as another unit, so its name, minor and major
        // stay its own and only the gain floor is written.
        QTest::newRow("another unit keeps its name and beacon identity")
            << QStringList{"name=Bay_9", "beacon-minor=3", "beacon-major=4", "gain-floor=8.5"} << otherSerial << false
            << false << QStringList{"gain-floor:write", "name:own", "beacon-minor:own", "beacon-major:own"}
            << QStringList{"gain-floor"} << "";
        // Setting includeUnitSpecific lifts that restraint. The major number is equal on both
        // sides and so gets no row.
        QTest::newRow("another unit, asked to take them")
            << QStringList{"name=Bay_9", "beacon-minor=3"} << otherSerial << true << false
            << QStringList{"name:write", "beacon-minor:write"} << QStringList{"beacon-minor", "name"} << "";
        // The target's channel 200 now means 150 + 200 x 0.0125 = 152.5 MHz, while the file asks
        // for 157.5. The frequency therefore differs although neither the file nor the channel was
        // edited.
        QTest::newRow("pilot frequency onto another base")
            << none << QStringList{"uplink base 150 MHz"} << false << false
            << QStringList{"pilot:with", "pilot-frequency:write"} << QStringList{"pilot+pilot-frequency"} << "";
        // One refused setting empties the whole list of writes: the gain floor keeps its write
        // row, yet nothing would be sent. The limit is the target's own maximum, not that of the
        // unit the file came from.
        QTest::newRow("TX power above the target's own maximum")
            << QStringList{"vhf-tx-power=12.5", "gain-floor=8.5"} << QStringList{"TX power max 10"} << false << false
            << QStringList{"gain-floor:write", "vhf-tx-power:refused"} << none
            << "s.json: vhf-tx-power = 12.5 is refused for this unit (-10.0 .. 10.0)";
        // 157.51 lies 2.51 MHz above the 155 MHz base, which is 200.8 steps of 0.0125 and so no
        // whole channel.
        QTest::newRow("pilot off the raster")
            << QStringList{"pilot-frequency=157.51"} << none << false << false << QStringList{"pilot-frequency:refused"}
            << none
            << "s.json: pilot-frequency = 157.51 is refused for this unit (155.0 .. 170.0, in 0.0125 increments)";
        QTest::newRow("a name the row refuses")
            << QStringList{"name=Bay 9"} << none << false << false << QStringList{"name:refused"} << none
            << "s.json: name = Bay 9 is refused for this unit (Name has invalid characters (Only A-Z,a-z,-,_ and "
               "0-9 allowed))";
        // The family mismatch alone refuses the plan, yet the rows are still worked out, so the
        // gain floor shows as absent.
        QTest::newRow("another family") << QStringList{"gain-floor=8.5"} << QStringList{"tk2Sv2"} << false << false
                                        << QStringList{"gain-floor:absent"} << none
                                        << "s.json: saved from a unit of the family mx2; this unit is of the family "
                                           "tk2Sv2";
        // Once the other family is allowed, a setting the unit lacks is skipped and does not block
        // the rest.
        QTest::newRow("another family, allowed: what it lacks is skipped")
            << QStringList{"gain-floor=8.5", "vhf-tx-power=12.0"} << QStringList{"tk2Sv2"} << false << true
            << QStringList{"gain-floor:absent", "vhf-tx-power:write"} << QStringList{"vhf-tx-power"} << "";
    }

    void plans()
    {
        QFETCH(QStringList, fileEdits);
        QFETCH(QStringList, targetChanges);
        QFETCH(bool, includeUnitSpecific);
        QFETCH(bool, allowOtherFamily);
        DeviceState source;
        fillSettingsUnit(source);
        SettingsFile file = settingsOf(source, QDateTime::currentDateTimeUtc());
        // Edits come after settingsOf, so they change the file alone and leave the source record
        // as it was filled.
        for (const QString &edit : fileEdits)
            changeFile(file, edit);
        DeviceState target;
        fillSettingsUnit(target);
        for (const QString &change : targetChanges)
            changeTarget(target, change);

        const SettingsPlan plan = planSettings(file, QStringLiteral("s.json"), target,
                                               PlanOptions{includeUnitSpecific, allowOtherFamily});
        QStringList rows;
        for (const PlanRow &row : plan.rows) {
            if (!code(row).isEmpty())
                rows << QString::fromLatin1(row.setting->name) + u':' + code(row);
        }
        QStringList writes;
        // Each write becomes one string, its setting names joined in the order they are sent, so
        // the grouping is compared as well as the content.
        for (const PlannedWrite &write : plan.writes) {
            QStringList names;
            for (const auto &[setting, text] : write.values)
                names << QString::fromLatin1(setting->name);
            writes << names.join(u'+');
        }
        QTEST(rows, "rows");
        QTEST(writes, "writes");
        QTEST(plan.refusal, "refusal");
    }

    void pilotFrequencyBecomesTheTargetsChannel()
    {
        DeviceState source;
        fillSettingsUnit(source); // 157.5 MHz: channel 200 above 155 MHz
        const SettingsFile file = settingsOf(source, QDateTime::currentDateTimeUtc());
        DeviceState target;
        fillSettingsUnit(target);
        // Moving the base down by 5 MHz moves the same frequency up by 400 channels.
        target.network.vhf.uplinkBaseFrequency = 150e6;
        const SettingsPlan plan = planSettings(file, QStringLiteral("s.json"), target, {});
        // Checked before front(), which must not be called on an empty list.
        QCOMPARE(plan.writes.size(), std::size_t(1));
        setPending(target, plan.writes.front());
        // (157.5 - 150) / 0.0125 = 600. Copying the source's channel number 200 would have tuned
        // the target to 152.5 MHz.
        QCOMPARE(target.network.vhf.pendingPilotChannel, std::optional<int>(600));
        QCOMPARE(target.network.vhf.pendingPilotEnabled, std::optional<bool>(true));
    }

    void aPartnerTheFileLeavesOutKeepsTheUnitsValue()
    {
        DeviceState source;
        fillSettingsUnit(source);
        SettingsFile file = settingsOf(source, QDateTime::currentDateTimeUtc());
        // With the flag gone from the file, the write it shares with the interval has to take the
        // flag from somewhere else.
        std::erase_if(file.values, [](const auto &v) { return v.first == QLatin1String("beacon-enabled"); });
        changeFile(file, QStringLiteral("beacon-interval=250"));
        DeviceState target;
        fillSettingsUnit(target);
        // Set against the source's true, so the result shows which side the flag was taken from.
        target.network.ble.beacon.advertisingEnabled = false;
        const SettingsPlan plan = planSettings(file, QStringLiteral("s.json"), target, {});
        QCOMPARE(plan.writes.size(), std::size_t(1));
        setPending(target, plan.writes.front());
        QCOMPARE(target.network.ble.beacon.pendingAdvertisingInterval, std::optional<int>(250));
        // The unit's own false goes along with the new interval; true here would mean that
        // changing the interval had also switched advertising on.
        QCOMPARE(target.network.ble.beacon.pendingAdvertisingEnabled, std::optional<bool>(false));
    }

    void readBackIsJudgedInTheUnitsResolution_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("holds");
        QTest::newRow("same real") << "gain-floor"
                                   << "10.0" << true;
        QTest::newRow("another real") << "gain-floor"
                                      << "10.1" << false;
        QTest::newRow("pilot frequency") << "pilot-frequency"
                                         << "157.5" << true;
        // One step of 0.0125 MHz up, channel 201 instead of 200, is the smallest difference a
        // pilot frequency can have and must already count as another value.
        QTest::newRow("next channel") << "pilot-frequency"
                                      << "157.5125" << false;
        QTest::newRow("flag") << "pilot"
                              << "off" << false;
        QTest::newRow("name") << "name"
                              << "Shaft_4_level_2" << true;
        QTest::newRow("name, other case") << "name"
                                          << "shaft_4_level_2" << false;
        QTest::newRow("whole number") << "beacon-minor"
                                      << "7" << true;
    }

    void readBackIsJudgedInTheUnitsResolution()
    {
        QFETCH(QString, setting);
        QFETCH(QString, text);
        DeviceState state;
        fillSettingsUnit(state);
        // The result of findSetting is dereferenced unchecked, so every row must name a setting
        // that exists.
        QTEST(holdsValue(*findSetting(setting), state, text), "holds");
    }

    // A unit that offers only the screens that stay safe holds no settings a file could carry.
    void settingsUnavailableOnAUnitThatOffersOnlyItsSafeScreens_data()
    {
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<TwProductFamilyEnum>("family");
        QTest::addColumn<TwMainPowerSource>("power");
        QTest::addColumn<QString>("reason"); // empty: available
        using F = TwProductFamilyEnum;
        using P = TwMainPowerSource;
        QTest::newRow("mx2 on line power") << "2.4.1" << F::mx2 << P::main << "";
        // Line power is not demanded of every family: this one keeps its settings on USB power.
        QTest::newRow("tk2Sv2 on USB power") << "2.4.1" << F::tk2Sv2 << P::usb << "";
        QTest::newRow("firmware too old")
            << "2.3.3" << F::mx2 << P::main
            << "the unit's firmware is too old for this tool; only its Firmware screen is offered until it is "
               "upgraded";
        // Where both reasons could apply, only the firmware one is given.
        QTest::newRow("firmware too old, on USB power")
            << "2.3.3" << F::bda << P::usb
            << "the unit's firmware is too old for this tool; only its Firmware screen is offered until it is "
               "upgraded";
        QTest::newRow("mx2 on USB power") << "2.4.1" << F::mx2 << P::usb
                                          << "the unit is not on line power (power source: USB); only its Alarms, "
                                             "Maintenance and Firmware screens are offered until it is";
        // A power source that is not known counts as not being on line power.
        QTest::newRow("mx2, power source not known")
            << "2.4.1" << F::mx2 << P::unknown
            << "the unit is not on line power (power source: Unknown); only its Alarms, Maintenance and Firmware "
               "screens are offered until it is";
    }

    void settingsUnavailableOnAUnitThatOffersOnlyItsSafeScreens()
    {
        QFETCH(QString, firmware);
        QFETCH(TwProductFamilyEnum, family);
        QFETCH(TwMainPowerSource, power);
        QFETCH(QString, reason);
        DeviceState state;
        fillSettingsUnit(state);
        state.unit.identity.firmwareVersion = firmware;
        // The record is filled by hand, so the flag has to be set along with the version. It is
        // tied to the exact text 2.3.3: a row with another old version would leave it false.
        state.firmwareUpdateRequired = firmware == QLatin1String("2.3.3");
        state.family = family;
        state.unit.identity.mainPowerSource = power;
        // An available unit gives no reason, which becomes a null QString; Qt compares that equal
        // to the empty text in the column.
        QCOMPARE(settingsUnavailableReason(state).value_or(QString()), reason);
    }
};

// As no window is involved, a QCoreApplication is enough to run the slots.
QTEST_GUILESS_MAIN(TestSettingsPlan)
#include "test_settingsplan.moc"
