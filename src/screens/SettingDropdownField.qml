import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import TarnwellConnect.Screens

// A setting chosen from a list: the label in bold, then the current option, a drop-down
// list while editing, or the option being saved; then the row's buttons.
// `row` is a SettingDropdownRow of the screen.
RowLayout {
    id: field
    property SettingDropdownRow row
    spacing: PageMetrics.valueSpacing

    Label {
        text: field.row.label
        font.bold: true
        leftPadding: PageMetrics.labelPadding
        Layout.alignment: Qt.AlignVCenter
    }

    SettingValue {
        visible: !field.row.editing
        row: field.row
        text: field.row.saving ? field.row.pendingText : field.row.currentText
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
    }

    Item {
        visible: field.row.editing
        implicitHeight: box.implicitHeight
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        ComboBox {
            id: box
            objectName: "editor"
            anchors.right: parent.right
            width: Math.min(parent.width, Math.max(implicitWidth, 160))
            model: field.row.options
            currentIndex: field.row.selectedIndex
            enabled: !field.row.locked
            Accessible.name: field.row.label
            onActivated: (index) => field.row.selectedIndex = index
            Keys.onShortcutOverride: (event) => event.accepted = event.key === Qt.Key_Escape && !box.popup.visible
            Keys.onEscapePressed: field.row.cancel()
        }
    }

    SettingRowButtons {
        row: field.row
        Layout.alignment: Qt.AlignVCenter
        Layout.preferredWidth: PageMetrics.trailingWidth
    }
}
