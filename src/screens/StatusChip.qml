import QtQuick
import QtQuick.Controls

// A 225 × 30 coloured box with a bold centred text, faded out at the right when it is too long.
Rectangle {
    id: chip
    property string text
    property color colour: Theme.neutral
    property color textColour: Theme.onStateColour

    width: 225
    height: 30
    radius: 5
    color: colour
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Item {
        id: inner
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        clip: true

        Label {
            id: label
            readonly property bool fits: implicitWidth <= inner.width
            x: fits ? (inner.width - implicitWidth) / 2 : 0
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            font.bold: true
            color: chip.textColour
        }
    }

    Rectangle {
        visible: !label.fits
        anchors.right: inner.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 28
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: Qt.rgba(chip.colour.r, chip.colour.g, chip.colour.b, 0) }
            GradientStop { position: 1.0; color: chip.colour }
        }
    }
}
