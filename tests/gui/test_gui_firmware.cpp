// The Firmware tab: an upgrade of each family from offer to reconnect, the unit's faults during
// the transfer and at apply, an image for other hardware, and a unit whose firmware is too old.

#include "support/besideprogram.h"
#include "guifixture.h"

#include "app/transientmessage.h"
#include "model/devicestate.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

class TestGuiFirmware : public GuiFixture
{
    Q_OBJECT

private slots:
    // Faults of the unit during a transfer and at apply, as the Firmware tab shows them.
    void firmwareFaultStates()
    {
        const QString bda = QStringLiteral("bda");
        WorkspacePresenter *ws = openFirmwareTab(portOf(bda));
        QVERIFY(ws);
        QCOMPARE(shown("firmwareOfferText"), QStringLiteral("New firmware available: 2.4.1 \u2192 2.5.0"));
        QCOMPARE(shown("firmwareStartStop"), QStringLiteral("Start upgrade"));
        QCOMPARE(shown("firmwareLatest"), QString());
        shoot(QStringLiteral("firmware-offer"));

        // A write failure at the second data packet: back to Start with the error line.
        command(bda, "fw-error 3 7");
        click("firmwareStartStop");
        QTRY_COMPARE_WITH_TIMEOUT(shown("firmwareError"), QStringLiteral("Error: Write failed"), 10000);
        QCOMPARE(shown("firmwareStartStop"), QStringLiteral("Start upgrade"));
        shoot(QStringLiteral("firmware-transfer-error"));

        // The image arrives damaged: the partition's status says so and Apply stays off.
        command(bda, "fw-bad-checksum on");
        click("firmwareStartStop");
        QTRY_COMPARE_WITH_TIMEOUT(shown("firmwareConfirmTitle"), QStringLiteral("CONFIRM UPGRADE"), 20000);
        QCOMPARE(shownRows("firmwarePartition"), QStringList{"Status=Partition Code Checksum Failed"});
        QCOMPARE(shown("firmwarePartitionProblemText"), QStringLiteral("Partition Code Checksum Failed"));
        QCOMPARE(shown("firmwarePartitionNextStep"),
                 QStringLiteral("The image did not arrive intact: press Cancel, then Start upgrade to send it again."));
        QVERIFY(!findItem(QStringLiteral("firmwareApply"))->isEnabled());
        QVERIFY(findItem(QStringLiteral("firmwareCancel"))->isEnabled());
        QCOMPARE(shown("firmwareProgressText"), QStringLiteral("100.0%"));
        shoot(QStringLiteral("firmware-confirm-checksum-failed"));
        command(bda, "fw-bad-checksum off");
        click("firmwareCancel");
        QTRY_COMPARE_WITH_TIMEOUT(shown("firmwareStartStop"), QStringLiteral("Start upgrade"), 10000);

        // The unit refuses the image at apply.
        command(bda, "fw-reject-hardware on");
        click("firmwareStartStop");
        QTRY_COMPARE_WITH_TIMEOUT(shown("firmwareConfirmTitle"), QStringLiteral("CONFIRM UPGRADE"), 20000);
        QCOMPARE(shownRows("firmwarePartition"), (QStringList{"Status=Partition Code Verified", "Run mode=User",
                                                              "Product type=BDA/Coaxer", "FW version=2.5.0"}));
        QVERIFY(!findItem(QStringLiteral("firmwarePartitionProblem"))->isVisible()); // nothing wrong to show
        shoot(QStringLiteral("firmware-confirm"));
        click("firmwareApply");
        QTRY_COMPARE_WITH_TIMEOUT(shown("firmwareFailedApply"), QStringLiteral("FAILED TO APPLY [ Hardware mismatch ]"),
                                  10000);
        QVERIFY(findItem(QStringLiteral("firmwareApply"))->isEnabled());
        shoot(QStringLiteral("firmware-apply-failed"));
        command(bda, "fw-reject-hardware off");
        closeWorkspace(ws);
        checkNoQmlWarnings();
    }

