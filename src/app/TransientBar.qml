import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import TarnwellConnect

// The short notice at the bottom of the window. Swiping it down dismisses it.
Rectangle {
    id: bar
    property TransientMessage message

    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.bottomMargin: message && message.shown ? 0 : -height
    height: Math.max(48, label.implicitHeight + 24)
    readonly property bool dark: Material.theme === Material.Dark
    color: dark ? Theme.snackbarDark : Theme.snackbar
    visible: anchors.bottomMargin > -height
    z: 100
    Behavior on anchors.bottomMargin { NumberAnimation { duration: 150 } }

    Accessible.role: Accessible.AlertMessage
    Accessible.name: label.text

    Label {
        id: label
        objectName: "transientText"
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        text: bar.message ? bar.message.text : ""
        color: bar.dark ? Theme.tipText : Theme.brandText
        wrapMode: Text.Wrap
    }

    DragHandler {
        target: null
        yAxis.enabled: true
        xAxis.enabled: false
        onActiveChanged: if (!active && centroid.scenePosition.y > centroid.scenePressPosition.y + 10) bar.message.dismiss()
    }
}
