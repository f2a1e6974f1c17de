import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import TarnwellConnect.Screens

// What the Tools menu's "Record values" and "Save report" open: the recording's file dialog, and
// the report's note and file dialogs. Every text comes from the report presenter.
Item {
    id: tools
    property ReportPresenter report

    // Opens a save dialog in its folder with the suggested file name filled in.
    function openWithName(dialog, name) {
        dialog.selectedFile = dialog.currentFolder + "/" + name
        dialog.open()
    }
    // "Record values": asks for the file; "Stop recording" ends the recording that runs.
    function recordOrStop() {
        if (report.recording)
            report.stopRecording()
        else
            openWithName(recordDialog, report.suggestedCsvName)
    }
    // "Save report": the note first, then the file.
    function saveReport() {
        noteArea.text = ""
        noteDialog.open()
    }

    FileDialog {
        id: recordDialog
        objectName: "recordFileDialog"
        title: tools.report ? tools.report.recordDialogTitle : ""
        fileMode: FileDialog.SaveFile
        nameFilters: tools.report ? tools.report.csvFilters : []
        defaultSuffix: "csv"
        acceptLabel: tools.report ? tools.report.saveLabel : ""
        onAccepted: tools.report.startRecording(selectedFile)
    }

    Dialog {
        id: noteDialog
        objectName: "reportNoteDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(480, parent ? parent.width - 40 : 480)
        modal: true
        Overlay.modal: ModalDim {}
        title: tools.report ? tools.report.noteDialogTitle : ""
        // The dialog's own buttons, so that a screen reader's Press works them too.
        footer: DialogButtonBox {
            Button {
                objectName: "reportNoteOk"
                text: "OK"
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
                Accessible.onPressAction: if (enabled) clicked()
            }
            Button {
                objectName: "reportNoteCancel"
                text: "Cancel"
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                Accessible.onPressAction: if (enabled) clicked()
            }
        }
        ColumnLayout {
            anchors.fill: parent
            spacing: 12
            Label {
                Layout.fillWidth: true
                text: tools.report ? tools.report.notePrompt : ""
                wrapMode: Text.WordWrap
            }
            TextArea {
                id: noteArea
                objectName: "reportNoteText"
                Layout.fillWidth: true
                Layout.preferredHeight: 120
                placeholderText: tools.report ? tools.report.notePlaceholder : ""
                wrapMode: TextEdit.Wrap
            }
        }
        onOpened: noteArea.forceActiveFocus()
        onAccepted: tools.openWithName(reportDialog, tools.report.suggestedPdfName)
    }

    FileDialog {
        id: reportDialog
        objectName: "reportFileDialog"
        title: tools.report ? tools.report.reportDialogTitle : ""
        fileMode: FileDialog.SaveFile
        nameFilters: tools.report ? tools.report.pdfFilters : []
        defaultSuffix: "pdf"
        acceptLabel: tools.report ? tools.report.saveLabel : ""
        onAccepted: tools.report.saveReport(selectedFile, noteArea.text)
    }
}
