import QtQuick
import QtQuick.Controls
import Tarnwell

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
        // Forwards along the ease-in curve, then the same path backwards, in steps.
        opacity: blink.value
        SteppedBlink {
            id: blink
            running: button.visible
        }
    }
}
