#include "app/appcontroller.h"
#include "app/uiengine.h"
#include "link/seriallink.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tarnwell Connect"));
    QGuiApplication::setOrganizationName(QStringLiteral("Tarnwell"));
    QGuiApplication::setApplicationVersion(QStringLiteral(TW_VERSION));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    AppController app(std::make_unique<SerialLink>(qEnvironmentVariable("LIBSERIALPORT_PATH")));
    QQmlApplicationEngine engine;
    setUpUiEngine(engine, app);
    engine.load(QUrl(QString::fromLatin1(kMainQml)));
    if (engine.rootObjects().isEmpty())
        return 1;
    return QGuiApplication::exec();
}
