import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The bottom bar with the two sources, labels always shown.
ToolBar {
    id: bar
    property int selected: 0
    signal chosen(int position)

    Material.background: Theme.brand
    height: 64

    readonly property var sources: [
        { label: "UART", icon: "uart", selectedIcon: "uart-filled" },
        { label: "Demo", icon: "demo", selectedIcon: "demo-filled" }
    ]

    RowLayout {
        anchors.fill: parent
        spacing: 0
        Repeater {
            model: bar.sources
            // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
            // qmllint disable unqualified
            delegate: AbstractButton {
                id: item
                required property var modelData
                required property int index
                readonly property bool isSelected: index === bar.selected
                Layout.fillWidth: true
                Layout.fillHeight: true
                focusPolicy: Qt.StrongFocus
                objectName: "source_" + modelData.label
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.checked: isSelected
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: bar.chosen(index)
                opacity: enabled ? 1 : 0.5

                contentItem: Column {
                    spacing: 2
                    anchors.centerIn: parent
                    TintedIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: item.isSelected ? item.modelData.selectedIcon : item.modelData.icon
                        size: 24
                        color: Theme.brandText
                        opacity: item.isSelected ? 1 : 0.6
                    }
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: item.modelData.label
                        color: Theme.brandText
                        opacity: item.isSelected ? 1 : 0.6
                        font.pixelSize: item.isSelected ? 14 : 12
                    }
                }
                background: Rectangle {
                    color: Theme.brandText
                    opacity: item.visualFocus ? 0.15 : 0
                }
            }
            // qmllint enable unqualified
        }
    }
}
