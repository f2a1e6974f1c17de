import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import TarnwellConnect.Screens

// What the Tools menu's "Place on a line..." opens: the site, the line and the position of the
// connected unit, each offered from what the logbook holds or typed new, what placing will do,
// and after placing, the way to the line's page. Every text comes from the placing presenter.
Item {
    id: tools
    property PlacePresenter placement
    signal lineRequested(var lineId)
    property var placedLineId: null

    function open() {
        placedLineId = null
        placement.open()
        dialog.open()
    }

    Connections {
        target: tools.placement
        function onPlaced(lineId) { tools.placedLineId = lineId }
    }

    Dialog {
        id: dialog
        objectName: "placeDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(520, parent ? parent.width - 40 : 520)
        height: Math.min(implicitHeight, parent ? parent.height - 40 : implicitHeight)
        modal: true
        Overlay.modal: ModalDim {}
        title: tools.placement ? tools.placement.title : ""
        // The dialog's own buttons, so that a screen reader's Press works them too.
        footer: DialogButtonBox {
            Button {
                objectName: "placeShowLine"
                text: "Show the line"
                flat: true
                visible: tools.placedLineId !== null
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: {
                    dialog.close()
                    tools.lineRequested(tools.placedLineId)
                }
            }
            Button {
                objectName: "placeOk"
                text: "Place"
                flat: true
                enabled: !!tools.placement && tools.placement.canPlace
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: tools.placement.placeUnit()
            }
            Button {
                objectName: "placeClose"
                text: tools.placedLineId !== null ? "Close" : "Cancel"
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                Accessible.onPressAction: if (enabled) clicked()
            }
        }

        contentItem: Flickable {
            implicitHeight: fields.implicitHeight
            contentHeight: fields.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ViewScrollBar {}

            GridLayout {
                id: fields
                width: parent.width
                columns: 2
                columnSpacing: 12
                rowSpacing: 6

                Label {
                    objectName: "placeCurrent"
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    text: tools.placement ? tools.placement.currentText : ""
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "placeUnavailable"
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: tools.placement ? tools.placement.unavailableReason : ""
                    wrapMode: Text.Wrap
                    color: Material.theme === Material.Dark ? Theme.alarmTextDark : Theme.alarmText
                }

                Label { text: "Site" }
                ComboBox {
                    id: site
                    objectName: "placeSite"
                    Layout.fillWidth: true
                    editable: true
                    model: tools.placement ? tools.placement.siteChoices : []
                    Accessible.name: "Site"
                    onEditTextChanged: if (tools.placement) tools.placement.site = editText
                    // New choices leave what is typed as it is.
                    onModelChanged: {
                        currentIndex = -1
                        if (tools.placement)
                            editText = tools.placement.site
                    }
                    Connections {
                        target: tools.placement
                        function onChanged() {
                            if (site.editText !== tools.placement.site)
                                site.editText = tools.placement.site
                        }
                    }
                }
                Label { text: "Line" }
                ComboBox {
                    id: line
                    objectName: "placeLine"
                    Layout.fillWidth: true
                    editable: true
                    model: tools.placement ? tools.placement.lineChoices : []
                    Accessible.name: "Line"
                    onEditTextChanged: if (tools.placement) tools.placement.line = editText
                    // New choices leave what is typed as it is.
                    onModelChanged: {
                        currentIndex = -1
                        if (tools.placement)
                            editText = tools.placement.line
                    }
                    Connections {
                        target: tools.placement
                        function onChanged() {
                            if (line.editText !== tools.placement.line)
                                line.editText = tools.placement.line
                        }
                    }
                }
                Label { text: "Position" }
                ComboBox {
                    objectName: "placePosition"
                    Layout.fillWidth: true
                    enabled: count > 0
                    model: tools.placement ? tools.placement.positionChoices : []
                    displayText: count > 0 ? "Choose one of the line's positions" : "The line has no position yet"
                    Accessible.name: "A position of the line"
                    onActivated: (index) => tools.placement.choosePosition(index)
                }
                Label { text: "Distance (m)" }
                TextField {
                    objectName: "placeMetres"
                    Layout.fillWidth: true
                    placeholderText: "Metres from the head end"
                    Accessible.name: "Distance from the head end in metres"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: tools.placement ? tools.placement.metres : ""
                    onTextEdited: tools.placement.metres = text
                    onAccepted: if (tools.placement.canPlace) tools.placement.placeUnit()
                }
                Label { text: "Place" }
                TextField {
                    objectName: "placePlace"
                    Layout.fillWidth: true
                    placeholderText: "Shaft 4, level 2"
                    Accessible.name: "Place name"
                    text: tools.placement ? tools.placement.place : ""
                    onTextEdited: tools.placement.place = text
                    onAccepted: if (tools.placement.canPlace) tools.placement.placeUnit()
                }

                Label {
                    objectName: "placeProblem"
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: tools.placement ? tools.placement.problem : ""
                    wrapMode: Text.Wrap
                    color: Material.theme === Material.Dark ? Theme.alarmTextDark : Theme.alarmText
                }
                Label {
                    objectName: "placeOutcome"
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: tools.placement ? tools.placement.outcome : ""
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "placeStatus"
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: tools.placement ? tools.placement.status : ""
                    wrapMode: Text.Wrap
                    font.bold: true
                }
            }
        }
        // Into the site's text: the keys go to what is typed.
        onOpened: site.contentItem.forceActiveFocus()
    }
}
