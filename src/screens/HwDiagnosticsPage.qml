import QtQuick
import QtQuick.Controls
import TarnwellConnect.Screens

// The HW diagnostics tab: supply rails, currents, powers and board environment in
// collapsible sections of info rows.
Item {
    id: page
    objectName: "hwDiagnosticsPage"
    property var route
    property string title

    HwDiagnosticsPresenter {
        id: presenter
        device: page.route ? page.route.device : null
    }

    PageFlickable {
        id: flick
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

                    InfoTable {
                        x: 8 + (section.sectionData ? section.sectionData.indent : 0)
                        width: section.width - x - 8
                        rows: section.sectionData ? section.sectionData.rows : []
                        gap: 5
                    }
                }
                // qmllint enable unqualified
            }
        }
    }
}
