import QtQuick
import QtQuick.Controls

// The scrolling view of a tab's page. When the view gets shorter (a message at the bottom of
// the window takes room), the control that has the focus, the one just used, stays in view.
Flickable {
    id: flick
    contentWidth: width
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ViewScrollBar {}

    // A view scrolled to its end stays at its end when it gets shorter; otherwise the control
    // with the focus is kept in view.
    property real previousHeight: 0
    onHeightChanged: {
        const shrunk = height < previousHeight
        if (shrunk && contentY > 0 && contentY + previousHeight >= contentHeight - 1)
            contentY = Math.max(0, contentHeight - height)
        previousHeight = height
        Qt.callLater(keepFocusInView)
    }

    function keepFocusInView() {
        const focused = Window.activeFocusItem
        if (!focused || !isAncestorOf(focused))
            return
        const top = focused.mapToItem(contentItem, 0, 0).y
        const bottom = top + focused.height
        const maxY = Math.max(0, contentHeight - height)
        if (bottom > contentY + height)
            contentY = Math.min(maxY, bottom - height + 8)
        else if (top < contentY)
            contentY = Math.max(0, top - 8)
    }

    function isAncestorOf(item) {
        for (let p = item; p; p = p.parent) {
            if (p === contentItem)
                return true
        }
        return false
    }
}
