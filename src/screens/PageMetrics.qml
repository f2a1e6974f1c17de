pragma Singleton
import QtQuick

// The one layout grid of the workspace's pages: how wide a tab's column grows, and where the
// values of info tables and setting rows end, so that every value shares one right edge.
QtObject {
    // The widest a tab's column gets; narrower windows leave `margin` on each side.
    readonly property real contentWidth: 680
    readonly property real margin: 16
    // Rows sit this far inside their section on both sides.
    readonly property real inset: 8
    // Right of every value: a setting row's two buttons, or an info table's unit.
    readonly property real rowButtonWidth: 48
    readonly property real trailingWidth: 2 * rowButtonWidth
    readonly property real valueSpacing: 8
    // A value's text stops this far before its edge, as the text in an open editor does.
    readonly property real valuePadding: 8
    // A row's label starts this far inside its (striped) row.
    readonly property real labelPadding: 4

    // The width of a tab's column in a view of the given width.
    function columnWidth(viewWidth) {
        return Math.min(viewWidth - 2 * margin, contentWidth)
    }
}
