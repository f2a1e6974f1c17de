import QtQuick
import QtQuick.Controls

// The vertical scroll bar of every page and list: always drawn while the content is taller
// than its view, so that a person sees there is more below without having to scroll first.
ScrollBar {
    policy: size < 1.0 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
}
