import QtQuick
import QtQuick.Controls

// The vertical scroll bar of every page and list: always drawn while the content is taller
// than its view, so that a person sees there is more below without having to scroll first.
ScrollBar {
    // Attached to a view, the bar is a child of it. A view not laid out yet has no height: its
    // content does not overflow it then, or the bar would flash up for a few seconds over every
    // page that has just opened.
    readonly property bool overflows: !!parent && parent.height > 0 && parent.contentHeight > parent.height + 1
    policy: overflows ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
}
