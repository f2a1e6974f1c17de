import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The screen of a connected unit: loading page, then app bar, drawer and the selected tab;
// the reason page when the connection ends.
Page {
    id: page
    objectName: "workspaceScreen"
    property var route
    readonly property var ws: route ? route.workspace : null
    signal closeRequested()
    // The traffic view stands in for the selected tab until a tab is chosen again.
    property bool trafficOpen: false

    Connections {
        target: page.ws
        function onCloseRequested() { page.closeRequested() }
    }

    // The reason page is not to be hidden behind the drawer.
    readonly property bool ending: !!page.ws && page.ws.page === "ending"
    onEndingChanged: if (ending) drawer.close()

    header: ToolBar {
        visible: page.ws && page.ws.page !== "ending"
        Material.background: "#002D72"
        Material.foreground: "white"
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: page.ws && page.ws.page === "ready" ? 0 : 16
            ToolButton {
                objectName: "menuButton"
                visible: page.ws && page.ws.page === "ready"
                Accessible.name: "Open menu"
                contentItem: TintedIcon { name: "menu"; color: "white" }
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: drawer.open()
            }
            Label {
                objectName: "workspaceTitle"
                text: page.ws ? (page.ws.page === "loading" ? "Loading..."
                                : (page.trafficOpen && page.route.traffic ? page.route.traffic.title : page.ws.title)) : ""
                font.pixelSize: 20
                color: "white"
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Button {
                objectName: "loadingDisconnect"
                visible: page.ws && page.ws.page === "loading"
                flat: true
                text: "Disconnect"
                Material.foreground: "#F44336"
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: page.ws.disconnectWhileLoading()
            }
            AlarmIndicator {
                visible: page.ws && page.ws.page === "ready" && page.ws.alarmIndicator !== ""
                severity: page.ws ? page.ws.alarmIndicator : ""
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: {
                    page.trafficOpen = false
                    page.ws.goToScreen(4)
                }
            }
            ToolButton {
                objectName: "workspaceLogo"
                visible: page.ws && page.ws.page === "ready" && page.ws.alarmIndicator === ""
                Accessible.name: "Orvane logo"
                focusPolicy: Qt.NoFocus
                contentItem: TintedIcon {
                    path: "assets/Orvane_Logo.svg"
                    color: "white"
                    height: 30
                    width: 120
                    sourceSize.width: width
                    sourceSize.height: height
                }
            }
        }
    }

    Label {
        objectName: "reasonText"
        visible: page.ws && page.ws.page === "ending"
        anchors.centerIn: parent
        text: page.ws ? page.ws.reasonText : ""
        font.pixelSize: 18
    }

    TwBusyIndicator {
        visible: page.ws && page.ws.page === "loading"
        anchors.centerIn: parent
        size: 100
    }

    // The page of each tab, by tab index; a tab without a page of its own shows its title.
    readonly property var tabPages: ({ 0: "OverviewPage.qml", 1: "AmplifierPage.qml", 2: "NetworkPage.qml",
        3: "BleTagsPage.qml", 4: "AlarmsPage.qml", 5: "VhfPage.qml", 6: "HwDiagnosticsPage.qml",
        7: "BluetoothPage.qml", 8: "MaintenancePage.qml", 9: "FirmwarePage.qml" })
    readonly property var tabTitles: ["Overview", "Amplifier", "Network", "BLE tags", "Alarms",
        "VHF diagnostics", "HW diagnostics", "Bluetooth", "Maintenance", "Firmware"]

    Loader {
        id: tabLoader
        objectName: "tabLoader"
        anchors.fill: parent
        // A scrolled page stays under the app bar.
        clip: true
        active: page.ws && page.ws.page === "ready"
        readonly property int tabIndex: page.ws ? page.ws.selectedIndex : 0
        // The workspace moving to another tab by itself closes the traffic view too.
        onTabIndexChanged: page.trafficOpen = false
        source: page.trafficOpen ? "TrafficPage.qml"
                : page.tabPages[tabIndex] !== undefined ? page.tabPages[tabIndex] : "TabPlaceholder.qml"
        // Every page gets the route: the device record, the workspace and the session.
        onLoaded: {
            item.route = page.route
            if (item.title !== undefined)
                item.title = page.tabTitles[tabIndex]
        }
    }

    WorkspaceDrawer {
        id: drawer
        objectName: "drawer"
        ws: page.ws
        route: page.route
        interactive: page.ws && page.ws.page === "ready"
        traffic: page.route ? page.route.traffic : null
        trafficOpen: page.trafficOpen
        onTrafficRequested: page.trafficOpen = true
        onTabChosen: page.trafficOpen = false
    }
}
