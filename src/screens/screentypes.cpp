#include "screentypes.h"

#include "screens/alarmspresenter.h"
#include "screens/firmwarepresenter.h"
#include "screens/historychartmodel.h"
#include "screens/hwdiagnosticspresenter.h"
#include "screens/overviewpresenter.h"

#include <QtQml>

void registerScreenTypes()
{
    const char *uri = "Tarnwell";
    qmlRegisterType<OverviewPresenter>(uri, 1, 0, "OverviewPresenter");
    qmlRegisterType<AlarmsPresenter>(uri, 1, 0, "AlarmsPresenter");
    qmlRegisterType<HwDiagnosticsPresenter>(uri, 1, 0, "HwDiagnosticsPresenter");
    qmlRegisterUncreatableType<FirmwarePresenter>(uri, 1, 0, "FirmwarePresenter",
                                                  QStringLiteral("owned by the workspace route"));
    qmlRegisterUncreatableType<HistoryChartModel>(uri, 1, 0, "HistoryChartModel",
                                                  QStringLiteral("owned by a screen presenter"));
}
