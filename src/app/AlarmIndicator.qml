import QtQuick
import QtQuick.Controls

// The blinking app-bar button shown while any alarm is active; it opens "Alarms".
ToolButton {
    id: button
    property string severity  // "critical", "major" or "minor"

    objectName: "alarmIndicator"
    Accessible.name: severity.charAt(0).toUpperCase() + severity.slice(1) + " alarm active, show alarms"
    contentItem: TintedIcon {
        id: icon
        name: button.severity === "critical" ? "critical" : "warning"
        color: button.severity === "minor" ? "#FF9800" : "#F44336"
        size: 25
        SequentialAnimation on opacity {
            running: button.visible
            loops: Animation.Infinite
            // Forwards along the ease-in curve, then the same path backwards.
            NumberAnimation { from: 0; to: 1; duration: 1000; easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0.0, 1.0, 1.0, 1.0, 1.0] }
            NumberAnimation { from: 1; to: 0; duration: 1000; easing.type: Easing.Bezier; easing.bezierCurve: [0.0, 0.0, 0.58, 1.0, 1.0, 1.0] }
        }
    }
}
