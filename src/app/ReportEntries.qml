import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import TarnwellConnect.Screens

// The drawer's "Record values" and "Save report" entries with their dialogs. Every text comes
// from the report presenter.
ColumnLayout {
    id: entries
    property ReportPresenter report
    // Closes the drawer before a dialog opens over the window.
    signal dialogOpening()
    // The drawer's icon colour, as its tab entries have it.
    readonly property color iconColour: Material.theme === Material.Dark ? Theme.iconOnDark : Theme.icon

    // Opens a save dialog in its folder with the suggested file name filled in.
    function openWithName(dialog, name) {
        dialog.selectedFile = dialog.currentFolder + "/" + name
        dialog.open()
    }
    spacing: 0

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Theme.hover
    }

    ItemDelegate {
        id: recordEntry
        // Reached with Tab like any button (a delegate is not, by default).
        focusPolicy: Qt.StrongFocus
        objectName: "drawerRecordValues"
        Layout.fillWidth: true
        text: entries.report ? entries.report.recordText : ""
        Accessible.name: text
        contentItem: RowLayout {
            spacing: 10
            // Turns red while a recording runs.
            TintedIcon {
                name: "record"
                color: entries.report && entries.report.recording ? Theme.alarm : entries.iconColour
                Layout.rightMargin: 6
                Rectangle {
                    objectName: "recordingDot"
                    anchors.centerIn: parent
                    width: 10
                    height: 10
                    radius: 5
                    color: Theme.alarm
                    visible: entries.report && entries.report.recording
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: recordEntry.text
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "recordDetail"
                    Layout.fillWidth: true
                    text: entries.report ? entries.report.recordDetail : ""
                    visible: text.length > 0
                    font.pixelSize: Qt.application.font.pixelSize * 0.8
                    opacity: 0.7
                    elide: Text.ElideMiddle
                }
            }
        }
        Accessible.onPressAction: if (enabled) clicked()
        onClicked: {
            if (entries.report.recording) {
                entries.report.stopRecording()
                return
            }
            entries.dialogOpening()
            entries.openWithName(recordDialog, entries.report.suggestedCsvName)
        }
    }

    ItemDelegate {
        id: reportEntry
        // Reached with Tab like any button (a delegate is not, by default).
        focusPolicy: Qt.StrongFocus
        objectName: "drawerSaveReport"
        Layout.fillWidth: true
        enabled: entries.report && !entries.report.reportBusy
        text: entries.report ? entries.report.reportText : ""
        Accessible.name: text
        contentItem: RowLayout {
            spacing: 16
            TintedIcon {
                name: "report"
                color: entries.iconColour
                opacity: reportEntry.enabled ? 1 : 0.4
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: reportEntry.text
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "reportDetail"
                    Layout.fillWidth: true
                    text: entries.report ? entries.report.reportDetail : ""
                    visible: text.length > 0
                    font.pixelSize: Qt.application.font.pixelSize * 0.8
                    opacity: 0.7
                }
            }
        }
        Accessible.onPressAction: if (enabled) clicked()
        onClicked: {
            entries.dialogOpening()
            noteArea.text = ""
            noteDialog.open()
        }
    }

    FileDialog {
        id: recordDialog
        objectName: "recordFileDialog"
        title: entries.report ? entries.report.recordDialogTitle : ""
        fileMode: FileDialog.SaveFile
        nameFilters: entries.report ? entries.report.csvFilters : []
        defaultSuffix: "csv"
        acceptLabel: entries.report ? entries.report.saveLabel : ""
        onAccepted: entries.report.startRecording(selectedFile)
    }

    Dialog {
        id: noteDialog
        objectName: "reportNoteDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(480, parent ? parent.width - 40 : 480)
        modal: true
        Overlay.modal: ModalDim {}
        title: entries.report ? entries.report.noteDialogTitle : ""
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
                text: entries.report ? entries.report.notePrompt : ""
                wrapMode: Text.WordWrap
            }
            TextArea {
                id: noteArea
                objectName: "reportNoteText"
                Layout.fillWidth: true
                Layout.preferredHeight: 120
                placeholderText: entries.report ? entries.report.notePlaceholder : ""
                wrapMode: TextEdit.Wrap
            }
        }
        onOpened: noteArea.forceActiveFocus()
        onAccepted: entries.openWithName(reportDialog, entries.report.suggestedPdfName)
    }

    FileDialog {
        id: reportDialog
        objectName: "reportFileDialog"
        title: entries.report ? entries.report.reportDialogTitle : ""
        fileMode: FileDialog.SaveFile
        nameFilters: entries.report ? entries.report.pdfFilters : []
        defaultSuffix: "pdf"
        acceptLabel: entries.report ? entries.report.saveLabel : ""
        onAccepted: entries.report.saveReport(selectedFile, noteArea.text)
    }
}
