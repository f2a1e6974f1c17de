// The screen pages in a real window: each page for each demo model and a few hand-made units,
// in the light and the dark theme. A page must build and update without a single QML warning.
// With TW_SCREENSHOT_DIR set, every drawn page is also written there as a PNG to be looked at.

#include "session/demodevice.h"
#include "model/devicestate.h"
#include "screens/screentypes.h"
#include "screens/settingrow.h"
#include "screens/tintedsvgprovider.h"
#include "support/virtualscheduler.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// Global because Qt's message handler is a plain function and cannot carry any state. init empties
// it, and the tests compare it with an empty list.
QStringList g_warnings;
// Kept so that messages can be passed on while the tests run and the handler put back at the end.
QtMessageHandler g_previousHandler = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The one warning that comes from the test machine, not from the pages.
    const bool environment = message.contains(QLatin1String("XDG_RUNTIME_DIR"));
    // Warnings and anything more serious count; debug and info output does not.
    if (type != QtDebugMsg && type != QtInfoMsg && !environment)
        g_warnings.append(message);
    // Every message is passed on, including the ignored one, so the test log stays complete.
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

// Stands in for the workspace: records the screens the page jumps to.
class FakeWorkspace : public QObject
{
    Q_OBJECT
public:
    // Invokable so that QML can call it. The calls are added up in order, so a test can check both
    // the target and the number of jumps.
    Q_INVOKABLE void goToScreen(int tabIndex) { jumps.append(tabIndex); }
    QList<int> jumps;
};

// Stands in for the workspace route that the shell hands to every page.
class FakeRoute : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *workspace READ workspace CONSTANT)
    Q_PROPERTY(DeviceState *device READ device CONSTANT)
public:
    // The object is a member and lives as long as the route. It is handed out through a property,
    // so the QML engine does not take ownership of it.
    QObject *workspace() { return &fakeWorkspace; }
    DeviceState *device() { return &state; }

    // Both are held by value: each test makes its own route and so starts with an empty list of
    // jumps and a fresh record.
    FakeWorkspace fakeWorkspace;
    DeviceState state;
};

namespace {

// The page is loaded by its address and gets its route only after it is built, so it has to come
// up without a route first. The window's dark, page and route come in as initial properties from
// show.
const char *kWrapper = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    id: window
    property bool dark: false
    property string page
    property var route
    width: 1024
    height: 1150
    visible: true
    Material.theme: dark ? Material.Dark : Material.Light
    Material.primary: "#002D72"
    Material.accent: "#2196F3"

    Loader {
        objectName: "pageLoader"
        anchors.fill: parent
        source: window.page
        onLoaded: {
            item.route = window.route
            item.title = "Page"
        }
    }
}
)";

// Hand-made units for what the demo never shows.
void criticalUnitWithOldFirmware(DeviceState &s)
{
    // Family and option together bring up the amplifier and the VHF parts, so the fields set below
    // have a place to appear.
    s.family = TwProductFamilyEnum::bda;
    s.unit.identity.partNumber = QStringLiteral("MERLO-MX-V75");
    s.unit.identity.auxBoardType = TwAuxBrdType::led;
    s.unit.identity.fittedOptions = {TwFittedOptions::vhfPass};
    s.unit.identity.deviceName = QStringLiteral("Tunnel 4 north");
    // Older than the 2.10.0 of the image below when compared number by number, which brings up the
    // firmware banner. bannersJump relies on this and on the critical alarm.
    s.unit.identity.firmwareVersion = QStringLiteral("2.3.4");
    FirmwareImageInfo image;
    image.version = QStringLiteral("2.10.0");
    s.firmware.imageInfo = image;
    s.unit.alarms.criticalPresent = true;
    s.unit.alarms.minorPresent = true;
    // 655350 s is 7 days, 14 h, 2 min and 30 s, so the days part of the uptime text is drawn too.
    s.unit.uptime = 655350;
    s.unit.rails.passCurrent = -0.125;
    GainControl &gc = s.amplifier.gainControl;
    // The pilot algorithm with the switch on auto and no signal gives the fallback mode and the
    // long chip text.
    gc.algorithm = TwGainCtrlAlgorithmEnum::pilot;
    gc.switchPosition = TwGainCtrlSwPosEnum::auto_;
    gc.agcState = TwGainCtrlAgcStateEnum::signalMissing;
    s.network.vhf.networkState = TwNbNetworkState::syncing;
    // A gain history with a gap and an uplink that stopped earlier.
    for (int i = 0; i < 60; ++i) {
        // One sample every 2 s, so the 60 samples span 118 s.
        const double t = 1'800'000'000.0 + 2.0 * i;
        // Samples 20 to 24, at 40 to 48 s, have no value and leave a gap in the line. The others
        // climb from 8 to 14 and start again.
        s.gainHistory.append(kDownlinkSeries, i >= 20 && i < 25 ? std::nullopt : std::optional(8.0 + i % 7), t);
        // The uplink ends with sample 39, at 78 s, while the downlink runs on to 118 s. The chart
        // must cope with series of different length.
        if (i < 40)
            s.gainHistory.append(kUplinkSeries, 20.0 + (i % 5) * 0.5, t);
    }
}

