import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import TarnwellConnect.Screens

// The BLE tags tab: a card per heard tag in order of first arrival, or while none is heard a
// busy indicator and, after 5 s, "No tags in range".
Item {
    id: page
    objectName: "bleTagsPage"
    property var route
    property string title

    BleTagsPresenter {
        id: presenter
        device: page.route ? page.route.device : null
    }

    Column {
        visible: presenter.empty
        anchors.centerIn: parent
        spacing: 10
        TwBusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 50
        }
        Label {
            objectName: "tagsMessage"
            anchors.horizontalCenter: parent.horizontalCenter
            text: presenter.message
            font.pixelSize: 16
        }
    }

    ListView {
        id: list
        objectName: "tagList"
        visible: !presenter.empty
        anchors.fill: parent
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        model: presenter.tags
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ViewScrollBar {}

        delegate: Item {
            id: item
            required property int index
            required property string badgeImage
            required property bool badgeTinted
            required property string badgeIcon
            required property string badgeDescription
            required property var lines
            required property string rssiText
            required property bool hasDistance
            required property string distanceText
            required property string macText

            width: ListView.view.width
            height: tagCard.implicitHeight + 1
            objectName: "tagCard_" + macText

            Rectangle {
                visible: item.index > 0
                width: PageMetrics.columnWidth(parent.width)
                x: (parent.width - width) / 2
                height: 1
                color: Material.dividerColor
            }
            BleTagCard {
                id: tagCard
                y: 1
                width: PageMetrics.columnWidth(parent.width)
                x: (parent.width - width) / 2
                badgeImage: item.badgeImage
                badgeTinted: item.badgeTinted
                badgeIcon: item.badgeIcon
                badgeDescription: item.badgeDescription
                lines: item.lines
                rssiText: item.rssiText
                hasDistance: item.hasDistance
                distanceText: item.distanceText
            }
        }
    }
}
