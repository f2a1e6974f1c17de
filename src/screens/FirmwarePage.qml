import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import TarnwellConnect.Screens

// The Firmware tab: what is installed, the shipped image's offer, the transfer with its
// progress, and the partition to confirm before the unit applies it. The route's firmware
// presenter decides every text and state.
Item {
    id: page
    objectName: "firmwarePage"
    property var route
    property string title
    readonly property FirmwarePresenter presenter: route ? route.firmware : null

    TwBusyIndicator {
        objectName: "firmwareBusy"
        visible: !page.presenter || !page.presenter.ready
        anchors.centerIn: parent
    }

    PageFlickable {
        id: flick
        visible: page.presenter !== null && page.presenter.ready
        anchors.fill: parent
        contentHeight: column.implicitHeight + 24

        Column {
            id: column
            width: PageMetrics.columnWidth(flick.width)
            x: (flick.width - width) / 2
            y: 12
            spacing: 8

            Rectangle {
                objectName: "firmwareRequired"
                visible: page.presenter && page.presenter.updateRequiredText !== ""
                width: column.width
                height: requiredRow.implicitHeight + 24
                radius: 10
                color: page.presenter ? page.presenter.requiredColour : Theme.none
                RowLayout {
                    id: requiredRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12
                    TintedIcon { name: "warning"; color: Theme.brandText; size: 26 }
                    Label {
                        Layout.fillWidth: true
                        text: page.presenter ? page.presenter.updateRequiredText : ""
                        color: Theme.brandText
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                }
            }

            Section {
                width: column.width
                title: "Installed"
                InfoTable {
                    objectName: "firmwareInstalled"
                    x: 8
                    width: parent.width - 16
                    rows: page.presenter ? page.presenter.installedRows : []
                    gap: 5
                }
            }

            Section {
                width: column.width
                title: "Upgrade"

                Column {
                    x: 8
                    width: parent.width - 16
                    spacing: 5

                    Label {
                        objectName: "firmwareLatest"
                        visible: text !== ""
                        text: page.presenter ? page.presenter.latestText : ""
                    }

                    Rectangle {
                        objectName: "firmwareOffer"
                        visible: page.presenter && page.presenter.offerText !== ""
                        width: Math.min(350, parent.width)
                        height: offerRow.implicitHeight + 20
                        radius: 10
                        color: page.presenter ? page.presenter.offerColour : Theme.none
                        RowLayout {
                            id: offerRow
                            anchors.fill: parent
                            anchors.margins: 10
                            spacing: 10
                            // Dark on the orange: white on it is hard to read.
                            TintedIcon { name: "upgrade"; color: Theme.onStateColour; size: 22 }
                            Label {
                                objectName: "firmwareOfferText"
                                Layout.fillWidth: true
                                text: page.presenter ? page.presenter.offerText : ""
                                color: Theme.onStateColour
                                font.bold: true
                                wrapMode: Text.Wrap
                            }
                        }
                    }

                    RaisedButton {
                        objectName: "firmwareStartStop"
                        visible: text !== ""
                        text: page.presenter ? page.presenter.startStopLabel : ""
                        onClicked: page.presenter.startOrStop()
                    }

                    Label {
                        objectName: "firmwareError"
                        visible: text !== ""
                        text: page.presenter ? page.presenter.errorText : ""
                        color: page.presenter ? page.presenter.errorColour : "red"
                        font.bold: true
                    }

                    Rectangle {
                        objectName: "firmwareProgress"
                        visible: page.presenter && page.presenter.showProgress
                        width: parent.width
                        height: 20
                        color: page.presenter ? page.presenter.progressTrackColour : Theme.none
                        Rectangle {
                            width: parent.width * (page.presenter ? Math.max(0, Math.min(1, page.presenter.progress)) : 0)
                            height: parent.height
                            color: page.presenter ? page.presenter.progressColour : Theme.none
                        }
                        Label {
                            objectName: "firmwareProgressText"
                            anchors.centerIn: parent
                            text: page.presenter ? page.presenter.progressText : ""
                            color: Theme.strongText
                            font.bold: true
                        }
                    }

                    Flow {
                        objectName: "firmwareFigures"
                        visible: page.presenter && page.presenter.sentText !== ""
                        width: parent.width
                        spacing: 16
                        Repeater {
                            model: page.presenter ? [page.presenter.sentText, page.presenter.rateText,
                                                     page.presenter.timeLeftText, page.presenter.resendsText] : []
                            delegate: Label {
                                required property string modelData
                                text: modelData
                                opacity: 0.8
                            }
                        }
                    }

                    Item {
                        visible: page.presenter && page.presenter.showConfirm
                        width: 1
                        height: 15 // with the column's spacing, a gap of 20
                    }

                    Label {
                        objectName: "firmwareConfirmTitle"
                        visible: page.presenter && page.presenter.showConfirm
                        text: page.presenter ? page.presenter.confirmTitle : ""
                        font.bold: true
                        font.pixelSize: 16
                    }

                    InfoTable {
                        objectName: "firmwarePartition"
                        visible: page.presenter && page.presenter.showConfirm
                        width: parent.width
                        rows: page.presenter ? page.presenter.partitionRows : []
                        gap: 5
                    }

                    // Why Apply stays off, in red, and what to do about it.
                    Column {
                        objectName: "firmwarePartitionProblem"
                        visible: page.presenter && page.presenter.showConfirm
                                 && page.presenter.partitionProblemText !== ""
                        width: parent.width
                        spacing: 2
                        RowLayout {
                            width: parent.width
                            spacing: 6
                            TintedIcon {
                                name: "warning"
                                color: page.presenter ? page.presenter.errorColour : Theme.none
                                size: 18
                            }
                            Label {
                                objectName: "firmwarePartitionProblemText"
                                Layout.fillWidth: true
                                text: page.presenter ? page.presenter.partitionProblemText : ""
                                color: page.presenter ? page.presenter.errorColour : "red"
                                font.bold: true
                                wrapMode: Text.Wrap
                            }
                        }
                        Label {
                            objectName: "firmwarePartitionNextStep"
                            width: parent.width
                            text: page.presenter ? page.presenter.partitionNextStepText : ""
                            wrapMode: Text.Wrap
                        }
                    }

                    RowLayout {
                        visible: page.presenter && page.presenter.showConfirm
                        width: parent.width
                        Item { Layout.fillWidth: true }
                        RowLayout {
                            spacing: 8
                            RaisedButton {
                                objectName: "firmwareApply"
                                text: "Apply"
                                enabled: page.presenter && page.presenter.applyEnabled
                                onClicked: page.presenter.apply()
                            }
                            TwBusyIndicator {
                                objectName: "firmwareApplying"
                                visible: page.presenter && page.presenter.applying
                                size: 20
                            }
                        }
                        Item { Layout.fillWidth: true }
                        Button {
                            objectName: "firmwareCancel"
                            text: "Cancel"
                            enabled: page.presenter && page.presenter.cancelEnabled
                            Material.background: Theme.secondaryButton
                            Material.foreground: Theme.pageText
                            Accessible.onPressAction: if (enabled) clicked()
                            onClicked: page.presenter.cancel()
                        }
                        Item { Layout.fillWidth: true }
                    }

                    Label {
                        objectName: "firmwareFailedApply"
                        visible: text !== ""
                        text: page.presenter ? page.presenter.failedApplyText : ""
                        color: page.presenter ? page.presenter.errorColour : "red"
                        font.bold: true
                        wrapMode: Text.Wrap
                        width: parent.width
                    }
                }
            }
        }
    }

    // Asked before an image made for other hardware is sent; "Don't send" has the focus, so
    // Enter or Esc keeps the image unsent.
    Dialog {
        id: sendCheck
        objectName: "firmwareSendCheck"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(480, parent ? parent.width - 40 : 480)
        modal: true
        Overlay.modal: ModalDim {}
        title: "Image for other hardware"
        footer: DialogButtonBox {
            Button {
                objectName: "firmwareSendAnyway"
                text: "Send anyway"
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
                Accessible.onPressAction: if (enabled) clicked()
            }
            Button {
                id: keepUnsentButton
                objectName: "firmwareKeepUnsent"
                text: "Don't send"
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                Accessible.onPressAction: if (enabled) clicked()
            }
        }
        Label {
            objectName: "firmwareSendCheckText"
            width: parent.width
            text: page.presenter ? page.presenter.sendQuestionText : ""
            wrapMode: Text.Wrap
        }
        onOpened: keepUnsentButton.forceActiveFocus()
        onAccepted: page.presenter.sendAnyway()
        onRejected: page.presenter.keepUnsent()
    }

    Connections {
        target: page.presenter
        function onSendQuestionChanged() {
            if (page.presenter.sendQuestionText !== "")
                sendCheck.open()
            else
                sendCheck.close()
        }
    }
}
