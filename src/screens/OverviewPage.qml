import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import TarnwellConnect.Screens

// The Overview tab: alarm and firmware banners, the unit's picture and identity, the
// Amplifier card and the VHF Diagnostics card. Every text and choice comes from the presenter.
Item {
    id: page
    objectName: "overviewPage"
    property var route
    property string title

    OverviewPresenter {
        id: presenter
        device: page.route ? page.route.device : null
    }

    function goTo(tab) {
        if (page.route && tab >= 0)
            page.route.workspace.goToScreen(tab)
    }

    PageFlickable {
        id: flick
        anchors.fill: parent
        contentHeight: content.implicitHeight + 32

        ColumnLayout {
            id: content
            width: PageMetrics.columnWidth(flick.width)
            x: (flick.width - width) / 2
            y: 16
            spacing: 14

            Banner {
                objectName: "alarmBanner"
                visible: presenter.alarmBannerVisible
                Layout.fillWidth: true
                text: presenter.alarmBannerText
                iconName: presenter.alarmBannerIcon
                colour: presenter.alarmBannerColour
                textColour: presenter.alarmBannerTextColour
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: page.goTo(presenter.alarmBannerTarget)
            }

            Banner {
                objectName: "firmwareBanner"
                visible: presenter.firmwareBannerVisible
                Layout.fillWidth: true
                text: presenter.firmwareBannerText
                iconName: presenter.firmwareBannerIcon
                colour: presenter.firmwareBannerColour
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: page.goTo(presenter.firmwareBannerTarget)
            }

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 20

                Image {
                    Layout.preferredWidth: 150
                    Layout.preferredHeight: 150
                    sourceSize.width: 300
                    sourceSize.height: 300
                    fillMode: Image.PreserveAspectFit
                    source: presenter.renderSource
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "Product picture"
                }

                ColumnLayout {
                    spacing: 4
                    Label {
                        objectName: "overviewTitle"
                        text: presenter.title
                        font.pixelSize: 22
                        font.weight: Font.Medium
                    }
                    Label {
                        text: presenter.productName
                        font.pixelSize: 14
                    }
                    Label {
                        objectName: "uptimeText"
                        text: presenter.uptimeText
                        font.pixelSize: 14
                    }
                    RowLayout {
                        spacing: 0
                        Label {
                            objectName: "lineVoltageText"
                            text: presenter.lineVoltageText
                            font.pixelSize: 14
                        }
                        Label {
                            objectName: "lineCurrentText"
                            visible: presenter.lineCurrentVisible
                            text: presenter.lineCurrentText
                            font.pixelSize: 14
                        }
                        TintedIcon {
                            visible: presenter.lineCurrentVisible
                            name: presenter.lineCurrentArrow
                            color: page.Material.foreground
                            size: 20
                            Layout.leftMargin: 4
                            Accessible.role: Accessible.Graphic
                            Accessible.name: presenter.lineCurrentArrowName
                        }
                    }
                }
            }

            InfoCard {
                objectName: "amplifierCard"
                visible: presenter.amplifierVisible
                Layout.fillWidth: true
                title: "Amplifier"

                StatusRow {
                    width: parent.width
                    labelInset: 0
                    chipName: "gainChip"
                    text: presenter.gainChipText
                    colour: presenter.gainChipColour
                }
                Row {
                    spacing: 8
                    Label {
                        width: 80
                        text: "Mode "
                        font.bold: true
                    }
                    Label {
                        objectName: "modeText"
                        text: presenter.modeText
                    }
                }
                Item {
                    width: parent.width
                    height: rfGauge.implicitHeight
                    Label {
                        id: rfLabel
                        width: 80
                        text: "RF Power"
                        font.bold: true
                        y: (rfGauge.thickness - height) / 2
                    }
                    RfPowerGauge {
                        id: rfGauge
                        anchors.left: rfLabel.right
                        anchors.leftMargin: 8
                        anchors.right: parent.right
                        bars: presenter.rfPowerBars
                        labels: presenter.rfPowerLabels
                        Accessible.name: "RF Power"
                    }
                }
                HistoryChart {
                    width: parent.width
                    height: 150
                    source: presenter.gainChart
                    axisTitle: "Gain (dB)"
                }
                HistoryLegend {
                    width: parent.width
                    entries: presenter.gainChart.legend
                }
            }

            InfoCard {
                objectName: "vhfCard"
                visible: presenter.vhfVisible
                Layout.fillWidth: true
                title: "VHF Diagnostics"

                StatusRow {
                    width: parent.width
                    labelInset: 0
                    chipName: "vhfChip"
                    text: presenter.vhfChipText
                    colour: presenter.vhfChipColour
                }
                Item {
                    visible: presenter.beaconGaugeVisible
                    width: parent.width
                    height: beaconGauge.implicitHeight
                    Label {
                        id: beaconLabel
                        width: 80
                        text: "Beacon"
                        font.bold: true
                        y: 24 - height / 2
                    }
                    BeaconGauge {
                        id: beaconGauge
                        anchors.left: beaconLabel.right
                        anchors.leftMargin: 8
                        anchors.right: parent.right
                        markerFraction: presenter.beaconFraction
                        markerVisible: presenter.beaconMarkerVisible
                        labels: presenter.beaconLabels
                        Accessible.name: "Beacon"
                    }
                }
            }
        }
    }
}
