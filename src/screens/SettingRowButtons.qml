import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import TarnwellConnect.Screens

// The buttons at the right of a setting row: cancel (red close) while editing, then the
// edit or save (green check) button, or a small busy indicator while saving. A locked idle
// row shows no button at all.
RowLayout {
    id: buttons
    property SettingRow row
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
            color: buttons.row.editing ? Theme.confirm : buttons.Material.foreground
            opacity: parent.enabled ? 1 : 0.38
        }
        Accessible.onPressAction: if (enabled) clicked()
        onClicked: buttons.row.editOrSave()
    }
    // A locked idle row has no button, but its value stays in line with the other rows.
    Item {
        visible: !buttons.row.saving && !buttons.row.editing && buttons.row.locked
        implicitWidth: 48
        implicitHeight: 48
    }
    Item {
        visible: buttons.row.saving
        implicitWidth: 48
        implicitHeight: 48
        TwBusyIndicator {
            objectName: "savingIndicator"
            anchors.centerIn: parent
            size: 20
        }
    }
}
