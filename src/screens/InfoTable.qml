import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// Three aligned columns: bold labels at the left, values right-aligned, units after them.
// rows: [{label, value, unit}]; `gap` is the space after each row. Every other row is lightly
// striped so the eye follows a label to its value. The unit column is as wide as a setting
// row's buttons, so values end on the same edge in tables and setting rows.
GridLayout {
    id: table
    property var rows: []
    property real gap: 5
    readonly property bool dark: Material.theme === Material.Dark

    columns: 3
    columnSpacing: 0
    rowSpacing: 0

    // One cell per delegate, three per row. The count only changes with the number of rows,
    // so changing values do not rebuild the cells.
    Repeater {
        model: table.rows.length * 3
        // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
        // qmllint disable unqualified
        delegate: Label {
            required property int index
            readonly property int column: index % 3
            readonly property var row: table.rows[Math.floor(index / 3)]
            readonly property bool striped: Math.floor(index / 3) % 2 === 1

            text: !row ? "" : column === 0 ? row.label : column === 1 ? row.value : row.unit
            font.bold: column === 0
            horizontalAlignment: column === 1 ? Text.AlignRight : Text.AlignLeft
            elide: column === 0 ? Text.ElideRight : Text.ElideNone
            topPadding: 3
            bottomPadding: 3
            leftPadding: column === 0 ? PageMetrics.labelPadding : 0
            rightPadding: column === 1 ? PageMetrics.valuePadding : 0
            // The label's stripe runs under the whole row, whatever the widths of its cells.
            background: Rectangle {
                visible: column === 0 && striped
                width: table.width
                height: parent.height
                color: table.dark ? Theme.stripeDark : Theme.stripe
            }
            Layout.fillWidth: column === 0
            Layout.minimumWidth: column === 1 ? 72 : 0
            Layout.preferredWidth: column === 2 ? PageMetrics.trailingWidth + PageMetrics.valueSpacing : -1
            Layout.alignment: column === 1 ? (Qt.AlignRight | Qt.AlignVCenter) : (Qt.AlignLeft | Qt.AlignVCenter)
            Layout.bottomMargin: table.gap
        }
        // qmllint enable unqualified
    }
}
