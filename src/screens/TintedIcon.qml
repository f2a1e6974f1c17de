import QtQuick

// One of the tool's vector icons (assets/icons/<name>.svg) drawn in one colour. The colour's
// alpha becomes the icon's opacity, so theme colours such as #DD000000 draw as intended.
Image {
    id: icon
    property string name
    property string path: name === "" ? "" : "assets/icons/" + name + ".svg"
    property color color: Theme.defaultIcon
    property real size: 24

    function hex2(v) {
        const s = Math.round(v * 255).toString(16)
        return s.length < 2 ? "0" + s : s
    }
    readonly property string rgb: hex2(color.r) + hex2(color.g) + hex2(color.b)

    width: size
    height: size
    sourceSize.width: size
    sourceSize.height: size
    opacity: color.a
    fillMode: Image.PreserveAspectFit
    source: path === "" ? "" : "image://tinted/" + rgb + "/" + path
}
