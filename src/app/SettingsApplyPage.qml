import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import TarnwellConnect.Screens

// The page an apply opens over the window: the file's settings against the unit's, what
// applying does to each with the changes highlighted, and Apply; afterwards how each ended.
// Each setting is named as its screen names it, with the file's key below.
Dialog {
    id: page
    objectName: "settingsApplyPage"
    property SettingsFilePresenter settings
    readonly property bool dark: Material.theme === Material.Dark
    // The column widths, shared by the heading and the rows.
    readonly property var columnShares: [0.28, 0.18, 0.18, 0.36]

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(820, parent.width - 40) : 600
    // As tall as its rows, up to the window's height.
    height: parent ? Math.min(parent.height - 40, implicitHeight) : 480
    modal: true
    Overlay.modal: ModalDim {}
    // Escape closes it as Close does, but not while the unit is read or written.
    closePolicy: wanted && settings.canClose ? Popup.CloseOnEscape : Popup.NoAutoClose
    title: settings ? settings.pageTitle : ""
    // The presenter opens and closes the page.
    readonly property bool wanted: !!settings && settings.pageOpen
    onWantedChanged: wanted ? open() : close()
    onClosed: if (wanted) settings.closePage()

    function tint(colour, alpha) {
        return Qt.rgba(colour.r, colour.g, colour.b, alpha)
    }
    function rowColour(highlight) {
        if (highlight === "change")
            return tint(Theme.accent, dark ? 0.3 : 0.16)
        if (highlight === "problem")
            return tint(Theme.alarm, dark ? 0.3 : 0.16)
        return Theme.none
    }

    footer: DialogButtonBox {
        Button {
            objectName: "settingsApplyButton"
            text: page.settings ? page.settings.applyButtonText : ""
            visible: !!page.settings && page.settings.canApply
            highlighted: true
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
            Accessible.onPressAction: if (enabled) clicked()
            onClicked: page.settings.apply()
        }
        Button {
            objectName: "settingsCloseButton"
            text: page.settings ? page.settings.closeButtonText : ""
            enabled: !!page.settings && page.settings.canClose
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            Accessible.onPressAction: if (enabled) clicked()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        Label {
            objectName: "settingsFileName"
            Layout.fillWidth: true
            text: page.settings ? page.settings.fileName : ""
            visible: text.length > 0
            font.bold: true
            elide: Text.ElideMiddle
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            TwBusyIndicator {
                visible: !!page.settings && !page.settings.canClose
                size: 24
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
            }
            Label {
                objectName: "settingsStatus"
                Layout.fillWidth: true
                text: page.settings ? page.settings.status : ""
                wrapMode: Text.Wrap
                color: page.settings && page.settings.statusIsProblem ? (page.dark ? Theme.alarmTextDark : Theme.alarmText)
                                                                      : (page.dark ? Theme.pageTextDark : Theme.pageText)
            }
        }

        // The heading of the table.
        Row {
            Layout.fillWidth: true
            visible: settingsList.count > 0
            Repeater {
                model: page.settings ? page.settings.columns : []
                // qmllint disable unqualified
                delegate: Label {
                    required property string modelData
                    required property int index
                    width: (page.availableWidth - 16) * page.columnShares[index]
                    leftPadding: 8
                    text: modelData
                    font.bold: true
                    color: page.dark ? Theme.quietTextDark : Theme.quietText
                    elide: Text.ElideRight
                }
                // qmllint enable unqualified
            }
        }

        ListView {
            id: settingsList
            objectName: "settingsRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            clip: true
            model: page.settings ? page.settings.rows : []
            ScrollBar.vertical: ScrollBar {}
            // qmllint disable unqualified
            delegate: Rectangle {
                id: settingRow
                required property var modelData // {label, key, unit, file, outcome, highlight}
                objectName: "settingsRow_" + modelData.key
                readonly property string highlight: modelData.highlight
                // The columns after the setting's own.
                readonly property var cells: [modelData.unit, modelData.file, modelData.outcome]
                width: settingsList.width
                height: rowCells.implicitHeight + 12
                color: page.rowColour(modelData.highlight)
                Accessible.role: Accessible.Row
                Accessible.name: [modelData.label + " (" + modelData.key + ")"].concat(cells).join(", ")
                Row {
                    id: rowCells
                    anchors.verticalCenter: parent.verticalCenter
                    // The setting as its screen names it, with the file's key below, smaller.
                    Column {
                        width: (page.availableWidth - 16) * page.columnShares[0]
                        leftPadding: 8
                        rightPadding: 4
                        Label {
                            objectName: "settingLabel"
                            width: parent.width - parent.leftPadding - parent.rightPadding
                            text: settingRow.modelData.label
                            wrapMode: Text.Wrap
                        }
                        Label {
                            objectName: "settingKey"
                            width: parent.width - parent.leftPadding - parent.rightPadding
                            text: settingRow.modelData.key
                            wrapMode: Text.WrapAnywhere
                            font.pixelSize: Qt.application.font.pixelSize * 0.8
                            color: page.dark ? Theme.quietTextDark : Theme.quietText
                        }
                    }
                    Repeater {
                        model: settingRow.cells
                        delegate: Label {
                            required property string modelData
                            required property int index
                            width: (page.availableWidth - 16) * page.columnShares[index + 1]
                            leftPadding: 8
                            rightPadding: 4
                            text: modelData
                            wrapMode: Text.Wrap
                            font.bold: index === 2 && settingRow.highlight !== ""
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
