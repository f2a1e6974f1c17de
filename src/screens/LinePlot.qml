import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import TarnwellConnect.Screens

// A value of every position of a line against the distance from the head end: the limits as a
// band, the baseline round dashed beside the round surveyed now, a dot at every reading. The
// LinePlotModel places everything; LinePlotCanvas paints it, and this item lays out the axes'
// texts around it. A pointer over a point (or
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
        Binding { target: plotItem.source; property: "plotWidth"; value: plot.width; when: !!plotItem.source }
        Binding { target: plotItem.source; property: "plotHeight"; value: plot.height; when: !!plotItem.source }

        // The band, the grid, the lines and the dots, painted in one item.
        LinePlotCanvas {
            objectName: "linePlotCanvas"
            anchors.fill: parent
            source: plotItem.source
            currentColour: plotItem.source ? Theme.seriesColour(plotItem.source.currentColour, plotItem.dark) : Theme.none
            baselineColour: plotItem.source ? plotItem.source.baselineColour : Theme.none
            gridColour: plotItem.gridColour
        }

        MouseArea {
            id: pointer
            objectName: "linePlotPointer"
            // A little beyond the plot, so that a point on its edge is as easy to reach as any.
            readonly property real reach: 12
            anchors.fill: parent
            anchors.margins: -reach
            hoverEnabled: true
            property var hit: ({})
            readonly property bool tipShown: hit.text !== undefined && (containsMouse || pressed)
            function show(x, y) {
                hit = plotItem.source ? plotItem.source.pointAt(x - reach, y - reach) : {}
            }
            onPressed: (mouse) => show(mouse.x, mouse.y)
            onPositionChanged: (mouse) => show(mouse.x, mouse.y)
            onContainsMouseChanged: if (!containsMouse) hit = {}
            onReleased: hit = {}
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
