import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import TarnwellConnect.Screens

// The Bluetooth tab: the transmit power of the unit's own beacon and its iBeacon advertisement.
Item {
    id: page
    objectName: "bluetoothPage"
    property var route
    property string title

    BluetoothPresenter {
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
                title: "Settings"

                SettingDropdownField {
                    objectName: "txPowerRow"
                    x: 8
                    width: column.width - 16
                    row: presenter.txPowerRow
                }
            }

            Section {
                width: column.width
                title: "iBeacon"

                RowLayout {
                    x: 8
                    width: column.width - 16
                    Label {
                        text: "Enabled"
                        font.bold: true
                        Layout.fillWidth: true
                        // Starts where the labels of the setting rows below start.
                        Layout.leftMargin: PageMetrics.labelPadding
                    }
                    TwSwitch {
                        objectName: "advertisingSwitch"
                        checked: presenter.advertisingEnabled
                        // Shown at all times; it acts only while the presenter allows it.
                        checkable: presenter.advertisingSwitchEnabled
                        Accessible.name: "Enabled"
                        onToggled: presenter.setAdvertisingEnabled(checked)
                        onClicked: checked = Qt.binding(() => presenter.advertisingEnabled)
                    }
                }
                Item {
                    width: 1
                    height: 7.5
                }
                SettingTextField {
                    objectName: "intervalRow"
                    x: 8
                    width: column.width - 16
                    row: presenter.intervalRow
                }
                SettingTextField {
                    objectName: "majorRow"
                    x: 8
                    width: column.width - 16
                    row: presenter.majorRow
                }
                SettingTextField {
                    objectName: "minorRow"
                    x: 8
                    width: column.width - 16
                    row: presenter.minorRow
                }
                Item {
                    width: 1
                    height: 5
                }
                InfoTable {
                    objectName: "uuidTable"
                    x: 8
                    width: column.width - 16
                    rows: presenter.uuidRows
                    gap: 7.5
                }
            }
        }
    }
}
