import QtQuick
import QtQuick.Controls

// A switch that a screen reader can work: its Press and Toggle actions do what a click does
// (toggle when it may, then report the click), which the stock switch leaves undone.
Switch {
    id: control
    function clickAccessibly() {
        if (!enabled)
            return
        if (checkable) {
            toggle()
            toggled()
        }
        clicked()
    }
    Accessible.onPressAction: clickAccessibly()
    Accessible.onToggleAction: clickAccessibly()
}
