import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Shapes
import TarnwellConnect.Screens

// A value of every position of a line against the distance from the head end: the limits as a
// band, the baseline round dashed beside the round surveyed now, a dot at every reading. The
// LinePlotModel places everything; this item scales it to its size. A pointer over a point (or
// a press on it) names the unit and the value.
Item {
    id: plotItem
    property LinePlotModel source
    readonly property bool dark: Material.theme === Material.Dark
    readonly property color textColour: Material.secondaryTextColor
    readonly property color gridColour: dark ? Theme.gridDark : Theme.grid

    implicitHeight: 240
    Accessible.role: Accessible.Chart
    Accessible.name: source ? source.summary : ""

    Label {
        id: yTitle
        text: plotItem.source ? plotItem.source.title : ""
        color: plotItem.textColour
        font.pixelSize: 12
        rotation: -90
        // Rotated about its centre: place that centre on the left edge, middle of the plot.
        x: -width / 2 + height / 2
        y: plot.y + plot.height / 2 - height / 2
    }
    Label {
        id: xTitle
        text: plotItem.source ? plotItem.source.distanceTitle : ""
        color: plotItem.textColour
        font.pixelSize: 12
        anchors.bottom: parent.bottom
        x: plot.x + (plot.width - width) / 2
    }

    Item {
        id: plot
        objectName: "linePlotArea"
        anchors.fill: parent
        anchors.leftMargin: yTitle.height + 44
        anchors.rightMargin: 16
        anchors.topMargin: 8
        anchors.bottomMargin: xTitle.height + 24
        // Multisampling keeps the lines smooth on the OpenGL renderer.
        layer.enabled: true
        layer.samples: 4

        Binding { target: plotItem.source; property: "plotWidth"; value: plot.width; when: !!plotItem.source }
        Binding { target: plotItem.source; property: "plotHeight"; value: plot.height; when: !!plotItem.source }

        Rectangle {
            objectName: "linePlotBand"
            visible: !!plotItem.source && plotItem.source.band.top !== undefined
            width: plot.width
            y: visible ? plotItem.source.band.top : 0
            height: visible ? plotItem.source.band.height : 0
            color: visible ? plotItem.source.band.colour : Theme.none
        }

        Repeater {
            model: plotItem.source ? plotItem.source.yTicks : []
            // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
            // qmllint disable unqualified
            delegate: Rectangle {
                required property var modelData
                width: plot.width
                y: modelData.y
                height: 1
                color: plotItem.gridColour
            }
            // qmllint enable unqualified
        }
        Repeater {
            model: plotItem.source ? plotItem.source.xTicks : []
            // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
            // qmllint disable unqualified
            delegate: Rectangle {
                required property var modelData
                x: modelData.x
                width: 1
                height: plot.height
                color: plotItem.gridColour
            }
            // qmllint enable unqualified
        }

        Repeater {
            model: plotItem.source ? plotItem.source.lines : []
            // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
            // qmllint disable unqualified
            delegate: Shape {
                id: lineShape
                required property var modelData
                anchors.fill: parent
                ShapePath {
                    strokeColor: Theme.seriesColour(lineShape.modelData.colour, plotItem.dark)
                    strokeWidth: 2
                    strokeStyle: lineShape.modelData.dashed ? ShapePath.DashLine : ShapePath.SolidLine
                    dashPattern: [4, 3]
                    fillColor: Theme.none
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    PathSvg { path: lineShape.modelData.path }
                }
            }
            // qmllint enable unqualified
        }
        Repeater {
            model: plotItem.source ? plotItem.source.dots : []
            // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
            // qmllint disable unqualified
            delegate: Rectangle {
                required property var modelData
                x: modelData.x - 3.5
                y: modelData.y - 3.5
                width: 7
                height: 7
                radius: 3.5
                color: Theme.seriesColour(modelData.colour, plotItem.dark)
            }
            // qmllint enable unqualified
        }

        MouseArea {
            id: pointer
            objectName: "linePlotPointer"
            anchors.fill: parent
            hoverEnabled: true
            property var hit: ({})
            readonly property bool tipShown: hit.text !== undefined && (containsMouse || pressed)
            function show(x, y) {
                hit = plotItem.source ? plotItem.source.pointAt(x, y) : {}
            }
            onPressed: (mouse) => show(mouse.x, mouse.y)
            onPositionChanged: (mouse) => show(mouse.x, mouse.y)
            onContainsMouseChanged: if (!containsMouse) hit = {}
            onCanceled: hit = {}
        }
        Rectangle {
            visible: pointer.tipShown
            x: visible ? pointer.hit.x - width / 2 : 0
            y: visible ? pointer.hit.y - height / 2 : 0
            width: 12
            height: 12
            radius: 6
            color: visible ? Theme.seriesColour(pointer.hit.colour, plotItem.dark) : Theme.none
            border.color: Theme.pointRing
            border.width: 2
        }
    }

    Rectangle {
        anchors.left: plot.left
        anchors.top: plot.top
        anchors.bottom: plot.bottom
        width: 1
        color: plotItem.textColour
    }
    Rectangle {
        anchors.left: plot.left
        anchors.right: plot.right
        anchors.bottom: plot.bottom
        height: 1
        color: plotItem.textColour
    }

    Label {
        objectName: "linePlotEmpty"
        visible: text !== ""
        x: plot.x + (plot.width - width) / 2
        y: plot.y + (plot.height - height) / 2
        text: plotItem.source ? plotItem.source.emptyText : ""
        color: plotItem.dark ? Theme.quietTextDark : Theme.quietText
    }

    Repeater {
        model: plotItem.source ? plotItem.source.yTicks : []
        // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
        // qmllint disable unqualified
        delegate: Label {
            required property var modelData
            text: modelData.text
            color: plotItem.textColour
            font.pixelSize: 11
            x: plot.x - width - 6
            y: plot.y + modelData.y - height / 2
        }
        // qmllint enable unqualified
    }
    Repeater {
        model: plotItem.source ? plotItem.source.xTicks : []
        // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
        // qmllint disable unqualified
        delegate: Label {
            required property var modelData
            text: modelData.text
            color: plotItem.textColour
            font.pixelSize: 11
            x: plot.x + modelData.x - width / 2
            y: plot.y + plot.height + 4
        }
        // qmllint enable unqualified
    }

    Rectangle {
        objectName: "linePlotTip"
        visible: pointer.tipShown
        color: Theme.tip
        radius: 4
        border.color: Theme.tipBorder
        width: tipText.implicitWidth + 16
        height: tipText.implicitHeight + 12
        x: visible ? Math.max(0, Math.min(plot.x + pointer.hit.x + 12, plotItem.width - width)) : 0
        y: visible ? Math.max(0, plot.y + pointer.hit.y - height - 8) : 0
        z: 2
        Text {
            id: tipText
            objectName: "linePlotTipText"
            anchors.centerIn: parent
            text: pointer.tipShown ? pointer.hit.text : ""
            color: Theme.tipText
            font.pixelSize: 12
        }
    }
}
