import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A raised button in the brand colours: brand background in the light theme,
// white with brand-coloured text in the dark theme.
Button {
    readonly property bool darkTheme: Material.theme === Material.Dark
    Material.background: darkTheme ? "white" : "#002D72"
    Material.foreground: darkTheme ? "#002D72" : "white"
    Accessible.onPressAction: if (enabled) clicked()
}