void everySeverity(DeviceState &s)
{
    AlarmSummary &a = s.unit.alarms;
    // The summary flags are needed as well as the slots: an active slot without a flag shows
    // nothing, as noAlarmsText checks.
    a.criticalPresent = true;
    a.majorPresent = true;
    a.minorPresent = true;
    // Fills one slot. The flag in active and the entry must be at the same index, which is why a
    // single helper sets both. The calls below leave gaps between slots and cover an age of 3725 s
    // (1 h 2 min 5 s), a short one and an absent one.
    auto set = [&a](int slot, TwAlarmSeverity severity, int code, std::optional<qint64> age, bool saturated) {
        const auto i = static_cast<std::size_t>(slot);
        a.active[i] = true;
        a.entries[i] = {severity, TwAlarmType::hardwareFault, code, age, saturated};
    };
    set(7, TwAlarmSeverity::major, 200, 3725, false);
    set(2, TwAlarmSeverity::major, 43, 42, false);
    set(4, TwAlarmSeverity::minor, 46, 10, true);
    set(9, TwAlarmSeverity::minor, 76, std::nullopt, false);
}

// One tag of every kind, a report that lacks most fields, and a MAC and a UUID cut short.
void everyTagKind(DeviceState &s)
{
    using T = TwBleTagTypeEnum;
    // Fills in what the tags have in common. The last byte is what tells their addresses apart;
    // type and signal level come from the caller, and the other fields stay absent until set
    // below.
    auto tag = [](std::optional<T> type, std::uint8_t last, int rssi) {
        BleTagReport r;
        r.tagType = type;
        r.macAddress = {0xC4, 0x7C, 0x8D, 0x6A, 0x3F, last};
        r.eventType = TwBleTagEventTypeEnum::dwell;
        r.averageRssi = rssi;
        return r;
    };
    // This one has the full 16 bytes of the UUID; the shortened tag at the end uses the start of
    // the same number.
    BleTagReport ibeacon = tag(T::ibeacon, 0x01, -65);
    ibeacon.proximityUuid = {0xF7, 0x82, 0x6D, 0xA6, 0x4F, 0xA2, 0x4E, 0x98,
                             0x80, 0x24, 0xBC, 0x5B, 0x71, 0xE0, 0x89, 0x3E};
    ibeacon.major = 10;
    ibeacon.minor = 7;
    ibeacon.factoryRssi1m = -59;
    // Shares its address with the next report, which has another type, so the list holds two
    // reports from the same address. Its two ID parts have 10 and 6 bytes.
    BleTagReport uid = tag(T::eddystoneUid, 0x02, -61);
    uid.namespaceUuid = {0xED, 0xD1, 0xEB, 0xEA, 0xC0, 0x4E, 0x5D, 0xEF, 0xA0, 0x17};
    uid.instanceUuid = {0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
    uid.factoryRssi0m = -20;
    BleTagReport tlm = tag(T::eddystoneTlm, 0x02, -62);
    tlm.batteryVoltage = 2.95;
    tlm.temperature = 23.25;
    tlm.advCount = 48210;
    // Exactly one day, where the text moves from hours to days.
    tlm.uptimeSeconds = 86400.0;
    BleTagReport lamp = tag(T::varerLamp, 0x10, -55);
    lamp.name = QStringLiteral("Lamp B2-14");
    BleTagReport forklift = tag(T::varerTag, 0xE3, -72);
    // The angle brackets and the ampersand are there to be shown as they stand; a text item that
    // took the name for markup would swallow or change them.
    forklift.name = QStringLiteral("Forklift <7> & co");
    // A report without a type must still get a place on the page.
    BleTagReport other = tag(std::nullopt, 0xC2, -80);
    BleTagReport sparse = tag(T::eddystoneTlm, 0x03, 0);
    // The helper always sets a level, so the 0 passed above is removed again: an absent level is
    // not the same as 0.
    sparse.averageRssi.reset();
    BleTagReport cut = tag(T::ibeacon, 0, -90);
    // Two of six address bytes, and below it three of sixteen UUID bytes. The page must draw what
    // is there and not read past the end.
    cut.macAddress = {0xC4, 0x7C};
    cut.proximityUuid = {0xF7, 0x82, 0x6D};
    cut.factoryRssi1m = -59;
    s.network.ble.tags = {ibeacon, uid, tlm, lamp, forklift, other, sparse, cut};
}

void nothingReadYet(DeviceState &s)
{
    // Only what decides which parts are shown is set. The readings stay absent, so the pages have
    // to draw those parts without values.
    s.family = TwProductFamilyEnum::bda;
    s.unit.identity.fittedOptions = {TwFittedOptions::vhfPass};
    s.unit.identity.partNumber = QStringLiteral("MERLO-MX-V75");
}

} // namespace

class TestScreenPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pages_data();
    void pages();
    void bannersJump();
    void sectionStaysClosedAcrossUpdates();
    void noAlarmsText();
    void settingRowStates_data();
    void settingRowStates();
    void cleanupTestCase();

private:
    // The window owns the page, so the page pointer holds only as long as the window does. A null
    // page means that loading failed or the window never appeared.
    struct Shown
    {
        std::unique_ptr<QQuickWindow> window;
        QQuickItem *page = nullptr;
    };
    Shown show(FakeRoute &route, const QString &page, bool dark);
    QQuickItem *findItem(QQuickItem *root, const QString &objectName);
    void grab(QQuickWindow &window, const QString &name);

    // One engine serves all the tests. It is released in cleanupTestCase and not by the
    // destructor, so that warnings from its end can still be caught.
    std::unique_ptr<QQmlEngine> m_engine;
    QString m_shotDir;
};

void TestScreenPages::initTestCase()
{
    // Installed before anything from QML is set up, so that the handler is in place for all that
    // follows.
    g_previousHandler = qInstallMessageHandler(collectWarnings);
    // The style must be chosen before the first controls are loaded; after that, Qt Quick Controls
    // no longer changes it.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // The pages name this type but cannot create it: records come from C++ through the route.
    qmlRegisterUncreatableType<DeviceState>("Tarnwell", 1, 0, "DeviceState", QStringLiteral("per connection"));
    registerScreenTypes();
    m_engine = std::make_unique<QQmlEngine>();
    // The engine takes ownership of the provider, so it is not deleted here. It must be added
    // before a page asks for an image of this scheme.
    m_engine->addImageProvider(QStringLiteral("tinted"), new TintedSvgProvider);
    m_shotDir = qEnvironmentVariable("TW_SCREENSHOT_DIR");
    if (!m_shotDir.isEmpty())
        QDir().mkpath(m_shotDir);
}

void TestScreenPages::init()
{
    // Qt Test calls this before each data row too, so a row answers only for its own warnings.
    g_warnings.clear();
}

