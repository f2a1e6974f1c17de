import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A tappable strip with rounded corners, an icon and a bold message.
AbstractButton {
    id: banner
    property color colour
    property color textColour: Theme.onStateColour
    property string iconName

    implicitWidth: 400
    implicitHeight: Math.max(52, row.implicitHeight + topPadding + bottomPadding)
    padding: 14
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text

    background: Rectangle {
        radius: 10
        color: banner.down ? Qt.darker(banner.colour, 1.1) : banner.colour
        border.width: banner.visualFocus ? 2 : 0
        border.color: banner.textColour
    }

    contentItem: RowLayout {
        id: row
        spacing: 12
        TintedIcon {
            name: banner.iconName
            color: banner.textColour
            size: 26
        }
        Label {
            Layout.fillWidth: true
            text: banner.text
            color: banner.textColour
            font.bold: true
            font.pixelSize: 15
            wrapMode: Text.Wrap
        }
    }
}