    // An image made for other hardware: the partition table says "Hardware mismatch".
    void firmwareHardwareMismatch()
    {
        QTemporaryDir images;
        QProcess writer;
        writer.start(besideProgram(TW_FWIMAGE_PROGRAM),
                     {QStringLiteral("write"), images.filePath(QStringLiteral("TK2-latest.bin")),
                      QStringLiteral("--family"), QStringLiteral("mx2"), QStringLiteral("--version"),
                      QStringLiteral("2.6.0"), QStringLiteral("--size"), QStringLiteral("4000")});
        QVERIFY(writer.waitForFinished());
        QCOMPARE(writer.exitCode(), 0);
        qputenv("TW_FIRMWARE_DIR", images.path().toLocal8Bit());
        WorkspacePresenter *ws = openFirmwareTab(portOf(QStringLiteral("tk2Sv2")));
        qunsetenv("TW_FIRMWARE_DIR");
        QVERIFY(ws);
        QCOMPARE(shown("firmwareOfferText"), QStringLiteral("New firmware available: 2.4.1 \u2192 2.6.0"));

        // Start asks first; "Don't send" (through a screen reader's Press) and Esc send nothing.
        QObject *question =
            findItem(QStringLiteral("firmwarePage"))->findChild<QObject *>(QStringLiteral("firmwareSendCheck"));
        QVERIFY(question);
        auto unitStarts = [this] {
            return QRegularExpression(QStringLiteral(" fw-start=(\\d+) "))
                .match(ask(QStringLiteral("tk2Sv2"), "status"))
                .captured(1);
        };
        const QString startsBefore = unitStarts();
        QVERIFY(!startsBefore.isEmpty());
        click("firmwareStartStop");
        QTRY_VERIFY(question->property("opened").toBool());
        QCOMPARE(shown("firmwareSendCheckText"),
                 QStringLiteral("This image is made for Coaxer2 hardware, but the connected unit (FourWay2) is "
                                "FourWay2/Relayer2 hardware; the unit is likely to refuse it after the transfer. "
                                "Send it anyway?"));
        shoot(QStringLiteral("firmware-send-check"));
        pressAccessibly("firmwareKeepUnsent");
        QTRY_VERIFY(!question->property("visible").toBool());
        click("firmwareStartStop");
        QTRY_VERIFY(question->property("opened").toBool());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!question->property("visible").toBool());
        QTest::qWait(500);
        QCOMPARE(shown("firmwareStartStop"), QStringLiteral("Start upgrade"));
        QCOMPARE(unitStarts(), startsBefore);

        // Sent anyway: the unit takes it, and the partition check says it may not be applied.
        click("firmwareStartStop");
        QTRY_VERIFY(question->property("opened").toBool());
        pressAccessibly("firmwareSendAnyway");
        QTRY_VERIFY(!question->property("visible").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(shown("firmwareConfirmTitle"), QStringLiteral("CONFIRM UPGRADE"), 20000);
        QVERIFY(unitStarts() != startsBefore);
        QCOMPARE(shownRows("firmwarePartition"), (QStringList{"Status=Hardware mismatch", "Run mode=User",
                                                              "Product type=Coaxer2", "FW version=2.6.0"}));
        QVERIFY(!findItem(QStringLiteral("firmwareApply"))->isEnabled());
        QVERIFY(findItem(QStringLiteral("firmwareCancel"))->isEnabled());
        QCOMPARE(shown("firmwarePartitionProblemText"), QStringLiteral("Hardware mismatch"));
        QCOMPARE(findItem(QStringLiteral("firmwarePartitionProblemText"))->property("color").value<QColor>(),
                 QColor(0xF4, 0x43, 0x36));
        QCOMPARE(shown("firmwarePartitionNextStep"),
                 QStringLiteral("This image is made for other hardware: press Cancel and upgrade with the image "
                                "for this unit."));
        shoot(QStringLiteral("firmware-hardware-mismatch"));
        closeWorkspace(ws);
        checkNoQmlWarnings();
    }

