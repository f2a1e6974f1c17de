import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// One heard tag: its badge, its text lines (bold labels in the theme colour, plain values) and
// the RSSI box with the distance estimate where the tag kind gives one.
Item {
    id: card
    property string badgeImage
    property bool badgeTinted
    property string badgeIcon
    property string badgeDescription
    property var lines: []
    property string rssiText
    property bool hasDistance
    property string distanceText
    readonly property bool dark: Material.theme === Material.Dark
    readonly property color themeColour: dark ? Theme.brandOnDark : Theme.brand

    implicitHeight: Math.max(60, textColumn.implicitHeight) + 10
    Accessible.role: Accessible.StaticText
    Accessible.name: badgeDescription

    RowLayout {
        anchors.fill: parent
        anchors.margins: 5
        spacing: 5

        Item {
            Layout.preferredWidth: 60
            Layout.preferredHeight: 60
            Layout.alignment: Qt.AlignVCenter
            Accessible.role: Accessible.Graphic
            Accessible.name: card.badgeDescription

            Image {
                visible: card.badgeImage !== "" && !card.badgeTinted
                anchors.fill: parent
                sourceSize.width: 60
                sourceSize.height: 60
                fillMode: Image.PreserveAspectFit
                source: visible ? "qrc:/" + card.badgeImage : ""
            }
            TintedIcon {
                visible: card.badgeImage !== "" && card.badgeTinted
                anchors.fill: parent
                path: visible ? card.badgeImage : ""
                color: card.themeColour
                size: 60
            }
            TintedIcon {
                visible: card.badgeImage === ""
                anchors.centerIn: parent
                name: card.badgeIcon
                color: card.themeColour
                size: 60
            }
        }

        ColumnLayout {
            id: textColumn
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            Repeater {
                model: card.lines
                // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
                // qmllint disable unqualified
                delegate: RowLayout {
                    id: line
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 16

                    Repeater {
                        model: line.modelData
                        delegate: Label {
                            required property var modelData
                            Layout.fillWidth: line.modelData.length === 1
                            Layout.preferredWidth: line.modelData.length === 1 ? -1 : 150
                            textFormat: Text.StyledText
                            elide: Text.ElideRight
                            text: "<b><font color=\"" + card.themeColour + "\">" + modelData.label
                                  + "</font></b>" + card.escaped(modelData.value)
                        }
                    }
                }
                // qmllint enable unqualified
            }
        }

        Rectangle {
            Layout.preferredWidth: 60
            Layout.preferredHeight: 60
            Layout.alignment: Qt.AlignVCenter
            color: Theme.none
            radius: 4
            border.color: card.themeColour
            border.width: 1.5

            Column {
                anchors.centerIn: parent
                Label {
                    objectName: "rssiText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: card.rssiText
                    font.bold: true
                }
                Label {
                    objectName: "distanceText"
                    visible: card.hasDistance
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: card.distanceText
                    font.pixelSize: 12
                }
            }
        }
    }

    // Values come from the unit (a tag's name): shown as plain text inside the styled line.
    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
}
