import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import TarnwellConnect.Screens

// The Maintenance tab: the unit's name and identity, uptime, Reload defaults and Reboot,
// and the free memory of each firmware task.
Item {
    id: page
    objectName: "maintenancePage"
    property var route
    property string title

    MaintenancePresenter {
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
                title: "Identity"

                SettingTextField {
                    objectName: "nameRow"
                    x: 8
                    width: column.width - 16
                    row: presenter.nameRow
                }
                Item {
                    width: 1
                    height: 8
                }
                InfoTable {
                    objectName: "identityTable"
                    x: 8
                    width: column.width - 16
                    rows: presenter.identityRows
                    gap: 5
                }
            }

            Section {
                width: column.width
                title: "Operations"

                InfoTable {
                    x: 8
                    width: column.width - 16
                    rows: presenter.operationRows
                    gap: 8
                }
                Button {
                    objectName: "reloadDefaultsButton"
                    x: 8
                    visible: presenter.reloadDefaultsShown
                    enabled: !presenter.locked
                    text: "Reload defaults"
                    Accessible.onPressAction: if (enabled) clicked()
                    onClicked: presenter.reloadDefaults()
                }
                Item {
                    width: 1
                    height: 10
                }
                Button {
                    objectName: "rebootButton"
                    x: 8
                    enabled: !presenter.locked
                    text: "Reboot"
                    Accessible.onPressAction: if (enabled) clicked()
                    onClicked: presenter.reboot()
                }
            }

            Section {
                width: column.width
                title: "Available memory"
                open: false

                InfoTable {
                    objectName: "memoryTable"
                    x: 8
                    width: column.width - 16
                    rows: presenter.memoryRows
                    gap: 8
                }
            }
        }
    }
}
