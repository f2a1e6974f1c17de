import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import TarnwellConnect.Screens
import TarnwellConnect

// The side drawer: unit name and picture, the tabs that suit the unit; at its foot Disconnect,
// the version and the Tools menu, which holds everything else, so the tabs keep the drawer's
// height.
Drawer {
    id: drawer
    property WorkspacePresenter ws
    property WorkspaceRoute route
    // The traffic view's presenter, or null when the connection has no cable traffic.
    property TrafficPresenter traffic: null
    // The Tools menu's "Logbook of this unit".
    signal logbookRequested()
    // "Show the line" after placing the unit.
    signal lineRequested(var lineId)
    readonly property bool trafficOpen: !!ws && ws.trafficOpen
    width: 200
    height: parent ? parent.height : 0

    // Opens the drawer with its Tools menu open, once the drawer is in place.
    function openTools() {
        if (opened) {
            toolsMenu.openAbove(toolsButton)
            return
        }
        toolsWanted = true
        open()
    }
    property bool toolsWanted: false
    onOpened: if (toolsWanted) {
        toolsWanted = false
        toolsMenu.openAbove(toolsButton)
    }
    onAboutToHide: {
        toolsWanted = false
        toolsMenu.close()
    }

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
            // entries below the fold are seen to be there; one that fits shows none (the style's
            // bar, once shown while the drawer is laid out, would otherwise stay drawn).
            readonly property bool overflows: height > 0 && contentHeight > height + 0.5
            ScrollBar.vertical: ScrollBar {
                objectName: "drawerTabsScrollBar"
                policy: ScrollBar.AlwaysOn
                visible: tabList.overflows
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

        Rectangle {
            objectName: "drawerFooter"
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
                    objectName: "drawerVersion"
                    Layout.fillWidth: true
                    text: drawer.ws ? drawer.ws.versionText : ""
                    color: Theme.brandText
                    font.pixelSize: Qt.application.font.pixelSize * 0.6
                    // "Version" above the number where the footer is short of room.
                    wrapMode: Text.WordWrap
                }
                ToolButton {
                    id: toolsButton
                    objectName: "drawerTools"
                    Accessible.name: "Tools"
                    ToolTip.visible: (hovered || visualFocus) && !toolsMenu.visible
                    ToolTip.text: Accessible.name
                    // The footer is dark in either theme: its highlight must be light.
                    Material.theme: Material.Dark
                    contentItem: TintedIcon { name: "tools"; color: Theme.brandText }
                    Accessible.onPressAction: if (enabled) clicked()
                    // Only from the open drawer: a key that reaches the button while the drawer
                    // closes opens nothing.
                    onClicked: {
                        if (toolsMenu.opened)
                            toolsMenu.close()
                        else if (drawer.opened)
                            toolsMenu.openAbove(toolsButton)
                    }
                }
            }
            ToolsMenu {
                id: toolsMenu
                ws: drawer.ws
                traffic: drawer.traffic
                report: drawer.route ? drawer.route.report : null
                settings: drawer.route ? drawer.route.settingsFile : null
                log: drawer.route ? drawer.route.log : null
                placement: drawer.route ? drawer.route.placement : null
                placeTools: placeTools
                reportTools: reportTools
                settingsTools: settingsFileTools
                onToolOpening: drawer.close()
                onLogbookRequested: drawer.logbookRequested()
                // Closed with Esc or a stop of the recording: the keyboard goes on from Tools.
                onClosed: if (drawer.opened)
                    toolsButton.forceActiveFocus(Qt.TabFocusReason)
            }
        }
    }

    // The dialogs and pages the tools open.
    ReportTools {
        id: reportTools
        objectName: "reportTools"
        report: drawer.route ? drawer.route.report : null
    }
    PlaceTools {
        id: placeTools
        objectName: "placeTools"
        placement: drawer.route ? drawer.route.placement : null
        onLineRequested: (lineId) => drawer.lineRequested(lineId)
    }
    SettingsFileTools {
        id: settingsFileTools
        objectName: "settingsFileTools"
        settings: drawer.route ? drawer.route.settingsFile : null
    }
}
