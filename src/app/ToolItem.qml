import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// One entry of the drawer's Tools menu: its own icon, its name and, below it, a detail (a file
// being written, or why the tool cannot be used now). A hidden entry takes no room and no focus.
MenuItem {
    id: item
    property string iconName
    property string detail
    // The icon in the alarm colour (a recording that runs).
    property bool alert: false
    readonly property bool dark: Material.theme === Material.Dark

    // Offered at all (the traffic view needs a cable); a disabled entry still shows its reason.
    property bool offered: true
    visible: offered
    height: offered ? implicitHeight : 0
    focusPolicy: offered ? Qt.StrongFocus : Qt.NoFocus
    implicitHeight: Math.max(48, row.implicitHeight + topPadding + bottomPadding)
    topPadding: 8
    bottomPadding: 8
    leftPadding: 16
    rightPadding: 16

    Accessible.name: text
    Accessible.description: detail
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: RowLayout {
        id: row
        spacing: 16
        TintedIcon {
            Layout.alignment: Qt.AlignVCenter
            name: item.iconName
            color: item.alert ? Theme.alarm : (item.dark ? Theme.iconOnDark : Theme.icon)
            opacity: item.enabled ? 1 : 0.4
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: item.text
                elide: Text.ElideRight
            }
            Label {
                objectName: item.objectName + "Detail"
                Layout.fillWidth: true
                text: item.detail
                visible: text.length > 0
                wrapMode: Text.Wrap
                font.pixelSize: Qt.application.font.pixelSize * 0.85
                // Readable on a disabled entry too: it says why.
                color: item.dark ? Theme.quietTextDark : Theme.quietText
            }
        }
    }
}