// After each test function, its windows gone: warnings raised while a page was torn down count.
void TestScreenPages::cleanup()
{
    QCoreApplication::processEvents(); // deferred deletions of the closed window's items
    // This also runs for a test that stopped at a failed check, so its warnings are reported as
    // well.
    QCOMPARE(g_warnings, QStringList());
}

void TestScreenPages::cleanupTestCase()
{
    g_warnings.clear();
    // The engine goes while the handler is still in place, so warnings from its teardown are
    // collected.
    m_engine.reset();
    // Carries out the pending deletions now, as no event loop will run after this to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Put back before the comparison, because a failed QCOMPARE returns at once and would skip it.
    qInstallMessageHandler(g_previousHandler);
    QCOMPARE(g_warnings, QStringList());
}

TestScreenPages::Shown TestScreenPages::show(FakeRoute &route, const QString &page, bool dark)
{
    QQmlComponent component(m_engine.get());
    // Nothing is fetched from this address. It is the base for relative ones, so a source of just
    // "OverviewPage.qml" is looked up in the same resource folder.
    component.setData(kWrapper, QUrl(QStringLiteral("qrc:/TarnwellConnect/ScreenPageTest.qml")));
    Shown shown;
    // The properties are set while the window is being created, so the loader starts with the
    // right page and theme. The route is passed as a plain QObject pointer, and QML finds its
    // properties through the meta-object.
    QObject *object = component.createWithInitialProperties(
        {{QStringLiteral("dark"), dark},
         {QStringLiteral("page"), page},
         {QStringLiteral("route"), QVariant::fromValue(static_cast<QObject *>(&route))}});
    // The error text goes out as a warning and so ends up in the collected list too. The caller
    // gets an empty result and fails on its own check.
    if (!object) {
        qWarning().noquote() << component.errorString();
        return shown;
    }
    shown.window.reset(qobject_cast<QQuickWindow *>(object));
    // Items are laid out and drawn only once the window is exposed. If that does not happen in
    // time, the window is returned without a page.
    if (!QTest::qWaitForWindowExposed(shown.window.get()))
        return shown;
    // The page is the loader's item, which is null if the source could not be loaded.
    if (QQuickItem *loader = findItem(shown.window->contentItem(), QStringLiteral("pageLoader")))
        shown.page = loader->property("item").value<QQuickItem *>();
    return shown;
}

