import QtQuick
import QtQuick.Controls
import TarnwellConnect.Screens

// The Alarms tab: a section per severity whose flag is set, holding a card per active alarm,
// or a single line when none is set.
Item {
    id: page
    objectName: "alarmsPage"
    property var route
    property string title

    AlarmsPresenter {
        id: presenter
        device: page.route ? page.route.device : null
    }

    Label {
        objectName: "noAlarmsText"
        visible: presenter.noAlarms
        anchors.centerIn: parent
        text: presenter.noAlarmsText
        font.pixelSize: 16
    }

    PageFlickable {
        id: flick
        visible: !presenter.noAlarms
        anchors.fill: parent
        contentHeight: column.implicitHeight + 24

        Column {
            id: column
            width: PageMetrics.columnWidth(flick.width)
            x: (flick.width - width) / 2
            y: 12

            Repeater {
                model: presenter.sections.length
                // Qt 6.4's qmllint takes a delegate's use of the ids around it for an unqualified name.
                // qmllint disable unqualified
                delegate: Section {
                    id: section
                    required property int index
                    readonly property var sectionData: presenter.sections[index]
                    width: column.width
                    title: sectionData ? sectionData.title : ""

                    Repeater {
                        model: section.sectionData ? section.sectionData.cards.length : 0
                        delegate: AlarmCard {
                            required property int index
                            readonly property var alarm: section.sectionData.cards[index]
                            width: column.width
                            icon: alarm ? alarm.icon : ""
                            iconColour: alarm ? alarm.iconColour : Theme.none
                            diagnostic: alarm ? alarm.diagnostic : ""
                            age: alarm ? alarm.age : ""
                        }
                    }
                }
                // qmllint enable unqualified
            }
        }
    }
}
