import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Three aligned columns: bold labels at the left, values right-aligned, units after them.
// rows: [{label, value, unit}]; `gap` is the space after each row.
GridLayout {
    id: table
    property var rows: []
    property real gap: 5

    columns: 3
    columnSpacing: 8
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

            text: !row ? "" : column === 0 ? row.label : column === 1 ? row.value : row.unit
            font.bold: column === 0
            horizontalAlignment: column === 1 ? Text.AlignRight : Text.AlignLeft
            elide: column === 0 ? Text.ElideRight : Text.ElideNone
            Layout.fillWidth: column === 0
            Layout.minimumWidth: column === 1 ? 72 : column === 2 ? 28 : 0
            Layout.alignment: column === 1 ? (Qt.AlignRight | Qt.AlignVCenter) : (Qt.AlignLeft | Qt.AlignVCenter)
            Layout.bottomMargin: table.gap
        }
        // qmllint enable unqualified
    }
}
