import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import TarnwellConnect.Screens

// A setting row's value while it is not being edited, right-aligned where an open editor's text
// ends; under it, while the row is locked, why it cannot be edited.
ColumnLayout {
    id: value
    property SettingRow row
    property string text
    readonly property bool dark: Material.theme === Material.Dark

    spacing: 0

    Label {
        objectName: "valueText"
        text: value.text
        horizontalAlignment: Text.AlignRight
        rightPadding: PageMetrics.valuePadding
        elide: Text.ElideLeft
        Layout.fillWidth: true
    }
    Label {
        objectName: "lockReason"
        visible: value.row.locked && !value.row.saving && text !== ""
        text: value.row.lockReason
        color: value.dark ? Theme.quietTextDark : Theme.quietText
        font.pixelSize: 12
        horizontalAlignment: Text.AlignRight
        rightPadding: PageMetrics.valuePadding
        elide: Text.ElideLeft
        Layout.fillWidth: true
    }
}
