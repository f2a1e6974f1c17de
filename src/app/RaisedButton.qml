import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A raised button in the brand colours: brand background in the light theme,
// white with brand-coloured text in the dark theme.
Button {
    readonly property bool darkTheme: Material.theme === Material.Dark
    Material.background: darkTheme ? Theme.brandText : Theme.brand
    Material.foreground: darkTheme ? Theme.brand : Theme.brandText
    Accessible.onPressAction: if (enabled) clicked()
}
