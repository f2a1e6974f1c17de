import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import TarnwellConnect.Screens

// The lines the logbook holds, and one line's survey: the table in cable order (each value with
// its change since the baseline, the marks beside the values they concern), and the plots of the
// chosen values against the distance. Every text, mark and choice comes from the presenter; the
// page lays them out. Back (the bar's arrow, Esc, the mouse's back button) goes one view back, and
// from the list of lines closes the page.
Page {
    id: page
    objectName: "linePage"
    required property LinePresenter lines
    signal closeRequested()
    readonly property bool dark: Material.theme === Material.Dark
    readonly property color quiet: dark ? Theme.quietTextDark : Theme.quietText
    readonly property color alarmText: dark ? Theme.alarmTextDark : Theme.alarmText
    readonly property bool lineView: lines.view === LinePresenter.Line

    function goBack() {
        if (!lines.back())
            page.closeRequested()
    }
    function tint(colour, alpha) {
        return Qt.rgba(colour.r, colour.g, colour.b, alpha)
    }
    // A marked value: out of the limits in the alarm's colour, a changed gain in the warning's.
    function markColour(kind) {
        return kind === "limit" ? Theme.alarm : kind === "gain" ? Theme.warning : Theme.none
    }
    function saveAs(dialog, suffix) {
        dialog.selectedFile = dialog.currentFolder + "/" + page.lines.suggestedReportName + "." + suffix
        dialog.open()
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
                objectName: "lineBack"
                Accessible.name: "Back"
                contentItem: TintedIcon { name: "arrow-left"; color: Theme.brandText }
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: page.goBack()
            }
            Label {
                objectName: "lineTitle"
                text: page.lines.title
                font.pixelSize: 20
                color: Theme.brandText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            ToolButton {
                objectName: "lineRefresh"
                text: "Refresh"
                Accessible.name: "Refresh"
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: page.lines.refresh()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        Banner {
            objectName: "lineProblem"
            visible: page.lines.problem !== ""
            Layout.fillWidth: true
            colour: Theme.warning
            iconName: "warning"
            text: page.lines.problem
            focusPolicy: Qt.NoFocus
        }
        Label {
            objectName: "lineStatus"
            visible: text !== ""
            Layout.fillWidth: true
            text: page.lines.status
            wrapMode: Text.Wrap
            font.bold: true
        }

        // ---- The lines
        Label {
            objectName: "linesEmpty"
            visible: !page.lineView && text !== ""
            Layout.fillWidth: true
            text: page.lines.linesEmptyText
            wrapMode: Text.Wrap
            color: page.quiet
        }
        ListView {
            id: lineList
            objectName: "lineList"
            visible: !page.lineView
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: page.lines.lines
            keyNavigationEnabled: true
            activeFocusOnTab: true
            focus: visible
            ScrollBar.vertical: ViewScrollBar {}
            // qmllint disable unqualified
            delegate: ItemDelegate {
                required property var modelData
                required property int index
                objectName: "lineEntry" + index
                width: lineList.width
                highlighted: ListView.isCurrentItem && lineList.activeFocus
                text: modelData.title
                Accessible.name: modelData.title + ", " + modelData.detail
                Accessible.onPressAction: clicked()
                onClicked: page.lines.openLine(modelData.id)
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

        // ---- One line
        Flow {
            visible: page.lineView
            Layout.fillWidth: true
            spacing: 8
            ComboBox {
                objectName: "lineRound"
                width: Math.min(260, page.width - 40)
                model: page.lines.roundChoices
                currentIndex: page.lines.roundIndex
                enabled: count > 1
                Accessible.name: "Survey round"
                onActivated: (index) => page.lines.chooseRound(index)
            }
            Button {
                objectName: "lineSaveReport"
                text: "Save report (PDF)..."
                enabled: page.lines.canSaveReport
                Accessible.description: page.lines.reportDetail
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: page.saveAs(pdfDialog, "pdf")
            }
            Button {
                objectName: "lineSaveCsv"
                text: "CSV..."
                enabled: page.lines.canSaveReport
                Accessible.name: "Save the rows as CSV"
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: page.saveAs(csvDialog, "csv")
            }
            Button {
                objectName: "lineSaveJson"
                text: "JSON..."
                enabled: page.lines.canSaveReport
                Accessible.name: "Save the rows as JSON"
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: page.saveAs(jsonDialog, "json")
            }
        }
        Label {
            objectName: "lineRoundText"
            visible: page.lineView && text !== ""
            Layout.fillWidth: true
            text: page.lines.roundText + (page.lines.baselineText !== "" ? "\n" + page.lines.baselineText : "")
            wrapMode: Text.Wrap
            color: page.quiet
        }
        Label {
            objectName: "lineSummary"
            visible: page.lineView && text !== ""
            Layout.fillWidth: true
            text: page.lines.summary
            wrapMode: Text.Wrap
            font.bold: true
        }

        TabBar {
            id: tabs
            objectName: "lineTabs"
            visible: page.lineView
            Layout.fillWidth: true
            TabButton {
                objectName: "lineTableTab"
                text: "Table"
                Accessible.onPressAction: tabs.setCurrentIndex(0)
            }
            TabButton {
                objectName: "linePlotTab"
                text: "Plot"
                Accessible.onPressAction: tabs.setCurrentIndex(1)
            }
        }

        Label {
            objectName: "lineRowsEmpty"
            visible: page.lineView && text !== ""
            Layout.fillWidth: true
            text: page.lines.rowsEmptyText
            wrapMode: Text.Wrap
            color: page.quiet
        }

        // The table: wider than the window, it scrolls sideways under its header.
        Flickable {
            id: table
            objectName: "lineTable"
            visible: page.lineView && tabs.currentIndex === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: tableHeader.width
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }

            Row {
                id: tableHeader
                Repeater {
                    model: page.lines.columns
                    // qmllint disable unqualified
                    delegate: Label {
                        required property var modelData
                        width: modelData.width
                        padding: 4
                        text: modelData.title
                        font.bold: true
                        wrapMode: Text.WordWrap
                        // Up to three lines of a title, bottom-aligned.
                        height: 64
                        verticalAlignment: Text.AlignBottom
                    }
                    // qmllint enable unqualified
                }
            }
            Rectangle {
                y: tableHeader.height
                width: tableHeader.width
                height: 1
                color: page.dark ? Theme.gridDark : Theme.grid
            }
            ListView {
                id: rows
                objectName: "lineRows"
                y: tableHeader.height + 1
                width: tableHeader.width
                height: table.height - y - 12
                clip: true
                model: page.lines.rows
                keyNavigationEnabled: true
                activeFocusOnTab: true
                Accessible.role: Accessible.Table
                Accessible.name: "Positions of the line in cable order"
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ViewScrollBar {}
                // The row with the keyboard's focus stays in view sideways too.
                onCurrentIndexChanged: table.contentX = Math.min(table.contentX, Math.max(0, table.contentWidth - table.width))
                // qmllint disable unqualified
                delegate: Rectangle {
                    id: rowItem
                    required property var modelData
                    required property int index
                    readonly property bool visited: modelData.state === "read"
                    readonly property color textColour: visited ? (page.dark ? Theme.pageTextDark : Theme.pageText) : page.quiet
                    objectName: "lineRow" + index
                    width: rows.width
                    height: Math.max(48, cellsRow.implicitHeight + 8)
                    color: rows.activeFocus && ListView.isCurrentItem ? page.tint(Theme.accent, 0.25)
                         : index % 2 ? (page.dark ? Theme.stripeDark : Theme.stripe) : Theme.none
                    Accessible.role: Accessible.Row
                    Accessible.name: modelData.spoken
                    activeFocusOnTab: false
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            rows.currentIndex = rowItem.index
                            rows.forceActiveFocus()
                        }
                    }
                    Row {
                        id: cellsRow
                        y: 4
                        // Position (and the row's state when not read), place, unit, family, firmware.
                        Column {
                            width: page.lines.columns[0].width
                            padding: 4
                            Label {
                                text: rowItem.modelData.position
                                font.bold: true
                                color: rowItem.textColour
                            }
                            Label {
                                objectName: "lineRowState"
                                visible: !rowItem.visited
                                width: parent.width - 8
                                text: rowItem.modelData.stateText
                                wrapMode: Text.WordWrap
                                font.italic: true
                                font.pixelSize: 11
                                color: page.quiet
                            }
                        }
                        Label {
                            width: page.lines.columns[1].width
                            padding: 4
                            text: rowItem.modelData.place
                            wrapMode: Text.Wrap
                            color: rowItem.textColour
                        }
                        Column {
                            width: page.lines.columns[2].width
                            padding: 4
                            Label {
                                width: parent.width - 8
                                text: rowItem.modelData.unit
                                elide: Text.ElideRight
                                color: rowItem.textColour
                            }
                            Label {
                                width: parent.width - 8
                                visible: text !== ""
                                text: rowItem.modelData.unitDetail
                                wrapMode: Text.Wrap
                                font.pixelSize: 11
                                color: page.quiet
                            }
                        }
                        Label {
                            width: page.lines.columns[3].width
                            padding: 4
                            text: rowItem.modelData.family
                            color: rowItem.textColour
                        }
                        Label {
                            width: page.lines.columns[4].width
                            padding: 4
                            text: rowItem.modelData.firmware
                            color: rowItem.textColour
                        }
                        Repeater {
                            model: rowItem.modelData.cells
                            delegate: Rectangle {
                                id: cell
                                required property var modelData
                                required property int index
                                readonly property bool marked: modelData.markKind !== ""
                                width: page.lines.columns[5 + index].width
                                height: cellColumn.implicitHeight
                                color: marked ? page.tint(page.markColour(modelData.markKind), 0.22) : Theme.none
                                radius: 4
                                Column {
                                    id: cellColumn
                                    padding: 4
                                    Label {
                                        text: cell.modelData.text
                                        font.bold: cell.marked
                                        color: cell.modelData.markKind === "limit" ? page.alarmText : rowItem.textColour
                                    }
                                    Label {
                                        visible: text !== ""
                                        text: cell.modelData.change
                                        font.pixelSize: 11
                                        color: page.quiet
                                    }
                                    Label {
                                        visible: text !== ""
                                        text: cell.modelData.mark
                                        font.pixelSize: 10
                                        font.bold: true
                                        color: cell.modelData.markKind === "limit" ? page.alarmText
                                                                                    : (page.dark ? Theme.warning : Theme.strongText)
                                    }
                                }
                            }
                        }
                        Label {
                            width: page.lines.columns[5 + rowItem.modelData.cells.length].width
                            padding: 4
                            text: rowItem.modelData.alarms
                            wrapMode: Text.Wrap
                            font.bold: rowItem.modelData.alarmsActive
                            color: rowItem.modelData.alarmsActive ? page.alarmText : rowItem.textColour
                        }
                        Label {
                            width: page.lines.columns[6 + rowItem.modelData.cells.length].width
                            padding: 4
                            text: rowItem.modelData.read
                            wrapMode: Text.Wrap
                            font.italic: !rowItem.visited
                            color: rowItem.textColour
                        }
                    }
                }
                // qmllint enable unqualified
            }
        }

        // The plots: the values chosen, each against the distance.
        Flickable {
            id: plotPane
            objectName: "linePlots"
            visible: page.lineView && tabs.currentIndex === 1
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: plotColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ViewScrollBar {}
            Column {
                id: plotColumn
                width: plotPane.width - 16
                spacing: 12
                Flow {
                    width: parent.width
                    spacing: 4
                    Repeater {
                        model: page.lines.plotChoices
                        // qmllint disable unqualified
                        delegate: CheckBox {
                            required property var modelData
                            objectName: "linePlotChoice_" + modelData.key
                            text: modelData.label
                            checked: modelData.chosen
                            Accessible.onPressAction: toggle()
                            onToggled: page.lines.setPlotted(modelData.key, checked)
                        }
                        // qmllint enable unqualified
                    }
                }
                Repeater {
                    // Made when the Plot tab is shown: opening the page draws the table alone.
                    model: tabs.currentIndex === 1 ? page.lines.plots : []
                    // qmllint disable unqualified
                    delegate: Column {
                        id: plotBlock
                        required property var modelData
                        required property int index
                        width: plotColumn.width
                        spacing: 4
                        Label {
                            text: plotBlock.modelData.title
                            font.bold: true
                        }
                        Flow {
                            width: parent.width
                            spacing: 16
                            Repeater {
                                model: plotBlock.modelData.legend
                                delegate: Row {
                                    required property var modelData
                                    spacing: 6
                                    Rectangle {
                                        width: 18
                                        height: modelData.dashed ? 3 : 10
                                        anchors.verticalCenter: parent.verticalCenter
                                        color: Theme.seriesColour(modelData.colour, page.dark)
                                    }
                                    Label {
                                        text: modelData.name
                                        font.pixelSize: 12
                                    }
                                }
                            }
                        }
                        LinePlot {
                            objectName: "linePlot" + plotBlock.index
                            width: parent.width
                            height: Math.max(200, Math.min(300, plotPane.height - 60))
                            source: plotBlock.modelData
                        }
                    }
                    // qmllint enable unqualified
                }
            }
        }
    }

    FileDialog {
        id: pdfDialog
        objectName: "linePdfDialog"
        title: "Save the line survey report as"
        fileMode: FileDialog.SaveFile
        nameFilters: ["PDF files (*.pdf)", "All files (*)"]
        defaultSuffix: "pdf"
        acceptLabel: "Save"
        onAccepted: page.lines.saveReport(selectedFile)
    }
    FileDialog {
        id: csvDialog
        objectName: "lineCsvDialog"
        title: "Save the survey's rows as CSV"
        fileMode: FileDialog.SaveFile
        nameFilters: ["CSV files (*.csv)", "All files (*)"]
        defaultSuffix: "csv"
        acceptLabel: "Save"
        onAccepted: page.lines.saveCsv(selectedFile)
    }
    FileDialog {
        id: jsonDialog
        objectName: "lineJsonDialog"
        title: "Save the survey's rows as JSON"
        fileMode: FileDialog.SaveFile
        nameFilters: ["JSON files (*.json)", "All files (*)"]
        defaultSuffix: "json"
        acceptLabel: "Save"
        onAccepted: page.lines.saveJson(selectedFile)
    }
}
