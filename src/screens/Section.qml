import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A collapsible block: a header with the title in upper case and bold, the content below it,
// then a 5-unit gap. Starts open unless `open` is set false by the caller.
Column {
    id: section
    property string title
    property bool open: true
    default property alias content: body.data

    spacing: 0

    ItemDelegate {
        id: header
        // Reached with Tab like any button (a delegate is not, by default).
        focusPolicy: Qt.StrongFocus
        width: section.width
        height: 40
        leftPadding: 8
        rightPadding: 8
        Accessible.role: Accessible.Button
        Accessible.name: section.title + (section.open ? ", expanded" : ", collapsed")
        Accessible.onPressAction: if (enabled) clicked()
        onClicked: section.open = !section.open

        contentItem: Item {
            Label {
                anchors.left: parent.left
                anchors.right: chevron.left
                anchors.verticalCenter: parent.verticalCenter
                text: section.title.toUpperCase()
                font.bold: true
                font.pixelSize: 14
                color: section.Material.theme === Material.Dark ? Theme.sectionHeaderDark : Theme.sectionHeader
                Accessible.role: Accessible.Heading
                elide: Text.ElideRight
            }
            TintedIcon {
                id: chevron
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron-down"
                color: section.Material.hintTextColor
                size: 22
                rotation: section.open ? 180 : 0
            }
        }
    }

    Column {
        id: body
        width: section.width
        visible: section.open
        spacing: 0
    }

    Item {
        width: 1
        height: 5
    }
}
