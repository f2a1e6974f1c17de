#include "screentypes.h"

#include "screens/alarmspresenter.h"
#include "screens/bletagspresenter.h"
#include "screens/bluetoothpresenter.h"
#include "screens/amplifierpresenter.h"
#include "screens/maintenancepresenter.h"
#include "screens/networkpresenter.h"
#include "screens/vhfpresenter.h"
#include "screens/firmwarepresenter.h"
#include "screens/historychartmodel.h"
#include "screens/hwdiagnosticspresenter.h"
#include "screens/overviewpresenter.h"
#include "screens/steppedmotion.h"
#include "screens/trafficpresenter.h"

#include <QtQml>

void registerScreenTypes()
{
    const char *uri = "Tarnwell";
    qmlRegisterType<OverviewPresenter>(uri, 1, 0, "OverviewPresenter");
    qmlRegisterType<SteppedBlink>(uri, 1, 0, "SteppedBlink");
    qmlRegisterType<SteppedMove>(uri, 1, 0, "SteppedMove");
    qmlRegisterType<AlarmsPresenter>(uri, 1, 0, "AlarmsPresenter");
    qmlRegisterType<HwDiagnosticsPresenter>(uri, 1, 0, "HwDiagnosticsPresenter");
    qmlRegisterType<BleTagsPresenter>(uri, 1, 0, "BleTagsPresenter");
    qmlRegisterUncreatableType<BleTagListModel>(uri, 1, 0, "BleTagListModel",
                                                QStringLiteral("owned by the BLE tags presenter"));
    qmlRegisterType<AmplifierPresenter>(uri, 1, 0, "AmplifierPresenter");
    qmlRegisterType<NetworkPresenter>(uri, 1, 0, "NetworkPresenter");
    qmlRegisterType<VhfPresenter>(uri, 1, 0, "VhfPresenter");
    qmlRegisterType<MaintenancePresenter>(uri, 1, 0, "MaintenancePresenter");
    qmlRegisterType<BluetoothPresenter>(uri, 1, 0, "BluetoothPresenter");
    qmlRegisterUncreatableType<SettingRow>(uri, 1, 0, "SettingRow", QStringLiteral("owned by a screen presenter"));
    qmlRegisterUncreatableType<SettingTextRow>(uri, 1, 0, "SettingTextRow",
                                               QStringLiteral("owned by a screen presenter"));
    qmlRegisterUncreatableType<SettingDropdownRow>(uri, 1, 0, "SettingDropdownRow",
                                                   QStringLiteral("owned by a screen presenter"));
    qmlRegisterUncreatableType<ScreenSession>(uri, 1, 0, "ScreenSession", QStringLiteral("owned by the route"));
    qmlRegisterUncreatableType<FirmwarePresenter>(uri, 1, 0, "FirmwarePresenter",
                                                  QStringLiteral("owned by the workspace route"));
    qmlRegisterUncreatableType<TrafficPresenter>(uri, 1, 0, "TrafficPresenter",
                                                 QStringLiteral("owned by the workspace route"));
    qmlRegisterUncreatableType<TrafficListModel>(uri, 1, 0, "TrafficListModel",
                                                 QStringLiteral("owned by the traffic presenter"));
    qmlRegisterUncreatableType<HistoryChartModel>(uri, 1, 0, "HistoryChartModel",
                                                  QStringLiteral("owned by a screen presenter"));
}
