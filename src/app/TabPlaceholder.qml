import QtQuick
import QtQuick.Controls

// A screen that has no content of its own yet shows just its title.
Item {
    objectName: "tabPlaceholder"
    property var route
    property string title
    Label {
        anchors.centerIn: parent
        text: parent.title
        font.pixelSize: 20
    }
}
