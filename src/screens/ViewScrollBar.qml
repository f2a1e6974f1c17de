import QtQuick
import QtQuick.Controls

// The vertical scroll bar of every page and list: always drawn while the content is taller
// than its view, so that a person sees there is more below without having to scroll first.
ScrollBar {
    // Attached to a view, the bar is a child of it.
    readonly property bool overflows: !!parent && parent.contentHeight > parent.height + 1
    policy: overflows ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
}
