import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Shapes
import TarnwellConnect.Screens

// The last 90 s of a history record: stripes for its bands, grid and labels every 5 units,
// one line per series with gaps where values are absent. Everything is placed by the
// HistoryChartModel; this item only scales it to its size. Updates are not animated.
Item {
    id: chart
    property HistoryChartModel source
    property string axisTitle
    readonly property bool dark: Material.theme === Material.Dark
    readonly property color textColour: Material.secondaryTextColor
    readonly property color gridColour: dark ? Theme.gridDark : Theme.grid
    readonly property bool waiting: !!source && source.waitingText !== ""

    implicitHeight: 150
    Accessible.role: Accessible.Chart
    Accessible.name: axisTitle

    Label {
        id: titleLabel
        text: chart.axisTitle
        color: chart.textColour
        font.pixelSize: 12
        rotation: -90
        // Rotated about its centre: place that centre on the left edge, middle of the plot.
        x: -width / 2 + height / 2
        y: plot.y + plot.height / 2 - height / 2
    }

    Item {
        id: plot
        anchors.fill: parent
        anchors.leftMargin: titleLabel.height + 32
        anchors.rightMargin: 8
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        clip: true
        // Multisampling keeps the lines smooth on the OpenGL renderer.
        layer.enabled: true
        layer.samples: 4

        Binding { target: chart.source; property: "plotWidth"; value: plot.width; when: !!chart.source }
        Binding { target: chart.source; property: "plotHeight"; value: plot.height; when: !!chart.source }

        Repeater {
            model: chart.source ? chart.source.bands : []
            // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
            // qmllint disable unqualified
            delegate: Rectangle {
                required property var modelData
                width: plot.width
                y: modelData.top
                height: modelData.height
                color: modelData.colour
            }
            // qmllint enable unqualified
        }

        Repeater {
            model: chart.source ? chart.source.gridLines : []
            // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
            // qmllint disable unqualified
            delegate: Rectangle {
                required property var modelData
                width: plot.width
                y: modelData
                height: 1
                color: chart.gridColour
            }
            // qmllint enable unqualified
        }

        Rectangle {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 1
            color: chart.gridColour
        }

        Repeater {
            // A single reading would be a lone dot at the edge: the waiting text stands instead.
            model: chart.source && !chart.waiting ? chart.source.lines.length : 0
            // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
            // qmllint disable unqualified
            delegate: Shape {
                required property int index
                readonly property var line: chart.source.lines[index]
                anchors.fill: parent
                ShapePath {
                    strokeColor: line ? Theme.seriesColour(line.colour, chart.dark) : Theme.none
                    strokeWidth: line ? line.width : 0
                    fillColor: Theme.none
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    PathSvg { path: line ? line.path : "" }
                }
            }
            // qmllint enable unqualified
        }

        // The tip shows the readings under the pointer while it hovers or holds the plot, and
        // goes with it: a click ends the hold, leaving the plot or losing the press to the page's
        // scrolling ends the hover. The values are cleared too, so that nothing keeps the tip
        // up once the pointer has gone.
        MouseArea {
            id: touch
            anchors.fill: parent
            hoverEnabled: true
            property var values: []
            property real touchX: 0
            readonly property bool tipShown: values.length > 0 && (containsMouse || pressed)
            function show(x) {
                touchX = x
                values = chart.source ? chart.source.valuesAt(x) : []
            }
            function hide() {
                values = []
            }
            onPressed: (mouse) => show(mouse.x)
            onPositionChanged: (mouse) => show(mouse.x)
            onReleased: hide()
            onCanceled: hide()
            // Entering may come without a move inside: the tip shows from the first position.
            onContainsMouseChanged: containsMouse ? show(mouseX) : hide()
        }
        // A shown tooltip follows the data as it moves under the finger.
        Connections {
            target: chart.source
            function onChanged() {
                if (touch.tipShown)
                    touch.show(touch.touchX)
            }
        }

        // The readings shown in the tooltip: a guide line at the first one and a dot on each.
        Rectangle {
            visible: touch.tipShown
            x: touch.values.length > 0 ? touch.values[0].x : 0
            width: 1
            height: plot.height
            color: chart.textColour
        }
        Repeater {
            model: touch.tipShown ? touch.values : []
            delegate: Rectangle {
                required property var modelData
                x: modelData.x - width / 2
                y: modelData.y - height / 2
                width: 8
                height: 8
                radius: 4
                color: Theme.seriesColour(modelData.colour, chart.dark)
                border.color: Theme.pointRing
            }
        }
    }

    Label {
        objectName: "chartWaiting"
        visible: chart.waiting
        x: plot.x + (plot.width - width) / 2
        y: plot.y + (plot.height - height) / 2
        text: chart.source ? chart.source.waitingText : ""
        color: chart.dark ? Theme.quietTextDark : Theme.quietText
    }

    Repeater {
        model: chart.source ? chart.source.labels : []
        // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
        // qmllint disable unqualified
        delegate: Label {
            required property var modelData
            text: modelData.text
            color: chart.textColour
            font.pixelSize: 11
            x: plot.x - width - 6
            y: plot.y + modelData.y - height / 2
        }
        // qmllint enable unqualified
    }

    Rectangle {
        id: tooltip
        objectName: "chartTip"
        visible: touch.tipShown
        color: Theme.tip
        radius: 4
        border.color: Theme.tipBorder
        width: tipColumn.implicitWidth + 16
        height: tipColumn.implicitHeight + 12
        x: Math.min(plot.x + touch.touchX + 10, chart.width - width)
        y: plot.y + 4
        z: 2

        Column {
            id: tipColumn
            anchors.centerIn: parent
            spacing: 2
            Repeater {
                model: touch.values
                // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
                // qmllint disable unqualified
                delegate: Row {
                    required property var modelData
                    spacing: 6
                    Rectangle {
                        width: 10
                        height: 10
                        radius: 5
                        color: modelData.colour
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: modelData.text
                        color: Theme.tipText
                        font.pixelSize: 12
                    }
                }
                // qmllint enable unqualified
            }
        }
    }
}
