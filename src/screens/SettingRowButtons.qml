import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import TarnwellConnect.Screens

// The buttons at the right of a setting row: cancel (red close) while editing, then the
// edit or save (green check) button, or a small busy indicator while saving. A locked idle
// row shows no button, only a lock. The place is as wide in every state, so the value or the
// editor beside it keeps its right edge.
Item {
    id: buttons
    property SettingRow row
    readonly property bool dark: Material.theme === Material.Dark

    implicitWidth: PageMetrics.trailingWidth
    implicitHeight: PageMetrics.rowButtonWidth

    Row {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        ToolButton {
            objectName: "cancelButton"
            visible: buttons.row.editing && !buttons.row.saving
            enabled: !buttons.row.locked
            Accessible.name: "Cancel editing " + buttons.row.label
            contentItem: TintedIcon { name: "close"; color: Theme.alarm; opacity: parent.enabled ? 1 : 0.38 }
            Accessible.onPressAction: if (enabled) clicked()
            onClicked: buttons.row.cancel()
        }
        ToolButton {
            objectName: "editButton"
            visible: !buttons.row.saving && (buttons.row.editing || !buttons.row.locked)
            enabled: !buttons.row.locked
            Accessible.name: (buttons.row.editing ? "Save " : "Edit ") + buttons.row.label
            contentItem: TintedIcon {
                name: buttons.row.editing ? "check" : "edit"
                // The pencil stays quieter than the value it edits.
                color: buttons.row.editing ? Theme.confirm : buttons.dark ? Theme.quietTextDark : Theme.quietText
                opacity: parent.enabled ? 1 : 0.38
            }
            Accessible.onPressAction: if (enabled) clicked()
            onClicked: buttons.row.editOrSave()
        }
        Item {
            objectName: "lockIcon"
            visible: !buttons.row.saving && !buttons.row.editing && buttons.row.locked
            width: PageMetrics.rowButtonWidth
            height: PageMetrics.rowButtonWidth
            Accessible.role: Accessible.Graphic
            Accessible.name: "Locked: " + buttons.row.lockReason
            TintedIcon {
                anchors.centerIn: parent
                name: "lock"
                size: 20
                color: buttons.dark ? Theme.quietTextDark : Theme.quietText
            }
        }
        Item {
            visible: buttons.row.saving
            width: PageMetrics.rowButtonWidth
            height: PageMetrics.rowButtonWidth
            TwBusyIndicator {
                objectName: "savingIndicator"
                anchors.centerIn: parent
                size: 20
            }
        }
    }
}
