import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import TarnwellConnect

// The screen of a connected unit: loading page, then app bar, drawer and the selected tab;
// the reason page when the connection ends.
Page {
    id: page
    objectName: "workspaceScreen"
    property WorkspaceRoute route
    readonly property WorkspacePresenter ws: route ? route.workspace : null
    signal closeRequested()
    // The Tools menu's "Logbook of this unit".
    signal logbookRequested()
    // "Show the line" after placing the unit.
    signal lineRequested(var lineId)
    // The traffic view stands in for the selected tab until a tab is chosen again.
    readonly property bool trafficOpen: !!ws && ws.trafficOpen
    readonly property bool loading: !!ws && ws.pageState === WorkspacePresenter.Loading
    readonly property bool ready: !!ws && ws.pageState === WorkspacePresenter.Ready
    // The reason page is not to be hidden behind the drawer.
    readonly property bool ending: !!ws && ws.pageState === WorkspacePresenter.Ending
    onEndingChanged: if (ending) drawer.close()

    Connections {
        target: page.ws
        function onCloseRequested() { page.closeRequested() }
    }

    header: ToolBar {
        visible: !!page.ws && !page.ending
        Material.background: Theme.brand
        Material.foreground: Theme.brandText
        // The bar is dark in either theme: its buttons' hover and keyboard-focus highlight must be
        // light to show on it.
        Material.theme: Material.Dark
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: page.ready ? 0 : 16
            // The loading bar's Disconnect keeps off the window's edge, as its title does.
            anchors.rightMargin: page.ready ? 0 : 8
            ToolButton {
                objectName: "menuButton"
                visible: page.ready
                Accessible.name: "Open menu"
                contentItem: TintedIcon { name: "menu"; color: Theme.brandText }
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: drawer.open()
            }
            Label {
                objectName: "workspaceTitle"
                text: page.ws ? page.ws.barTitle : ""
                font.pixelSize: 20
                color: Theme.brandText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Button {
                objectName: "loadingDisconnect"
                visible: page.loading
                flat: true
                text: "Disconnect"
                Material.foreground: Theme.alarm
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: page.ws.disconnectWhileLoading()
            }
            // A running recording stays in sight while the drawer is closed; pressing it opens
            // the drawer's Tools menu, where it is stopped.
            ToolButton {
                id: recordingIndicator
                objectName: "recordingIndicator"
                readonly property var report: page.route ? page.route.report : null
                visible: page.ready && !!report && report.recording
                Accessible.name: report ? report.recordDetail : ""
                ToolTip.visible: hovered || visualFocus
                ToolTip.text: Accessible.name
                contentItem: TintedIcon { name: "record"; color: Theme.alarm }
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: drawer.openTools()
            }
            AlarmIndicator {
                visible: page.ready && page.ws.alarmShown
                iconName: page.ws ? page.ws.alarmIcon : ""
                iconColour: page.ws ? page.ws.alarmColour : Theme.alarm
                Accessible.name: page.ws ? page.ws.alarmText : ""
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: page.ws.showAlarms()
            }
            ToolButton {
                objectName: "workspaceLogo"
                visible: page.ready && !page.ws.alarmShown
                Accessible.name: "Orvane logo"
                focusPolicy: Qt.NoFocus
                contentItem: TintedIcon {
                    path: "assets/Orvane_Logo.svg"
                    color: Theme.brandText
                    height: 30
                    width: 120
                    sourceSize.width: width
                    sourceSize.height: height
                }
            }
        }
    }

    // The reason the connection ended, on a card like the pages' own, centred on the page.
    Rectangle {
        objectName: "reasonCard"
        readonly property bool dark: Material.theme === Material.Dark
        visible: page.ending
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * PageMetrics.margin, 480)
        height: reasonText.implicitHeight + 64
        radius: 5
        color: dark ? Theme.cardDark : Theme.card
        border.color: dark ? Theme.cardBorderDark : Theme.cardBorder

        Label {
            id: reasonText
            objectName: "reasonText"
            anchors.centerIn: parent
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.ws ? page.ws.reasonText : ""
            font.pixelSize: 18
        }
    }

    TwBusyIndicator {
        visible: page.loading
        anchors.centerIn: parent
        size: 100
    }

    Loader {
        id: tabLoader
        objectName: "tabLoader"
        anchors.fill: parent
        // A scrolled page stays under the app bar.
        clip: true
        active: page.ready
        source: page.ws ? page.ws.pageFile : ""
        // Every page gets the route: the device record, the workspace and the session.
        onLoaded: {
            item.route = page.route
            if (item.title !== undefined)
                item.title = page.ws.tabTitle
        }
    }

    WorkspaceDrawer {
        id: drawer
        objectName: "drawer"
        ws: page.ws
        route: page.route
        interactive: page.ready
        traffic: page.route ? page.route.traffic : null
        onLogbookRequested: page.logbookRequested()
        onLineRequested: (lineId) => page.lineRequested(lineId)
        // The style's veil is light in the dark theme: the page behind must darken in both.
        Overlay.modal: ModalDim {}
    }
}
