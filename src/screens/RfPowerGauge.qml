import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import TarnwellConnect.Screens

// A horizontal gauge whose bar is drawn as overlapping zone bars, all starting at the left
// end; bars: [{fraction, colour}] in drawing order, labels: [{text, fraction}].
Item {
    id: gauge
    property var bars: []
    property var labels: []
    property real thickness: 10
    readonly property bool dark: Material.theme === Material.Dark

    implicitHeight: thickness + 6 + labelMetrics.height
    implicitWidth: 200
    Accessible.role: Accessible.Indicator

    Label { id: labelMetrics; text: "10"; visible: false; font.pixelSize: 12 }

    Item {
        id: track
        x: 12
        width: gauge.width - 24
        height: gauge.thickness

        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: gauge.dark ? Theme.trackDark : Theme.track
        }

        Repeater {
            model: gauge.bars.length
            // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
            // qmllint disable unqualified
            delegate: Rectangle {
                id: zone
                required property int index
                readonly property var bar: gauge.bars[index]
                height: track.height
                radius: height / 2
                width: move.value
                color: bar ? bar.colour : Theme.none
                SteppedMove {
                    id: move
                    target: zone.bar ? zone.bar.fraction * track.width : 0
                }
            }
            // qmllint enable unqualified
        }
    }

    Repeater {
        model: gauge.labels
        // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
        // qmllint disable unqualified
        delegate: Label {
            required property var modelData
            text: modelData.text
            font.pixelSize: 12
            color: gauge.Material.secondaryTextColor
            x: track.x + modelData.fraction * track.width - width / 2
            y: track.height + 6
        }
        // qmllint enable unqualified
    }
}
