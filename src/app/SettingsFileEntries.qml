import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import TarnwellConnect.Screens

// The drawer's "Save settings..." and "Apply settings..." entries with their file dialogs and
// the page an apply opens. Every text comes from the settings file presenter.
ColumnLayout {
    id: entries
    property SettingsFilePresenter settings
    // Closes the drawer before a dialog opens over the window.
    signal dialogOpening()
    // The drawer's icon colour, as its tab entries have it.
    readonly property color iconColour: Material.theme === Material.Dark ? Theme.iconOnDark : Theme.icon
    spacing: 0

    component Entry: ItemDelegate {
        id: entry
        property string iconName
        property string detail
        property color iconColour
        // Reached with Tab like any button (a delegate is not, by default).
        focusPolicy: Qt.StrongFocus
        Layout.fillWidth: true
        Accessible.name: text
        Accessible.onPressAction: if (enabled) clicked()
        contentItem: RowLayout {
            spacing: 16
            TintedIcon {
                name: entry.iconName
                color: entry.iconColour
                opacity: entry.enabled ? 1 : 0.4
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: entry.text
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    text: entry.detail
                    visible: text.length > 0
                    font.pixelSize: Qt.application.font.pixelSize * 0.8
                    opacity: 0.7
                }
            }
        }
    }

    Entry {
        objectName: "drawerSaveSettings"
        iconName: "settings-save"
        iconColour: entries.iconColour
        enabled: !!entries.settings && !entries.settings.busy
        text: entries.settings ? entries.settings.saveText : ""
        detail: entries.settings ? entries.settings.saveDetail : ""
        onClicked: {
            entries.dialogOpening()
            saveDialog.selectedFile = saveDialog.currentFolder + "/" + entries.settings.suggestedName
            saveDialog.open()
        }
    }

    Entry {
        objectName: "drawerApplySettings"
        iconName: "settings-apply"
        iconColour: entries.iconColour
        enabled: !!entries.settings && !entries.settings.busy
        text: entries.settings ? entries.settings.applyText : ""
        onClicked: {
            entries.dialogOpening()
            openDialog.open()
        }
    }

    FileDialog {
        id: saveDialog
        objectName: "settingsSaveDialog"
        title: entries.settings ? entries.settings.saveDialogTitle : ""
        fileMode: FileDialog.SaveFile
        nameFilters: entries.settings ? entries.settings.filters : []
        defaultSuffix: "json"
        acceptLabel: entries.settings ? entries.settings.saveLabel : ""
        onAccepted: entries.settings.save(selectedFile)
    }

    FileDialog {
        id: openDialog
        objectName: "settingsOpenDialog"
        title: entries.settings ? entries.settings.openDialogTitle : ""
        fileMode: FileDialog.OpenFile
        nameFilters: entries.settings ? entries.settings.filters : []
        acceptLabel: entries.settings ? entries.settings.openLabel : ""
        onAccepted: entries.settings.open(selectedFile)
    }

    SettingsApplyPage {
        settings: entries.settings
    }
}
