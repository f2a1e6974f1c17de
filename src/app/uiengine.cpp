#include "uiengine.h"

#include "app/appcontroller.h"
#include "app/homepresenter.h"
#include "app/returnpressesbuttons.h"
#include "app/transientmessage.h"
#include "app/workspacepresenter.h"
#include "app/workspaceroute.h"
#include "model/devicestate.h"
#include "screens/screentypes.h"
#include "screens/tintedsvgprovider.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>

void setUpUiEngine(QQmlApplicationEngine &engine, AppController &app)
{
    qmlRegisterUncreatableType<HomePresenter>("Tarnwell", 1, 0, "HomePresenter", QStringLiteral("app-wide"));
    qmlRegisterUncreatableType<TransientMessage>("Tarnwell", 1, 0, "TransientMessage", QStringLiteral("app-wide"));
    qmlRegisterUncreatableType<WorkspaceRoute>("Tarnwell", 1, 0, "WorkspaceRoute", QStringLiteral("per connection"));
    qmlRegisterUncreatableType<WorkspacePresenter>("Tarnwell", 1, 0, "WorkspacePresenter",
                                                   QStringLiteral("per connection"));

    qmlRegisterUncreatableType<ReportPresenter>("Tarnwell", 1, 0, "ReportPresenter", QStringLiteral("per connection"));
    qmlRegisterUncreatableType<DeviceState>("Tarnwell", 1, 0, "DeviceState", QStringLiteral("per connection"));
    registerScreenTypes();

    QGuiApplication::instance()->installEventFilter(new ReturnPressesButtons(&engine));
    engine.addImageProvider(QStringLiteral("tinted"), new TintedSvgProvider);
    engine.rootContext()->setContextProperty(QStringLiteral("home"), app.home());
    engine.rootContext()->setContextProperty(QStringLiteral("messages"), app.messages());
}
