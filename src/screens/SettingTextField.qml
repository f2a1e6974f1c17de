import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import TarnwellConnect.Screens

// A setting typed into a text box: the label in bold, then the current value, the editor with
// the validator's message under it, or the value being saved; then the row's buttons.
// Enter saves and Esc cancels in the editor. `row` is a SettingTextRow of the screen.
RowLayout {
    id: field
    property SettingTextRow row
    spacing: PageMetrics.valueSpacing

    readonly property bool dark: Material.theme === Material.Dark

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

    ColumnLayout {
        visible: field.row.editing
        spacing: 2
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter

        TextField {
            id: editor
            objectName: "editor"
            text: field.row.editorText
            enabled: !field.row.locked
            horizontalAlignment: TextInput.AlignRight
            selectByMouse: true
            topPadding: 6
            bottomPadding: 6
            leftPadding: 8
            rightPadding: 8
            Layout.fillWidth: true
            Accessible.name: field.row.label
            background: Rectangle {
                implicitHeight: 36
                radius: 4
                color: Theme.none
                border.width: editor.activeFocus ? 2 : 1
                border.color: field.row.message !== "" ? Theme.alarm
                              : editor.activeFocus ? editor.Material.accentColor : editor.Material.hintTextColor
            }
            onTextEdited: field.row.editorText = text
            Keys.onReturnPressed: field.row.editOrSave()
            Keys.onEnterPressed: field.row.editOrSave()
            // Esc belongs to the editor while it has the focus, not to the window's shortcut.
            Keys.onShortcutOverride: (event) => event.accepted = event.key === Qt.Key_Escape
            Keys.onEscapePressed: field.row.cancel()
        }

        Label {
            objectName: "validatorMessage"
            visible: text !== ""
            text: field.row.message
            color: field.dark ? Theme.alarmTextDark : Theme.alarmText
            font.pixelSize: 12
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    SettingRowButtons {
        row: field.row
        Layout.alignment: Qt.AlignVCenter
        Layout.preferredWidth: PageMetrics.trailingWidth
    }

    // Entering the editor: focus in the box, cursor after the text.
    Connections {
        target: field.row
        function onChanged() {
            if (field.row.editing && !editor.activeFocus) {
                editor.forceActiveFocus()
                editor.cursorPosition = editor.length
            }
        }
    }
}
