import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import TarnwellConnect.Screens

// The traffic view: counters, the controls, and the live list of decoded frames and events.
// It listens to the link only while it is open.
Item {
    id: page
    objectName: "trafficPage"
    property var route
    property string title
    readonly property TrafficPresenter presenter: route ? route.traffic : null

    onPresenterChanged: if (presenter) presenter.setListening(true)
    Component.onDestruction: if (presenter) presenter.setListening(false)

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 6

        Flow {
            objectName: "trafficCounters"
            Layout.fillWidth: true
            spacing: 18
            Repeater {
                model: page.presenter ? page.presenter.counters : []
                // A counter of trouble gets the dot of its rows' colour; the text stays in the
                // theme's text colour, which reads on either theme.
                delegate: Label {
                    id: counter
                    required property var modelData
                    objectName: "trafficCounter_" + modelData.label
                    text: modelData.label + ": " + modelData.value
                    font.bold: modelData.colour !== ""
                    leftPadding: modelData.colour !== "" ? 14 : 0
                    Rectangle {
                        visible: counter.modelData.colour !== ""
                        width: 10
                        height: 10
                        radius: 5
                        anchors.verticalCenter: parent.verticalCenter
                        color: counter.modelData.colour !== "" ? counter.modelData.colour : Theme.none
                    }
                }
            }
        }

        // What the colour at the left of a row means.
        Flow {
            objectName: "trafficLegend"
            Layout.fillWidth: true
            spacing: 18
            Repeater {
                model: page.presenter ? page.presenter.legend : []
                delegate: Row {
                    id: legendEntry
                    required property var modelData
                    objectName: "trafficLegend_" + modelData.label
                    spacing: 6
                    Rectangle {
                        width: 6
                        height: 16
                        anchors.verticalCenter: parent.verticalCenter
                        color: legendEntry.modelData.colour
                    }
                    Label {
                        text: legendEntry.modelData.label
                        font.pixelSize: 12
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Button {
                objectName: "trafficPause"
                text: page.presenter ? page.presenter.pauseText : ""
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: page.presenter.togglePause()
            }
            Button {
                objectName: "trafficClear"
                text: "Clear"
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: page.presenter.clear()
            }
            ComboBox {
                objectName: "trafficFilter"
                Layout.preferredWidth: 170
                model: page.presenter ? page.presenter.channelFilters : []
                currentIndex: page.presenter ? page.presenter.filterIndex : 0
                onActivated: (index) => page.presenter.filterIndex = index
            }
            TwSwitch {
                objectName: "trafficRaw"
                text: "Raw bytes"
                checked: page.presenter ? page.presenter.showRaw : false
                onToggled: page.presenter.showRaw = checked
            }
            Button {
                objectName: "trafficCopy"
                text: "Copy"
                enabled: page.presenter ? page.presenter.canCopy : false
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: page.presenter.copySelection()
            }
            Label {
                objectName: "trafficStatus"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideLeft
                opacity: 0.7
                text: page.presenter ? page.presenter.statusText : ""
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Theme.none
            border.color: Material.dividerColor

            // Column headers, above the list so that they never cover its top row.
            RowLayout {
                id: columnHeaders
                objectName: "trafficHeaders"
                x: 11
                y: 1
                width: parent.width - 16
                height: 26
                spacing: 10
                Label { text: "Time"; Layout.preferredWidth: 70; horizontalAlignment: Text.AlignRight; font.bold: true }
                Label { text: "Dir"; Layout.preferredWidth: 30; font.bold: true }
                Label { text: "Seq"; Layout.preferredWidth: 40; font.bold: true }
                Label { text: "Channel"; Layout.preferredWidth: 90; font.bold: true }
                Label { text: "Message"; Layout.fillWidth: true; font.bold: true }
            }
            Rectangle {
                anchors.top: columnHeaders.bottom
                x: 1
                width: parent.width - 2
                height: 1
                color: Material.dividerColor
            }

            Label {
                objectName: "trafficEmpty"
                anchors.centerIn: parent
                visible: text !== ""
                text: page.presenter ? page.presenter.emptyText : ""
                opacity: 0.7
            }

            ListView {
                id: list
                objectName: "trafficList"
                anchors.fill: parent
                anchors.margins: 1
                anchors.topMargin: columnHeaders.height + 2
                clip: true
                model: page.presenter ? page.presenter.rows : null
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ViewScrollBar {}
                // Follows the newest row until the user scrolls away from the bottom.
                property bool following: true
                onMovementEnded: following = list.atYEnd
                onCountChanged: if (following) Qt.callLater(list.positionViewAtEnd)
                onContentHeightChanged: if (following) Qt.callLater(list.positionViewAtEnd)

                // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
                // qmllint disable unqualified
                delegate: Rectangle {
                    id: row
                    required property int index
                    required property string timeText
                    required property string directionText
                    required property string sequenceText
                    required property string channelText
                    required property string message
                    required property string rawText
                    required property string markColour
                    required property bool selected
                    // The mark shows as a bar and a tint, so the text keeps the theme's contrast.
                    readonly property color textColour: Material.foreground

                    objectName: "trafficRow_" + index
                    width: ListView.view.width
                    height: rowColumn.implicitHeight + 4
                    // While the list follows the newest row, it ends on a whole row at the
                    // bottom; the row cut by the top edge is left out rather than shown half.
                    opacity: list.following && y < list.contentY - 0.5 ? 0 : 1
                    color: selected ? Qt.rgba(Material.accent.r, Material.accent.g, Material.accent.b, 0.25)
                                    : markColour !== "" ? Qt.rgba(markTint.r, markTint.g, markTint.b, 0.14) : Theme.none
                    readonly property color markTint: markColour !== "" ? markColour : Theme.none

                    Rectangle {
                        width: 6
                        height: parent.height
                        color: row.markColour !== "" ? row.markColour : Theme.none
                    }
                    ColumnLayout {
                        id: rowColumn
                        x: 10
                        y: 2
                        // Clear of the scroll bar, which lies over the right edge.
                        width: parent.width - 14 - (list.ScrollBar.vertical ? list.ScrollBar.vertical.width : 0)
                        spacing: 0
                        RowLayout {
                            spacing: 10
                            Label { text: row.timeText; Layout.preferredWidth: 70; horizontalAlignment: Text.AlignRight; font.family: "monospace"; color: row.textColour }
                            Label { text: row.directionText; Layout.preferredWidth: 30; color: row.textColour }
                            Label { text: row.sequenceText; Layout.preferredWidth: 40; font.family: "monospace"; color: row.textColour }
                            Label { text: row.channelText; Layout.preferredWidth: 90; color: row.textColour }
                            Label {
                                objectName: "trafficMessage"
                                text: row.message
                                Layout.fillWidth: true
                                elide: Text.ElideRight
                                color: row.textColour
                            }
                        }
                        Label {
                            objectName: "trafficRawText"
                            visible: page.presenter && page.presenter.showRaw
                            Layout.fillWidth: true
                            Layout.leftMargin: 80
                            text: row.rawText
                            font.family: "monospace"
                            wrapMode: Text.WrapAnywhere
                            opacity: 0.75
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: (mouse) => page.presenter.select(row.index, (mouse.modifiers & Qt.ShiftModifier) !== 0)
                    }
                }
                // qmllint enable unqualified
            }
        }
    }

    Shortcut {
        sequences: [StandardKey.Copy] // qmllint disable unqualified
        onActivated: page.presenter.copySelection()
    }
    Shortcut {
        sequences: [StandardKey.SelectAll] // qmllint disable unqualified
        onActivated: page.presenter.selectAll()
    }
}