QQuickItem *TestScreenPages::findItem(QQuickItem *root, const QString &objectName)
{
    // Accepting null lets calls be nested: looking for a button in a row that was not found gives
    // null again.
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    // Goes down the visual children, not the QObject children, depth first, and the first match
    // wins. A name used in several rows must therefore be looked up from its own row.
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

void TestScreenPages::grab(QQuickWindow &window, const QString &name)
{
    // Returning here also skips the wait below, so an ordinary run is not slowed down by the
    // animations.
    if (m_shotDir.isEmpty())
        return;
    QTest::qWait(1200); // let the gauges finish their 1 s animations
    window.grabWindow().save(m_shotDir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void TestScreenPages::pages_data()
{
    // Either model or fixture is filled in each row, never both: a non-empty model makes the test
    // start a demo device.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("model");   // demo model, or empty for a hand-made unit
    QTest::addColumn<QString>("fixture"); // hand-made unit
    QTest::addColumn<bool>("dark");

    const QStringList pages{QStringLiteral("OverviewPage.qml"),      QStringLiteral("AlarmsPage.qml"),
                            QStringLiteral("HwDiagnosticsPage.qml"), QStringLiteral("BleTagsPage.qml"),
                            QStringLiteral("AmplifierPage.qml"),     QStringLiteral("NetworkPage.qml"),
                            QStringLiteral("VhfPage.qml"),           QStringLiteral("MaintenancePage.qml"),
                            QStringLiteral("BluetoothPage.qml")};
    const QStringList models{QStringLiteral("Coaxer"), QStringLiteral("Coaxer+Ethernet"), QStringLiteral("Fourway 2")};
    // Nine pages, three models and two themes make 54 rows.
    for (const QString &page : pages) {
        for (const QString &model : models) {
            for (bool dark : {false, true}) {
                // Cuts off the 8 characters of "Page.qml", giving names such as
                // Overview-Coaxer-dark. The name also becomes the file name of the screenshot, so
                // it has to be unique.
                const QString name = QStringLiteral("%1-%2-%3").arg(page.chopped(8), model, dark ? "dark" : "light");
                QTest::newRow(qPrintable(name)) << page << model << QString() << dark;
            }
        }
    }
    // The 13 pairs are drawn in both themes, which adds 26 rows. The word unread has no branch of
    // its own in the test: it is what remains when the other names do not match.
    const QList<std::pair<QString, QString>> fixtures{
        {QStringLiteral("OverviewPage.qml"), QStringLiteral("critical")},
        {QStringLiteral("OverviewPage.qml"), QStringLiteral("unread")},
        {QStringLiteral("AlarmsPage.qml"), QStringLiteral("severities")},
        {QStringLiteral("AlarmsPage.qml"), QStringLiteral("unread")},
        {QStringLiteral("HwDiagnosticsPage.qml"), QStringLiteral("unread")},
        {QStringLiteral("BleTagsPage.qml"), QStringLiteral("tags")},
        {QStringLiteral("BleTagsPage.qml"), QStringLiteral("unread")},
        {QStringLiteral("AmplifierPage.qml"), QStringLiteral("critical")},
        {QStringLiteral("AmplifierPage.qml"), QStringLiteral("unread")},
        {QStringLiteral("NetworkPage.qml"), QStringLiteral("unread")},
        {QStringLiteral("VhfPage.qml"), QStringLiteral("unread")},
        {QStringLiteral("MaintenancePage.qml"), QStringLiteral("unread")},
        {QStringLiteral("BluetoothPage.qml"), QStringLiteral("unread")},
    };
    for (const auto &[page, fixture] : fixtures) {
        for (bool dark : {false, true}) {
            const QString name = QStringLiteral("%1-%2-%3").arg(page.chopped(8), fixture, dark ? "dark" : "light");
            // The empty model is what sends the test to the hand-made units.
            QTest::newRow(qPrintable(name)) << page << QString() << fixture << dark;
        }
    }
}

void TestScreenPages::pages()
{
    QFETCH(QString, page);
    QFETCH(QString, model);
    QFETCH(QString, fixture);
    QFETCH(bool, dark);

    // The order of these three matters: the demo is given the record and the scheduler, so it is
    // declared last and destroyed first.
    VirtualScheduler scheduler;
    FakeRoute route;
    std::unique_ptr<DemoDevice> demo;
    // The demo runs on virtual time, so the 15 s pass without waiting, and the record is already
    // filled when the page is built.
    if (!model.isEmpty()) {
        demo = std::make_unique<DemoDevice>(route.state, model, scheduler, 7);
        scheduler.advance(15'000); // identity, a few ticks, the demo's minor alarm
    } else if (fixture == QLatin1String("critical")) {
        criticalUnitWithOldFirmware(route.state);
    } else if (fixture == QLatin1String("tags")) {
        everyTagKind(route.state);
    } else if (fixture == QLatin1String("severities")) {
        everySeverity(route.state);
    } else {
        nothingReadYet(route.state);
    }

    // Declared after the route, so if a check below fails, the window still goes before the record
    // it shows.
    Shown shown = show(route, page, dark);
    // Checked before the page, so the log tells a window that could not be created from a page
    // that did not load.
    QVERIFY(shown.window);
    QVERIFY(shown.page);
    // Updates while shown, as the demo and the session make them.
    scheduler.advance(4'000);
    // The hand-made units have no demo to report changes for them, so this gives every page at
    // least one update while it is shown.
    route.state.notify();
    QCoreApplication::processEvents();

    grab(*shown.window, QString::fromUtf8(QTest::currentDataTag()));
    // Stopped before the window closes, so the demo makes no further updates while the page is
    // taken down.
    if (demo)
        demo->stop();
    // Closed before the comparison, so that warnings raised during the teardown fail this row.
    shown.window.reset();
    QCOMPARE(g_warnings, QStringList());
}

void TestScreenPages::bannersJump()
{
    FakeRoute route;
    criticalUnitWithOldFirmware(route.state);
    Shown shown = show(route, QStringLiteral("OverviewPage.qml"), false);
    QVERIFY(shown.page);

    QQuickItem *alarm = findItem(shown.page, QStringLiteral("alarmBanner"));
    QQuickItem *firmware = findItem(shown.page, QStringLiteral("firmwareBanner"));
    // The pointer is tested first: an item that was not found fails the check and is not
    // dereferenced.
    QVERIFY(alarm && alarm->isVisible());
    QVERIFY(firmware && firmware->isVisible());

    // The click needs window coordinates, so the centre of the banner is mapped from the item to
    // the scene.
    QTest::mouseClick(shown.window.get(), Qt::LeftButton, {},
                      alarm->mapToScene(QPointF(alarm->width() / 2, alarm->height() / 2)).toPoint());
    QCOMPARE(route.fakeWorkspace.jumps, QList<int>{4});

    // The second banner is worked by keyboard, which checks that it takes the focus and answers to
    // the space bar.
    firmware->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(shown.window.get(), Qt::Key_Space);
    // The list still holds the first jump, so this also shows that neither banner fired twice.
    QCOMPARE(route.fakeWorkspace.jumps, (QList<int>{4, 9}));
    QCOMPARE(g_warnings, QStringList());
}

void TestScreenPages::sectionStaysClosedAcrossUpdates()
{
    FakeRoute route;
    nothingReadYet(route.state);
    Shown shown = show(route, QStringLiteral("HwDiagnosticsPage.qml"), false);
    QVERIFY(shown.page);

    QQuickItem *line = nullptr;
    // A std::function, because the lambda has to call itself, which it could not do through an
    // auto variable.
    std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        // The section is recognised by having an open property and the title Line. Testing that
        // the property is valid leaves out other items that merely carry the same title.
        if (item->property("open").isValid() && item->property("title").toString() == QLatin1String("Line"))
            line = item;
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    visit(shown.page);
    QVERIFY(line);
    QVERIFY(line->property("open").toBool());
    // Remembered while open, as the measure for the check after the click.
    const qreal openHeight = line->height();

    // Takes the header to be the first visual child of the section; a changed order of its
    // children would send the click elsewhere.
    QQuickItem *header = line->childItems().value(0);
    QTest::mouseClick(shown.window.get(), Qt::LeftButton, {},
                      header->mapToScene(QPointF(header->width() / 2, header->height() / 2)).toPoint());
    QVERIFY(!line->property("open").toBool());
    // The open property changes with the click, but the height may follow later, so this check is
    // repeated until it holds or time runs out.
    QTRY_VERIFY(line->height() < openHeight);

    // A new reading makes the page update. The section has to keep the state the user gave it and
    // not open again.
    route.state.unit.rails.lineVoltage = 47.5;
    route.state.notify();
    QCoreApplication::processEvents();
    QVERIFY(!line->property("open").toBool());
    QCOMPARE(g_warnings, QStringList());
}

void TestScreenPages::noAlarmsText()
{
    FakeRoute route;
    route.state.unit.alarms.active[0] = true; // an active slot alone shows nothing
    Shown shown = show(route, QStringLiteral("AlarmsPage.qml"), false);
    QVERIFY(shown.page);
    // The same item is used before and after the update, so the page has to hide it and not
    // destroy it.
    QQuickItem *text = findItem(shown.page, QStringLiteral("noAlarmsText"));
    QVERIFY(text && text->isVisible());
    QCOMPARE(text->property("text").toString(), QStringLiteral("No alarms active."));

    // The flag makes the difference: slot 0 was active all along, and only now must the text
    // disappear.
    route.state.unit.alarms.minorPresent = true;
    route.state.notify();
    QVERIFY(!text->isVisible());
    QCOMPARE(g_warnings, QStringList());
}

namespace {

// Every state of the two setting rows, one under the other.
const char *kRowsWrapper = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    property bool dark: false
    property var rows: []
    width: 640
    height: 480
    visible: true
    Material.theme: dark ? Material.Dark : Material.Light
    Material.accent: "#2196F3"
    Column {
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12
        SettingTextField { objectName: "idle"; width: parent.width; row: rows[0] }
        SettingTextField { objectName: "editing"; width: parent.width; row: rows[1] }
        SettingTextField { objectName: "rejected"; width: parent.width; row: rows[2] }
        SettingTextField { objectName: "saving"; width: parent.width; row: rows[3] }
        SettingTextField { objectName: "locked"; width: parent.width; row: rows[4] }
        SettingTextField { objectName: "lockedWhileEditing"; width: parent.width; row: rows[5] }
        SettingDropdownField { objectName: "dropdownIdle"; width: parent.width; row: rows[6] }
        SettingDropdownField { objectName: "dropdownEditing"; width: parent.width; row: rows[7] }
    }
}
)";

} // namespace

void TestScreenPages::settingRowStates_data()
{
    QTest::addColumn<bool>("dark");
    // The row names also serve as file names for the screenshots.
    QTest::newRow("rows-light") << false;
    QTest::newRow("rows-dark") << true;
}

void TestScreenPages::settingRowStates()
{
    QFETCH(bool, dark);
    // Holds the completions of started saves without ever calling them, which keeps the saving row
    // in that state for as long as the test looks at it. Declared before the owner, so it outlives
    // the rows that refer to it.
    std::vector<SettingRow::Completion> pending;
    // Generic in its first parameter, so the text rows and the dropdown rows can use the same
    // function.
    auto keep = [&pending](const auto &, SettingRow::Completion done) { pending.push_back(std::move(done)); };
    // Parent of all the rows: it deletes them at the end, and having a parent keeps the QML engine
    // from taking them over.
    QObject owner;
    // The validator is a plain function pointer; null means that the row has none.
    auto text = [&](const QString &label, const QString &value, ValidationMessage (*validator)(const QString &)) {
        auto *row = new SettingTextRow(label, validator, keep, &owner);
        row->setValues(value, QString(), false);
        return row;
    };
    SettingTextRow *idle = text(QStringLiteral("Downlink gain floor (dB)"), QStringLiteral("7.0"), validateGainFloor);
    SettingTextRow *editing = text(QStringLiteral("Name"), QStringLiteral("Tunnel_A"), validateDeviceName);
    // On an idle row this call opens the editor; on one being edited it saves. The states below
    // are built from that.
    editing->editOrSave();
    SettingTextRow *rejected = text(QStringLiteral("Name"), QStringLiteral("Tunnel_A"), validateDeviceName);
    rejected->editOrSave();
    // The space is not an allowed character. The text is only entered and not saved, so the
    // message has to appear while editing.
    rejected->setEditorText(QStringLiteral("Tunnel A"));
    SettingTextRow *saving = text(QStringLiteral("Downlink gain floor (dB)"), QStringLiteral("7.0"), validateGainFloor);
    // The first call opens the editor and the second hands 2.5 to keep, which does not answer.
    // setValues then gives the row the old value, the requested one and the saving flag, as an
    // update would.
    saving->editOrSave();
    saving->setEditorText(QStringLiteral("2.5"));
    saving->editOrSave();
    saving->setValues(QStringLiteral("7.0"), QStringLiteral("2.5"), true);
    SettingTextRow *locked = text(QStringLiteral("TX power (dBm)"), QStringLiteral("10.0"), nullptr);
    locked->setLocked(true);
    SettingTextRow *lockedEditing = text(QStringLiteral("TX power (dBm)"), QStringLiteral("10.0"), nullptr);
    // Opened first and locked afterwards; the other way round, the row would not show a lock that
    // arrives in the middle of editing.
    lockedEditing->editOrSave();
    lockedEditing->setLocked(true);
    const QStringList options{QStringLiteral("-20 dBm"), QStringLiteral("-10 dBm"), QStringLiteral("0 dBm")};
    auto *dropIdle = new SettingDropdownRow(QStringLiteral("TX power"), options, keep, &owner);
    dropIdle->setValues(2, 2, false);
    auto *dropEditing = new SettingDropdownRow(QStringLiteral("TX power"), options, keep, &owner);
    dropEditing->setValues(2, 2, false);
    dropEditing->editOrSave();
    dropEditing->setSelectedIndex(1);

    QQmlComponent component(m_engine.get());
    component.setData(kRowsWrapper, QUrl(QStringLiteral("qrc:/TarnwellConnect/SettingRowsTest.qml")));
    QVariantList rows;
    // The order must match the indexes rows[0] to rows[7] in the QML above. The list type turns
    // the two kinds of row into a common pointer type.
    for (QObject *row : std::initializer_list<QObject *>{idle, editing, rejected, saving, locked, lockedEditing,
                                                         dropIdle, dropEditing})
        rows.append(QVariant::fromValue(row));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(
        component.createWithInitialProperties({{QStringLiteral("dark"), dark}, {QStringLiteral("rows"), rows}})));
    // If the QML does not compile, or its root is not a window, the pointer is null and the
    // component's error text is reported.
    QVERIFY2(window, qPrintable(component.errorString()));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // The buttons a row shows now, at its right.
    auto visibleButtons = [&](const QString &rowName) {
        QQuickItem *row = findItem(window->contentItem(), rowName);
        QStringList out;
        // The result follows the order of this list, so the expected lists below name cancel
        // before edit.
        for (const QString &button :
             {QStringLiteral("cancelButton"), QStringLiteral("editButton"), QStringLiteral("savingIndicator")}) {
            QQuickItem *item = findItem(row, button);
            // isVisible also takes hidden parents into account, so a button inside a hidden group
            // does not count.
            if (item && item->isVisible())
                out.append(button);
        }
        return out;
    };
    // Editing adds the cancel button, saving puts the indicator in place of both, and a locked
    // idle row shows none of them.
    QCOMPARE(visibleButtons(QStringLiteral("idle")), QStringList{"editButton"});
    QCOMPARE(visibleButtons(QStringLiteral("editing")), (QStringList{"cancelButton", "editButton"}));
    QCOMPARE(visibleButtons(QStringLiteral("saving")), QStringList{"savingIndicator"});
    QCOMPARE(visibleButtons(QStringLiteral("locked")), QStringList());
    // A lock during editing leaves both buttons in place, so the user can still cancel; the next
    // check shows that saving is disabled.
    QCOMPARE(visibleButtons(QStringLiteral("lockedWhileEditing")), (QStringList{"cancelButton", "editButton"}));
    QVERIFY(
        !findItem(findItem(window->contentItem(), QStringLiteral("lockedWhileEditing")), QStringLiteral("editButton"))
             ->isEnabled());
    QQuickItem *message = findItem(findItem(window->contentItem(), QStringLiteral("rejected")),
                                   QStringLiteral("validatorMessage"));
    QVERIFY(message && message->isVisible());
    QCOMPARE(message->property("text").toString(),
             QStringLiteral("Name has invalid characters (Only A-Z,a-z,-,_ and 0-9 allowed)"));
    // While saving, the row shows the requested 2.5 and not the 7.0 that it still holds as the
    // current value.
    QCOMPARE(findItem(findItem(window->contentItem(), QStringLiteral("saving")), QStringLiteral("valueText"))
                 ->property("text")
                 .toString(),
             QStringLiteral("2.5"));

    grab(*window, QString::fromUtf8(QTest::currentDataTag()));
    // Closed before the comparison so that teardown warnings count, and before the owner deletes
    // the rows to which the items are bound.
    window.reset();
    QCOMPARE(g_warnings, QStringList());
}

// The pages need real windows, so this main creates a GUI application, unlike a guiless one.
QTEST_MAIN(TestScreenPages)
#include "test_screenpages.moc"
