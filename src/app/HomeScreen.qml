import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import TarnwellConnect

// The first screen: pick a source, pick a unit, connect.
Page {
    id: page
    objectName: "homeScreen"
    required property HomePresenter home
    signal built()
    signal logbookRequested()
    signal linesRequested()

    header: ToolBar {
        Material.background: Theme.brand
        Material.foreground: Theme.brandText
        // The bar is dark in either theme: its buttons' hover and keyboard-focus highlight must be
        // light to show on it.
        Material.theme: Material.Dark
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            Label {
                text: "Tarnwell Connect"
                font.pixelSize: 20
                color: Theme.brandText
                Layout.fillWidth: true
            }
            ToolButton {
                objectName: "linesButton"
                Accessible.name: "Lines"
                ToolTip.visible: hovered || visualFocus
                ToolTip.text: Accessible.name
                contentItem: TintedIcon { name: "line"; color: Theme.brandText }
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: page.linesRequested()
            }
            ToolButton {
                objectName: "logbookButton"
                Accessible.name: "Logbook"
                ToolTip.visible: hovered || visualFocus
                ToolTip.text: Accessible.name
                contentItem: TintedIcon { name: "logbook"; color: Theme.brandText }
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: page.logbookRequested()
            }
            ToolButton {
                objectName: "logoButton"
                Accessible.name: "Orvane logo, show version"
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: page.home.showVersion()
                contentItem: TintedIcon {
                    path: "assets/Orvane_Logo.svg"
                    color: Theme.brandText
                    height: 30
                    width: 30 * 4
                    sourceSize.width: width
                    sourceSize.height: height
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Label {
            objectName: "disclaimer"
            visible: page.home.disclaimerVisible
            Layout.fillWidth: true
            Layout.margins: 12
            Layout.bottomMargin: 0
            text: "DISCLAIMER: Demo values are not indicative of the actual operation of a Tarnwell device. The demo is intended to show the operation of the UI and does not try to mimic the performance of a real device."
            font.bold: true
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            Layout.margins: 12
            text: "Please select a device below"
            font.bold: true
        }
        ListView {
            id: list
            objectName: "deviceList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            model: page.home.entries
            ScrollBar.vertical: ViewScrollBar {}
            // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
            // qmllint disable unqualified
            delegate: DeviceCard {
                required property var modelData
                width: list.width - 24
                x: 12
                entry: modelData
                onConnectPressed: page.home.connectEntry(modelData.id)
            }
            // qmllint enable unqualified
        }
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 70
            RaisedButton {
                objectName: "refreshButton"
                anchors.fill: parent
                anchors.margins: 12
                text: "Refresh"
                enabled: !page.home.connecting
                onClicked: page.home.refresh()
            }
        }
    }

    footer: SourceBar {
        objectName: "sourceBar"
        selected: page.home.selectedSource
        enabled: !page.home.connecting
        onChosen: (position) => page.home.selectSource(position)
    }

    // Lists the serial ports once the first frame is on screen: their cards (each with its
    // shadow to draw) come a frame later instead of holding the window back.
    Connections {
        id: firstFrame
        target: page.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            page.home.start()
        }
    }

    Component.onCompleted: page.built()
}
