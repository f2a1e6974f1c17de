import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import TarnwellConnect.Screens

// The logbook: the units it holds, a unit's timeline, one snapshot's values, two snapshots side
// by side. Every text and choice comes from the presenter; the page lays them out. Back (the
// bar's arrow, Esc, the mouse's back button) goes one view back, and from the list of units
// closes the page.
Page {
    id: page
    objectName: "logbookPage"
    required property LogbookPresenter logbook
    signal closeRequested()
    readonly property bool dark: Material.theme === Material.Dark
    readonly property color quiet: dark ? Theme.quietTextDark : Theme.quietText

    function goBack() {
        if (!logbook.back())
            page.closeRequested()
    }
    function tint(colour, alpha) {
        return Qt.rgba(colour.r, colour.g, colour.b, alpha)
    }

    Shortcut {
        sequences: [StandardKey.Back, "Esc"] // qmllint disable unqualified
        enabled: page.StackView.status === StackView.Active
        onActivated: page.goBack()
    }

    header: ToolBar {
        Material.background: Theme.brand
        Material.foreground: Theme.brandText
        // The bar is dark in either theme, as the other pages' bars are.
        Material.theme: Material.Dark
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "logbookBack"
                Accessible.name: "Back"
                contentItem: TintedIcon { name: "arrow-left"; color: Theme.brandText }
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: page.goBack()
            }
            Label {
                objectName: "logbookTitle"
                text: page.logbook.title
                font.pixelSize: 20
                color: Theme.brandText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        Banner {
            objectName: "logbookProblem"
            visible: page.logbook.problem !== ""
            Layout.fillWidth: true
            colour: Theme.warning
            iconName: "warning"
            text: page.logbook.problem
            focusPolicy: Qt.NoFocus
        }
        Label {
            objectName: "logbookStatus"
            visible: text !== ""
            Layout.fillWidth: true
            text: page.logbook.status
            wrapMode: Text.Wrap
            font.bold: true
        }

        // ---- Units
        RowLayout {
            visible: page.logbook.view === LogbookPresenter.Units
            Layout.fillWidth: true
            spacing: 12
            TextField {
                id: search
                objectName: "logbookSearch"
                Layout.fillWidth: true
                placeholderText: "Search by serial number, name or family"
                Accessible.name: placeholderText
                text: page.logbook.search
                onTextEdited: page.logbook.search = text
                Keys.onDownPressed: unitList.forceActiveFocus()
            }
            CheckBox {
                objectName: "logbookHideDemo"
                text: "Hide demo units"
                checked: page.logbook.hideDemo
                Accessible.onPressAction: toggle()
                onToggled: page.logbook.hideDemo = checked
            }
        }
        Label {
            objectName: "logbookEmpty"
            visible: page.logbook.view === LogbookPresenter.Units && text !== ""
            Layout.fillWidth: true
            text: page.logbook.unitsEmptyText
            wrapMode: Text.Wrap
            color: page.quiet
        }
        ListView {
            id: unitList
            objectName: "logbookUnits"
            visible: page.logbook.view === LogbookPresenter.Units
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: page.logbook.units
            keyNavigationEnabled: true
            ScrollBar.vertical: ViewScrollBar {}
            // qmllint disable unqualified
            delegate: ItemDelegate {
                required property var modelData
                required property int index
                objectName: "logbookUnit" + index
                width: unitList.width
                highlighted: ListView.isCurrentItem && unitList.activeFocus
                text: modelData.title
                Accessible.name: modelData.title + ", " + modelData.detail
                Accessible.onPressAction: clicked()
                onClicked: page.logbook.openUnit(modelData.id)
                Keys.onReturnPressed: clicked()
                contentItem: ColumnLayout {
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: modelData.title
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: modelData.detail
                        color: page.quiet
                        wrapMode: Text.Wrap
                    }
                }
            }
            // qmllint enable unqualified
            Keys.onReturnPressed: if (currentItem) currentItem.clicked()
        }

        // ---- A unit's timeline
        RowLayout {
            visible: page.logbook.view === LogbookPresenter.Unit
            Layout.fillWidth: true
            spacing: 12
            TextField {
                id: note
                objectName: "logbookNote"
                Layout.fillWidth: true
                placeholderText: "A note on this unit"
                Accessible.name: placeholderText
                onAccepted: addNote.clicked()
            }
            Button {
                id: addNote
                objectName: "logbookAddNote"
                text: "Add note"
                enabled: note.text.trim() !== ""
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: {
                    page.logbook.addNote(note.text)
                    note.text = ""
                }
            }
        }
        ListView {
            id: timeline
            objectName: "logbookTimeline"
            visible: page.logbook.view === LogbookPresenter.Unit
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 2
            model: page.logbook.timeline
            keyNavigationEnabled: true
            ScrollBar.vertical: ViewScrollBar {}
            // qmllint disable unqualified
            delegate: ItemDelegate {
                required property var modelData
                required property int index
                readonly property bool snapshot: modelData.snapshotId > 0
                objectName: "logbookEntry" + index
                width: timeline.width
                // Only a snapshot opens: its values.
                enabled: snapshot
                highlighted: ListView.isCurrentItem && timeline.activeFocus
                text: modelData.title
                Accessible.name: modelData.when + ", " + modelData.title + ", " + modelData.detail
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: page.logbook.openSnapshot(modelData.snapshotId)
                Keys.onReturnPressed: if (enabled) clicked()
                contentItem: RowLayout {
                    spacing: 12
                    Label {
                        Layout.preferredWidth: 150
                        Layout.alignment: Qt.AlignTop
                        text: modelData.when
                        color: page.quiet
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: modelData.title + (snapshot ? "  ›" : "")
                            font.bold: true
                            wrapMode: Text.Wrap
                            // A snapshot reads as a link: the brand's blue on the light page, the accent on the dark.
                            color: snapshot ? (page.dark ? Theme.accent : Theme.brand)
                                            : (page.dark ? Theme.pageTextDark : Theme.pageText)
                        }
                        Label {
                            Layout.fillWidth: true
                            text: modelData.detail
                            wrapMode: Text.Wrap
                            color: page.quiet
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }

        // ---- One snapshot
        Label {
            visible: page.logbook.view === LogbookPresenter.SnapshotView
            Layout.fillWidth: true
            text: page.logbook.snapshotDetail
            color: page.quiet
        }
        Flow {
            visible: page.logbook.view === LogbookPresenter.SnapshotView
            Layout.fillWidth: true
            spacing: 8
            ComboBox {
                id: compareChoice
                objectName: "logbookCompareChoice"
                width: Math.min(320, page.width - 40)
                model: page.logbook.compareChoices
                enabled: count > 0
                Accessible.name: "Snapshot to compare with"
            }
            Button {
                objectName: "logbookCompare"
                text: "Compare"
                enabled: compareChoice.count > 0
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: page.logbook.compareWith(compareChoice.currentIndex)
            }
            Button {
                objectName: "logbookRestore"
                text: "Restore these settings"
                enabled: page.logbook.canRestore
                highlighted: enabled
                Accessible.description: page.logbook.restoreDetail
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: page.logbook.restore()
            }
            Button {
                objectName: "logbookSaveSettings"
                text: "Save as settings file..."
                enabled: page.logbook.canSaveSettings
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: {
                    saveDialog.selectedFile = saveDialog.currentFolder + "/" + page.logbook.suggestedSettingsName
                    saveDialog.open()
                }
            }
        }
        Label {
            objectName: "logbookRestoreDetail"
            visible: page.logbook.view === LogbookPresenter.SnapshotView && text !== ""
            Layout.fillWidth: true
            text: page.logbook.restoreDetail
            wrapMode: Text.Wrap
            color: page.quiet
        }
        ListView {
            id: values
            objectName: "logbookValues"
            visible: page.logbook.view === LogbookPresenter.SnapshotView
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: page.logbook.snapshotRows
            ScrollBar.vertical: ViewScrollBar {}
            // qmllint disable unqualified
            delegate: Rectangle {
                required property var modelData
                required property int index
                width: values.width
                height: valueRow.implicitHeight + 8
                color: index % 2 ? (page.dark ? Theme.stripeDark : Theme.stripe) : Theme.none
                RowLayout {
                    id: valueRow
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    Label {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 3
                        text: modelData.label
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        text: modelData.value
                        color: modelData.notRead ? page.quiet : (page.dark ? Theme.pageTextDark : Theme.pageText)
                        font.italic: modelData.notRead
                        elide: Text.ElideRight
                    }
                }
            }
            // qmllint enable unqualified
        }

        // ---- Two snapshots
        Label {
            objectName: "logbookCompareSummary"
            visible: page.logbook.view === LogbookPresenter.Compare
            Layout.fillWidth: true
            text: page.logbook.compareSummary
            wrapMode: Text.Wrap
        }
        // Which two: the older on the left.
        RowLayout {
            visible: page.logbook.view === LogbookPresenter.Compare
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Label { Layout.fillWidth: true; Layout.preferredWidth: 3; text: "" }
            Label {
                objectName: "logbookCompareFrom"
                Layout.fillWidth: true
                Layout.preferredWidth: 2
                text: page.logbook.compareFromText
                font.bold: true
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "logbookCompareTo"
                Layout.fillWidth: true
                Layout.preferredWidth: 2
                text: page.logbook.compareToText
                font.bold: true
                wrapMode: Text.Wrap
            }
        }
        ListView {
            id: compare
            objectName: "logbookDiff"
            visible: page.logbook.view === LogbookPresenter.Compare
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            ScrollBar.vertical: ViewScrollBar {}
            // Settings first, then readings, each under its heading.
            model: page.logbook.view === LogbookPresenter.Compare
                   ? [{ heading: "Settings" }].concat(page.logbook.settingsRows,
                                                       [{ heading: "Readings" }], page.logbook.readingsRows)
                   : []
            // qmllint disable unqualified
            delegate: Rectangle {
                required property var modelData
                readonly property bool heading: modelData.heading !== undefined
                readonly property bool differs: !heading && modelData.differs
                width: compare.width
                height: diffRow.implicitHeight + 8
                color: differs ? page.tint(Theme.accent, page.dark ? 0.3 : 0.16) : Theme.none
                Accessible.role: Accessible.Row
                Accessible.name: heading ? modelData.heading
                                         : modelData.label + ": " + modelData.from + ", " + modelData.to
                                           + (differs ? ", differs" : "")
                RowLayout {
                    id: diffRow
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    Label {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 3
                        Layout.topMargin: heading ? 8 : 0
                        text: heading ? modelData.heading : modelData.label
                        font.bold: heading || differs
                        font.pixelSize: heading ? 17 : Qt.application.font.pixelSize
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        visible: !heading
                        text: heading ? "" : modelData.from
                        font.bold: differs
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        visible: !heading
                        text: heading ? "" : modelData.to
                        font.bold: differs
                        elide: Text.ElideRight
                    }
                }
            }
            // qmllint enable unqualified
        }
    }

    FileDialog {
        id: saveDialog
        objectName: "logbookSaveDialog"
        title: "Save the snapshot's settings as"
        fileMode: FileDialog.SaveFile
        nameFilters: ["Settings files (*.json)", "All files (*)"]
        defaultSuffix: "json"
        acceptLabel: "Save"
        onAccepted: page.logbook.saveSettings(selectedFile)
    }
}
