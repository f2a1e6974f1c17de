import QtQuick
import QtQuick.Controls

// "Status " in bold at the left and a status chip at the right, ending where the values of
// the tables and setting rows end, so that the chip sits in one place on every screen.
Item {
    id: row
    property alias chipName: chip.objectName
    property alias text: chip.text
    property alias colour: chip.colour
    // Where "Status " starts: as a row label inside a section; a card's rows start at its edge.
    property real labelInset: PageMetrics.inset + PageMetrics.labelPadding

    implicitHeight: 40
    implicitWidth: label.implicitWidth + chip.width + PageMetrics.valueSpacing

    Label {
        id: label
        anchors.left: parent.left
        anchors.leftMargin: row.labelInset
        anchors.verticalCenter: parent.verticalCenter
        text: "Status "
        font.bold: true
    }
    StatusChip {
        id: chip
        anchors.right: parent.right
        // The chip ends where the values' text ends.
        anchors.rightMargin: PageMetrics.inset + PageMetrics.trailingWidth + PageMetrics.valueSpacing
                             + PageMetrics.valuePadding
        anchors.verticalCenter: parent.verticalCenter
    }
}
