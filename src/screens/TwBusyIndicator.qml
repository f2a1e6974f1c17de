import QtQuick

// The tool's busy indicator: two arcs, teal and orange, turning against each other.
Item {
    id: root
    property real size: 100
    width: size
    height: size
    Accessible.role: Accessible.Indicator
    Accessible.name: qsTr("Busy")

    Canvas {
        id: canvas
        anchors.fill: parent
        property real phase: 0
        onPhaseChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const c = width / 2
            const lw = Math.max(2, width / 12)
            ctx.lineWidth = lw
            ctx.lineCap = "round"
            ctx.strokeStyle = String(Theme.busy)
            ctx.beginPath()
            ctx.arc(c, c, c - lw, phase, phase + Math.PI * 1.2)
            ctx.stroke()
            ctx.strokeStyle = String(Theme.warning)
            ctx.beginPath()
            ctx.arc(c, c, c - lw * 2.6, -phase * 1.5, -phase * 1.5 + Math.PI * 0.9)
            ctx.stroke()
        }
        NumberAnimation on phase {
            from: 0
            to: Math.PI * 2
            duration: 1400
            loops: Animation.Infinite
            running: root.visible
        }
    }
}
