#include "uiengine.h"

#include "app/appcontroller.h"
#include "app/freedmemory.h"
#include "app/homepresenter.h"
#include "app/returnpressesbuttons.h"
#include "app/transientmessage.h"
#include "screens/linepresenter.h"
#include "screens/logbookpresenter.h"
#include "screens/screentypes.h"
#include "screens/tintedsvgprovider.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

void qml_register_types_TarnwellConnect();

void setUpUiEngine(QQmlApplicationEngine &engine, AppController &app, ThemeChoice theme)
{
    // The QML modules register their types when first imported; these references keep their
    // registrations in the program, which links them from static libraries.
    volatile auto registration = &qml_register_types_TarnwellConnect;
    Q_UNUSED(registration);
    registerScreenTypes();
    limitRendererPools();

    QGuiApplication::instance()->installEventFilter(new ReturnPressesButtons(&engine));
    engine.addImageProvider(QStringLiteral("tinted"), new TintedSvgProvider);
    // Main.qml's required properties: the app-wide objects, typed, where the QML compiler and
    // qmllint see them.
    engine.setInitialProperties({{QStringLiteral("home"), QVariant::fromValue(app.home())},
                                 {QStringLiteral("messages"), QVariant::fromValue(app.messages())},
                                 {QStringLiteral("logbook"), QVariant::fromValue(app.logbook())},
                                 {QStringLiteral("lines"), QVariant::fromValue(app.lines())},
                                 {QStringLiteral("theme"), themeName(theme)}});
}
