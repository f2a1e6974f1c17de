import QtQuick
import TarnwellConnect.Screens
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Shapes

// A horizontal gauge with a thin grey track and a triangle marker pointing at the level;
// markerFraction places it along the track, labels: [{text, fraction}].
Item {
    id: gauge
    property real markerFraction: 1
    property bool markerVisible: true
    property color markerColour: Theme.marker
    property var labels: []

    implicitHeight: 20 + 2 + 4 + 6 + labelMetrics.height
    implicitWidth: 200
    Accessible.role: Accessible.Indicator

    Label { id: labelMetrics; text: "-50"; visible: false; font.pixelSize: 12 }

    Rectangle {
        id: track
        x: 12
        y: 22
        width: gauge.width - 24
        height: 4
        radius: 2
        color: Theme.neutral
    }

    Shape {
        id: marker
        width: 20
        height: 20
        x: move.value
        SteppedMove {
            id: move
            target: track.x + gauge.markerFraction * track.width - marker.width / 2
        }
        y: 0
        opacity: gauge.markerVisible ? 1 : 0
        // Odd-even filling draws nothing on Qt 6.4's OpenGL shape renderer; winding does.
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeWidth: 0
            strokeColor: Theme.none
            fillColor: gauge.markerColour
            fillRule: ShapePath.WindingFill
            startX: 0; startY: 0
            PathLine { x: 20; y: 0 }
            PathLine { x: 10; y: 20 }
            PathLine { x: 0; y: 0 }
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
            y: track.y + track.height + 6
        }
        // qmllint enable unqualified
    }
}
