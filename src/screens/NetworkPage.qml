import QtQuick
import QtQuick.Controls
import TarnwellConnect.Screens

// The Network tab, read only: network configuration and EoC link of Ethernet interface 1,
// and the RJ45 ports with their PoE outputs. A unit with an all-zero MAC shows "Unknown".
Item {
    id: page
    objectName: "networkPage"
    property var route
    property string title

    NetworkPresenter {
        id: presenter
        device: page.route ? page.route.device : null
    }

    component UnknownText: Label {
        x: 8
        text: "Unknown"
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
                title: "Network config"
                UnknownText { visible: presenter.unknown }
                InfoTable {
                    objectName: "configTable"
                    visible: !presenter.unknown
                    x: 8
                    width: column.width - 16
                    rows: presenter.configRows
                    gap: 5
                }
            }

            Section {
                width: column.width
                title: "EoC Status"
                UnknownText { visible: presenter.unknown }
                InfoTable {
                    objectName: "eocTable"
                    visible: !presenter.unknown
                    x: 8
                    width: column.width - 16
                    rows: presenter.eocRows
                    gap: 5
                }
            }

            Section {
                id: portsSection
                width: column.width
                title: "RJ45 ports"
                UnknownText { visible: presenter.unknown }
                Repeater {
                    model: presenter.unknown ? 0 : presenter.ports.length
                    // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
                    // qmllint disable unqualified
                    delegate: Section {
                        id: port
                        required property int index
                        readonly property var portData: presenter.ports[index]
                        x: 8
                        width: column.width - 16
                        title: portData ? portData.title : ""
                        InfoTable {
                            x: 8
                            width: port.width - 16
                            rows: port.portData ? port.portData.rows : []
                            gap: 5
                        }
                    }
                    // qmllint enable unqualified
                }
            }
        }
    }
}
