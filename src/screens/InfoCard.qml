import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A rounded frame with a title strip (the title in upper case, bold) above its content.
Rectangle {
    id: card
    property string title
    default property alias content: body.data
    readonly property bool dark: Material.theme === Material.Dark

    radius: 5
    color: dark ? Theme.cardDark : Theme.card
    border.color: dark ? Theme.cardBorderDark : Theme.cardBorder
    implicitHeight: strip.height + body.implicitHeight + 2 * body.anchors.margins

    Rectangle {
        id: strip
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 1
        height: 36
        radius: 4
        color: card.dark ? Theme.cardHeaderDark : Theme.cardHeader
        // Square off the lower corners of the strip.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
        Label {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: card.title.toUpperCase()
            font.bold: true
            font.pixelSize: 14
            Accessible.role: Accessible.Heading
        }
    }

    Column {
        id: body
        anchors.top: strip.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        spacing: 12
    }
}
