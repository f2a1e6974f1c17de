import QtQuick

// One of the tool's vector icons (assets/icons/<name>.svg) drawn in one colour.
Image {
    id: icon
    property string name
    property string path: "assets/icons/" + name + ".svg"
    property color color: "black"
    property real size: 24

    width: size
    height: size
    sourceSize.width: size
    sourceSize.height: size
    fillMode: Image.PreserveAspectFit
    source: path === "" ? "" : "image://tinted/" + String(color).substring(1, 7) + "/" + path
}
