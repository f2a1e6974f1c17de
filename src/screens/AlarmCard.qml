import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// One active alarm: its severity icon, the diagnostic in bold and its age.
Item {
    id: card
    property string icon
    property color iconColour
    property string diagnostic
    property string age
    readonly property bool dark: Material.theme === Material.Dark

    implicitHeight: frame.implicitHeight + 10
    Accessible.role: Accessible.StaticText
    Accessible.name: diagnostic + ", " + age

    Rectangle {
        id: frame
        anchors.fill: parent
        anchors.margins: 5
        implicitHeight: row.implicitHeight + 20
        radius: 5
        color: card.dark ? Theme.cardDark : Theme.card
        border.color: card.dark ? Theme.cardBorderDark : Theme.cardBorder

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.margins: 10
            spacing: 14
            TintedIcon {
                name: card.icon
                color: card.iconColour
                size: 50
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    text: card.diagnostic
                    font.bold: true
                    font.pixelSize: 15
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    text: card.age
                    color: card.Material.secondaryTextColor
                }
            }
        }
    }
}
