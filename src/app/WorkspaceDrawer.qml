import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import TarnwellConnect.Screens
import TarnwellConnect

// The side drawer: unit name and picture, the tabs that suit the unit, Disconnect and version.
Drawer {
    id: drawer
    property WorkspacePresenter ws
    property WorkspaceRoute route
    // The traffic view's presenter, or null when the connection has no cable traffic.
    property TrafficPresenter traffic: null
    readonly property bool trafficOpen: !!ws && ws.trafficOpen
    width: 200
    height: parent ? parent.height : 0

    readonly property color headerColour: Material.theme === Material.Dark ? Material.background : Theme.drawerHeader

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: headerColumn.implicitHeight + 24
            color: drawer.headerColour
            ColumnLayout {
                id: headerColumn
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8
                Label {
                    objectName: "drawerHeaderName"
                    Layout.fillWidth: true
                    text: drawer.ws ? drawer.ws.headerName : ""
                    color: Theme.brandText
                    font.bold: true
                    elide: Text.ElideRight
                }
                Image {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 100
                    fillMode: Image.PreserveAspectFit
                    source: drawer.ws ? drawer.ws.renderSource : ""
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "Product picture"
                }
            }
        }

        ListView {
            id: tabList
            objectName: "drawerTabs"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: drawer.ws ? drawer.ws.drawerTabs : []
            // A list taller than the drawer shows its scroll bar all the time, so that the
            // entries below the fold are seen to be there.
            readonly property bool overflows: contentHeight > height + 0.5
            ScrollBar.vertical: ScrollBar {
                objectName: "drawerTabsScrollBar"
                policy: tabList.overflows ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }
            // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
            // qmllint disable unqualified
            delegate: ItemDelegate {
                id: tabItem
                // Reached with Tab like any button (a delegate is not, by default).
                focusPolicy: Qt.StrongFocus
                required property var modelData // {index, title, icon, page}
                required property int index
                readonly property bool isSelected: drawer.ws && drawer.ws.selectedIndex === modelData.index && !drawer.trafficOpen
                objectName: "drawerTab_" + modelData.title
                width: tabList.width
                text: modelData.title
                Accessible.name: modelData.title
                icon.source: "image://tinted/" + (isSelected || Material.theme === Material.Dark ? Theme.iconOnDarkHex : Theme.iconHex)
                             + "/assets/icons/" + modelData.icon + ".svg"
                icon.color: Theme.none
                Material.foreground: isSelected ? Theme.brandText : undefined
                background: Rectangle {
                    color: tabItem.isSelected ? Material.primary : (tabItem.visualFocus || tabItem.hovered ? Theme.hover : Theme.none)
                }
                // An entry reached with Tab is scrolled into the list's view.
                onActiveFocusChanged: if (activeFocus) tabList.positionViewAtIndex(index, ListView.Contain)
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: {
                    drawer.ws.selectTab(modelData.index)
                    drawer.close()
                }
            }
            // qmllint enable unqualified
        }

        // Below the tabs: the traffic view, for a connection over a cable.
        MenuSeparator {
            visible: drawer.traffic !== null
            Layout.fillWidth: true
        }
        ItemDelegate {
            id: trafficItem
            // Reached with Tab like any button (a delegate is not, by default).
            focusPolicy: Qt.StrongFocus
            objectName: "drawerTraffic"
            visible: drawer.traffic !== null
            Layout.fillWidth: true
            text: drawer.traffic ? drawer.traffic.title : ""
            Accessible.name: text
            icon.source: "image://tinted/" + (drawer.trafficOpen || Material.theme === Material.Dark ? Theme.iconOnDarkHex : Theme.iconHex)
                         + "/assets/icons/traffic.svg"
            icon.color: Theme.none
            Material.foreground: drawer.trafficOpen ? Theme.brandText : undefined
            background: Rectangle {
                color: drawer.trafficOpen ? Material.primary : (trafficItem.visualFocus || trafficItem.hovered ? Theme.hover : Theme.none)
            }
            Accessible.onPressAction: if (enabled) clicked()
            onClicked: {
                drawer.ws.openTraffic()
                drawer.close()
            }
        }

        ReportEntries {
            Layout.fillWidth: true
            report: drawer.route ? drawer.route.report : null
            onDialogOpening: drawer.close()
        }

        SettingsFileEntries {
            Layout.fillWidth: true
            settings: drawer.route ? drawer.route.settingsFile : null
            onDialogOpening: drawer.close()
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            color: drawer.headerColour
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 8
                Button {
                    objectName: "drawerDisconnect"
                    text: "Disconnect"
                    Material.background: Theme.alarm
                    Material.foreground: Theme.brandText
                    Accessible.onPressAction: if (enabled) clicked()
                    onClicked: {
                        drawer.close()
                        drawer.ws.disconnectFromDrawer()
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: drawer.ws ? drawer.ws.versionText : ""
                    color: Theme.brandText
                    font.pixelSize: Qt.application.font.pixelSize * 0.6
                    elide: Text.ElideRight
                }
            }
        }
    }
}
