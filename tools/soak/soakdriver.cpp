// tw-soakdriver: keeps the real program busy for a soak run, the way a technician would: it
// connects to each serial port listed (simulated units under the vserial library) and to a demo
// unit in turn, switches to the next tab every few seconds, disconnects, and starts over, until
// the given minutes are up. It drives the same presenters the window's buttons call.
//
//   tw-soakdriver --minutes N [--tab-seconds S] [--switches-per-unit K]
//   tw-soakdriver --plot samples.csv plot.png     (draws resident memory and CPU over time)

#include "app/appcontroller.h"
#include "app/homepresenter.h"
#include "app/uiengine.h"
#include "app/workspacepresenter.h"
#include "app/workspaceroute.h"
#include "link/seriallink.h"
#include "logbook/logbook.h"
#include "soakplot.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QTimer>
#include <cstdio>
#include <malloc.h>
#include <sqlite3.h>

namespace {

class Driver : public QObject
{
public:
    Driver(AppController &app, int tabSeconds, int switchesPerUnit, qint64 endMs)
        : m_app(app), m_switchesPerUnit(switchesPerUnit), m_endMs(endMs)
    {
        connect(app.home(), &HomePresenter::routeOpened, this, [this](WorkspaceRoute *r) {
            m_route = r;
            m_switches = 0;
            // The heap the program holds, and what the allocator holds for it (freed memory it keeps
            // for later): a resident size that grows while the first stays flat is the allocator's,
            // not a leak. SQLite's share (the logbook's page cache, up to its limit) apart.
            const struct mallinfo2 heap = mallinfo2();
            std::printf("%lld s: connected; heap in use %zu kB, held by the allocator %zu kB, by SQLite %lld kB\n",
                        m_clock.elapsed() / 1000, (heap.uordblks + heap.hblkhd) / 1024,
                        (heap.arena + heap.hblkhd) / 1024, static_cast<long long>(sqlite3_memory_used() / 1024));
            std::fflush(stdout);
        });
        m_clock.start();
        m_timer.setInterval(tabSeconds * 1000);
        connect(&m_timer, &QTimer::timeout, this, &Driver::step);
        m_timer.start();
    }

private:
    void step()
    {
        if (m_clock.elapsed() >= m_endMs) {
            QCoreApplication::quit();
            return;
        }
        if (m_route) {
            WorkspacePresenter &ws = *m_route->workspace();
            if (ws.page() != QLatin1String("ready"))
                return;
            const QVariantList tabs = ws.drawerTabs();
            if (m_switches >= m_switchesPerUnit || tabs.isEmpty()) {
                ws.disconnectFromDrawer(); // the window closes the route after the reason
                return;
            }
            ws.selectTab(tabs.at(m_switches % tabs.size()).toMap().value(QStringLiteral("index")).toInt());
            ++m_switches;
            return;
        }
        // The next unit: every serial port in turn, then the first demo model.
        HomePresenter &home = *m_app.home();
        home.selectSource(0);
        home.refresh();
        const QVariantList ports = home.entries();
        if (m_portIndex < ports.size()) {
            home.connectEntry(ports.at(m_portIndex++).toMap().value(QStringLiteral("id")).toString());
            return;
        }
        m_portIndex = 0;
        home.selectSource(1);
        const QVariantList demos = home.entries();
        if (!demos.isEmpty())
            home.connectEntry(demos.first().toMap().value(QStringLiteral("id")).toString());
    }

    AppController &m_app;
    QPointer<WorkspaceRoute> m_route;
    int m_switchesPerUnit;
    qint64 m_endMs;
    int m_switches = 0;
    int m_portIndex = 0;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCommandLineParser parser;
    const QCommandLineOption minutes(QStringLiteral("minutes"), QStringLiteral("How long to run."), QStringLiteral("n"),
                                     QStringLiteral("2"));
    const QCommandLineOption tabSeconds(QStringLiteral("tab-seconds"), QStringLiteral("Seconds on each tab."),
                                        QStringLiteral("s"), QStringLiteral("3"));
    const QCommandLineOption switches(QStringLiteral("switches-per-unit"),
                                      QStringLiteral("Tab switches before disconnecting."), QStringLiteral("k"),
                                      QStringLiteral("20"));
    const QCommandLineOption plot(QStringLiteral("plot"), QStringLiteral("Draw <csv> into the PNG named after it."),
                                  QStringLiteral("csv"));
    parser.addHelpOption();
    parser.addOptions({minutes, tabSeconds, switches, plot});
    parser.addPositionalArgument(QStringLiteral("png"), QStringLiteral("With --plot: the picture to write."));
    parser.process(application);

    if (parser.isSet(plot)) {
        const QStringList rest = parser.positionalArguments();
        if (rest.size() != 1) {
            std::fputs("usage: tw-soakdriver --plot samples.csv plot.png\n", stderr);
            return 2;
        }
        return drawSoakPlot(parser.value(plot), rest.first()) ? 0 : 1;
    }

    QQuickStyle::setStyle(QStringLiteral("Material"));
    AppController app(std::make_unique<SerialLink>(qEnvironmentVariable("LIBSERIALPORT_PATH")));
    // Every connection logged, as the window does (TW_LOGBOOK names the file).
    if (const QString notice = app.useLogbook(Logbook::defaultPath()); !notice.isEmpty())
        std::fprintf(stderr, "tw-soakdriver: %s\n", qPrintable(notice));
    QQmlApplicationEngine engine;
    setUpUiEngine(engine, app);
    engine.load(QUrl(QString::fromLatin1(kMainQml)));
    if (engine.rootObjects().isEmpty())
        return 1;
    Driver driver(app, parser.value(tabSeconds).toInt(), parser.value(switches).toInt(),
                  qint64(parser.value(minutes).toDouble() * 60000));
    return QGuiApplication::exec();
}
