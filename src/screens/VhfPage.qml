import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import TarnwellConnect.Screens

// The VHF diagnostics tab: network status, the two frequencies, and the uplink settings
// (TX power, pilot on/off and pilot frequency).
Item {
    id: page
    objectName: "vhfPage"
    property var route
    property string title

    VhfPresenter {
        id: presenter
        device: page.route ? page.route.device : null
        session: page.route && page.route.session ? page.route.session : null
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: Math.min(flick.width - 32, 640)
            x: (flick.width - width) / 2
            y: 12

            Section {
                width: column.width
                title: "VHF network"

                Item {
                    x: 8
                    width: column.width - 16
                    height: 40
                    Label {
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Status "
                        font.bold: true
                    }
                    StatusChip {
                        objectName: "vhfChip"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: presenter.statusText
                        colour: presenter.statusColour
                    }
                }
                InfoTable {
                    x: 8
                    width: column.width - 16
                    rows: presenter.networkRows
                    gap: 5
                }
            }

            Section {
                width: column.width
                title: "Frequencies"
                InfoTable {
                    objectName: "frequencyTable"
                    x: 8
                    width: column.width - 16
                    rows: presenter.frequencyRows
                    gap: 5
                }
            }

            Section {
                width: column.width
                title: "Uplink settings"

                SettingTextField {
                    objectName: "txPowerRow"
                    x: 8
                    width: column.width - 16
                    row: presenter.txPowerRow
                }
                RowLayout {
                    x: 8
                    width: column.width - 16
                    Label {
                        text: "Pilot enabled"
                        font.bold: true
                        Layout.fillWidth: true
                    }
                    TwSwitch {
                        id: pilotSwitch
                        objectName: "pilotSwitch"
                        checked: presenter.pilotEnabled
                        // Shown at all times; it acts only while the presenter allows it.
                        checkable: presenter.pilotSwitchEnabled
                        Accessible.name: "Pilot enabled"
                        onToggled: presenter.setPilotEnabled(checked)
                        onClicked: checked = Qt.binding(() => presenter.pilotEnabled)
                    }
                }
                SettingTextField {
                    objectName: "pilotFrequencyRow"
                    visible: presenter.pilotFrequencyShown
                    x: 8
                    width: column.width - 16
                    row: presenter.pilotFrequencyRow
                }
            }
        }
    }
}
