import QtQuick
import QtQuick.Controls
import TarnwellConnect.Screens

// The blinking app-bar button shown while any alarm is active; it opens "Alarms". Its icon,
// colour and spoken name are the workspace's choice.
ToolButton {
    id: button
    property string iconName
    property color iconColour

    objectName: "alarmIndicator"
    contentItem: TintedIcon {
        name: button.iconName
        color: button.iconColour
        size: 25
        // Forwards along the ease-in curve, then the same path backwards, in steps.
        opacity: blink.value
        SteppedBlink {
            id: blink
            running: button.visible
        }
    }
}
