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

    PageFlickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 24

        Column {
            id: column
            width: PageMetrics.columnWidth(flick.width)
            x: (flick.width - width) / 2
            y: 12

            Section {
                width: column.width
                title: "VHF network"

                StatusRow {
                    width: column.width
                    chipName: "vhfChip"
                    text: presenter.statusText
                    colour: presenter.statusColour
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
                        // Starts where the labels of the setting rows around it start.
                        Layout.leftMargin: PageMetrics.labelPadding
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