    // Each family upgraded from the Firmware tab: transfer, confirm, apply, the disconnect,
    // and a reconnect that finds the new version installed.
    void firmwareUpgradeEveryFamily_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("bda") << "bda";
        QTest::newRow("tk2Sv2") << "tk2Sv2";
        QTest::newRow("mx2") << "mx2";
    }
    void firmwareUpgradeEveryFamily()
    {
        QFETCH(QString, family);
        WorkspacePresenter *ws = openFirmwareTab(portOf(family));
        QVERIFY(ws);
        // The last workspace's page may linger for a frame where the scene renders on its own thread.
        QTRY_VERIFY(shownRows("firmwareInstalled").contains(QStringLiteral("FW version=2.4.1")));
        click("firmwareStartStop");
        QTRY_COMPARE_WITH_TIMEOUT(shown("firmwareStartStop"), QStringLiteral("Stop upgrade"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_route->state().firmware.bytesSent.value_or(0) > 4000, 10000);
        QVERIFY(shown("firmwareProgressText").endsWith(QLatin1Char('%')));
        QVERIFY(findItem(QStringLiteral("firmwareFigures"))->isVisible());
        // A loaded machine may be slow to acknowledge: the count shown is the transfer's own.
        QTRY_COMPARE(m_route->firmware()->resendsText(),
                     QStringLiteral("Resends: %1").arg(m_route->state().firmware.resends));
        QVERIFY(m_route->firmware()->rateText().endsWith(QLatin1String(" KB/s")));
        if (family == QLatin1String("bda"))
            shoot(QStringLiteral("firmware-transfer"));
        QTRY_COMPARE_WITH_TIMEOUT(shown("firmwareConfirmTitle"), QStringLiteral("CONFIRM UPGRADE"), 20000);
        QVERIFY(shownRows("firmwarePartition").contains(QStringLiteral("Status=Partition Code Verified")));
        click("firmwareApply");
        QTRY_COMPARE_WITH_TIMEOUT(m_app->messages()->text(), QStringLiteral("Upgrade applied, device rebooting..."),
                                  5000);
        QVERIFY(!findItem(QStringLiteral("firmwareApply"))->isEnabled());
        QVERIFY(!findItem(QStringLiteral("firmwareCancel"))->isEnabled());
        if (family == QLatin1String("bda"))
            shoot(QStringLiteral("firmware-applied"));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 10000);

        // The unit is silent while it reboots; then it runs 2.5.0, the shipped version.
        QTest::qWait(3500);
        ws = openFirmwareTab(portOf(family));
        QVERIFY(ws);
        QCOMPARE(shown("firmwareLatest"), QStringLiteral("You have the latest firmware."));
        QVERIFY(shownRows("firmwareInstalled").contains(QStringLiteral("FW version=2.5.0")));
        QCOMPARE(shown("firmwareStartStop"), QString());
        if (family == QLatin1String("bda"))
            shoot(QStringLiteral("firmware-latest"));
        closeWorkspace(ws);
        checkNoQmlWarnings();
    }

    // A unit whose firmware is too old offers only the Firmware tab, with the red box.
    void firmwareRequired()
    {
        auto unit = std::make_unique<QProcess>();
        unit->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString socket = m_ports.filePath(QStringLiteral("old.sock"));
        unit->start(besideProgram(TW_UNITSIM_PROGRAM),
                    {QStringLiteral("--family"), QStringLiteral("bda"), QStringLiteral("--socket"), socket,
                     QStringLiteral("--firmware"), QStringLiteral("2.3.0"), QStringLiteral("--exit-with-parent")});
        QVERIFY(unit->waitForStarted());
        QTRY_VERIFY(QFileInfo::exists(socket));
        m_units[QStringLiteral("old")] = std::move(unit);
        WorkspacePresenter *ws = openFirmwareTab(socket);
        QVERIFY(ws);
        QCOMPARE(shown("firmwareOfferText"), QStringLiteral("New firmware available: 2.3.0 \u2192 2.5.0"));
        QVERIFY(findItem(QStringLiteral("firmwareRequired"))->isVisible());
        QCOMPARE(ws->drawerTabs().size(), 1);
        shoot(QStringLiteral("firmware-required"));
        closeWorkspace(ws);
        checkNoQmlWarnings();
    }
};

int main(int argc, char *argv[])
{
    return runGuiTests<TestGuiFirmware>(argc, argv);
}
#include "test_gui_firmware.moc"
