// Each setting is named where it is listed (the settings comparison, tarnwell-cli's results) as
// the row of its screen names it: the screens' own rows are the reference.

#include "screens/amplifierpresenter.h"
#include "screens/bluetoothpresenter.h"
#include "screens/maintenancepresenter.h"
#include "screens/vhfpresenter.h"
#include "settings/settinglabels.h"
#include "settings/settingwrites.h"
#include "views/workspacetabs.h"

#include <QTest>

class TestSettingLabels : public QObject
{
    Q_OBJECT

    AmplifierPresenter amplifier;
    VhfPresenter vhf;
    MaintenancePresenter maintenance;
    BluetoothPresenter bluetooth;

private slots:
    // The rows the screens edit with text or a list. A list's options carry the unit ("-5 dBm"),
    // so its row's label is the setting's without it.
    void labelIsTheScreenRows_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("rowLabel");
        QTest::addColumn<bool>("unitInOptions");
        QTest::newRow("gain-floor") << "gain-floor" << amplifier.gainFloorRow()->label() << false;
        QTest::newRow("vhf-tx-power") << "vhf-tx-power" << vhf.txPowerRow()->label() << false;
        QTest::newRow("pilot-frequency") << "pilot-frequency" << vhf.pilotFrequencyRow()->label() << false;
        QTest::newRow("name") << "name" << maintenance.nameRow()->label() << false;
        QTest::newRow("beacon-interval") << "beacon-interval" << bluetooth.intervalRow()->label() << false;
        QTest::newRow("beacon-major") << "beacon-major" << bluetooth.majorRow()->label() << false;
        QTest::newRow("beacon-minor") << "beacon-minor" << bluetooth.minorRow()->label() << false;
        QTest::newRow("beacon-tx-power") << "beacon-tx-power" << bluetooth.txPowerRow()->label() << true;
    }
    void labelIsTheScreenRows()
    {
        QFETCH(QString, key);
        QFETCH(QString, rowLabel);
        QFETCH(bool, unitInOptions);
        const auto label = settingLabel(key);
        QVERIFY(label);
        QCOMPARE(unitInOptions ? label->label : label->text(), rowLabel);
    }

    // Every setting has a label of its own (not its key) and the screen that shows it; two
    // settings that share a label are told apart by their screens.
    void everySettingIsNamed()
    {
        QStringList named;
        for (const SettingWrite &setting : settingWrites()) {
            const SettingLabel label = settingLabel(setting);
            const QString key = QString::fromLatin1(setting.name);
            QVERIFY2(!label.label.isEmpty() && label.label != key, qPrintable(key));
            QCOMPARE(label.screen, QString::fromUtf8(kWorkspaceTabs.at(static_cast<size_t>(setting.tab)).title));
            const QString full = label.screen + QLatin1Char('/') + label.text();
            QVERIFY2(!named.contains(full), qPrintable(full));
            named << full;
        }
        QCOMPARE(settingLabel(QStringLiteral("gain-floor"))->text(), QStringLiteral("Downlink gain floor (dB)"));
        QCOMPARE(settingLabel(QStringLiteral("pilot"))->text(), QStringLiteral("Pilot enabled"));
        QVERIFY(!settingLabel(QStringLiteral("gain-ceiling")));
    }
};

QTEST_MAIN(TestSettingLabels)
#include "test_settinglabels.moc"
