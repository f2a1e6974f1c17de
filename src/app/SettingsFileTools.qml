import QtQuick
import QtQuick.Dialogs
import TarnwellConnect.Screens

// What the Tools menu's "Save settings..." and "Apply settings..." open: their file dialogs and
// the page an apply opens. Every text comes from the settings file presenter.
Item {
    id: tools
    property SettingsFilePresenter settings

    function save() {
        saveDialog.selectedFile = saveDialog.currentFolder + "/" + settings.suggestedName
        saveDialog.open()
    }
    function apply() {
        openDialog.open()
    }

    FileDialog {
        id: saveDialog
        objectName: "settingsSaveDialog"
        title: tools.settings ? tools.settings.saveDialogTitle : ""
        fileMode: FileDialog.SaveFile
        nameFilters: tools.settings ? tools.settings.filters : []
        defaultSuffix: "json"
        acceptLabel: tools.settings ? tools.settings.saveLabel : ""
        onAccepted: tools.settings.save(selectedFile)
    }

    FileDialog {
        id: openDialog
        objectName: "settingsOpenDialog"
        title: tools.settings ? tools.settings.openDialogTitle : ""
        fileMode: FileDialog.OpenFile
        nameFilters: tools.settings ? tools.settings.filters : []
        acceptLabel: tools.settings ? tools.settings.openLabel : ""
        onAccepted: tools.settings.open(selectedFile)
    }

    SettingsApplyPage {
        settings: tools.settings
    }
}
