import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// One chip per coloured series: a rounded outline holding a dot in the series colour and its name.
Flow {
    id: legend
    property var entries: [] // [{name, colour}]
    spacing: 8

    Repeater {
        model: legend.entries
        // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
        // qmllint disable unqualified
        delegate: Rectangle {
            required property var modelData
            width: Math.min(180, chipRow.implicitWidth + 24)
            height: 30
            radius: 20
            color: Theme.none
            border.color: legend.Material.hintTextColor
            Accessible.role: Accessible.StaticText
            Accessible.name: modelData.name

            Row {
                id: chipRow
                anchors.verticalCenter: parent.verticalCenter
                x: 12
                width: parent.width - 24
                spacing: 8
                Rectangle {
                    id: dot
                    width: 12
                    height: 12
                    radius: 6
                    color: Theme.seriesColour(modelData.colour, legend.Material.theme === Material.Dark)
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    text: modelData.name
                    width: Math.min(implicitWidth, 180 - 24 - dot.width - chipRow.spacing)
                    elide: Text.ElideRight
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
        // qmllint enable unqualified
    }
}
