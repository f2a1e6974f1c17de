import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import TarnwellConnect.Screens

// The Amplifier tab: gain control with its chart, composite RF power with its chart, and the
// downlink gain floor setting. A tap on the gain-control table shows or hides the beacon rows.
Item {
    id: page
    objectName: "amplifierPage"
    property var route
    property string title

    AmplifierPresenter {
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
                title: "Gain Control"

                StatusRow {
                    width: column.width
                    chipName: "gainChip"
                    text: presenter.gainChipText
                    colour: presenter.gainChipColour
                }
                InfoTable {
                    objectName: "gainTable"
                    x: 8
                    width: column.width - 16
                    rows: presenter.gainRows
                    gap: 5
                    // The table is one button: a tap, Space or Enter, or a screen reader's
                    // Press shows or hides the beacon rows.
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: "Gain table, show or hide the beacon rows"
                    Accessible.onPressAction: presenter.toggleBeaconRows()
                    Keys.onSpacePressed: presenter.toggleBeaconRows()
                    Keys.onReturnPressed: presenter.toggleBeaconRows()
                    TapHandler { onTapped: presenter.toggleBeaconRows() }
                }
                HistoryChart {
                    width: column.width
                    height: 150
                    source: presenter.gainChart
                    axisTitle: "Gain (dB)"
                }
                HistoryLegend {
                    x: 8
                    width: column.width - 16
                    entries: presenter.gainChart.legend
                }
            }

            Section {
                width: column.width
                title: "Composite RF Power"

                InfoTable {
                    objectName: "rfPowerTable"
                    x: 8
                    width: column.width - 16
                    rows: presenter.rfPowerRows
                    gap: 5
                }
                HistoryChart {
                    width: column.width
                    height: 150
                    source: presenter.rfPowerChart
                    axisTitle: "RF power (dBm)"
                }
                HistoryLegend {
                    x: 8
                    width: column.width - 16
                    entries: presenter.rfPowerChart.legend
                }
            }

            Section {
                width: column.width
                title: "Settings"

                SettingTextField {
                    objectName: "gainFloorRow"
                    x: 8
                    width: column.width - 16
                    row: presenter.gainFloorRow
                }
            }
        }
    }
}
