import QtQuick
import QtQuick.Controls.Material

// The veil behind a modal dialog or the open drawer. The style's own veil is light in the dark
// theme, which brightens the page it should push back; this one darkens it in both themes.
Rectangle {
    color: Material.theme === Material.Dark ? Theme.dimDark : Theme.dim
    Behavior on opacity { NumberAnimation { duration: 150 } }
}
