import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// One entry of the device list: name, details and the Connect button.
Pane {
    id: card
    property var entry
    signal connectPressed()

    Material.elevation: 2
    padding: 12

    RowLayout {
        anchors.fill: parent
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: card.entry.name
                font.bold: true
                font.pixelSize: 20
                elide: Text.ElideRight
            }
            GridLayout {
                visible: card.entry.details.length > 0
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 12
                rowSpacing: 2
                Repeater {
                    model: card.entry.details
                    delegate: Label {
                        required property var modelData
                        required property int index
                        text: modelData.key
                        font.bold: true
                        Layout.row: index
                        Layout.column: 0
                    }
                }
                Repeater {
                    model: card.entry.details
                    delegate: Label {
                        required property var modelData
                        required property int index
                        text: modelData.value
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                        Layout.row: index
                        Layout.column: 1
                    }
                }
            }
        }
        RaisedButton {
            objectName: "connect_" + card.entry.id
            text: card.entry.buttonText
            enabled: card.entry.buttonEnabled
            Accessible.name: text + " " + card.entry.name
            onClicked: card.connectPressed()
        }
    }
}
