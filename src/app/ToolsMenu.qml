import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import TarnwellConnect.Screens
import TarnwellConnect

// The drawer's Tools menu: the tools that work on the connected unit beside its screens, each
// with its own icon. Its entries take no room from the drawer's tabs.
//
// A new tool is one more ToolItem here (objectName "tool<Name>", its text and detail from its
// presenter, enabled while it can be used, with the reason in its detail when it cannot), and,
// when it opens dialogs, a component of its own beside ReportTools and SettingsFileTools that
// holds them.
Menu {
    id: menu
    objectName: "toolsMenu"
    property WorkspacePresenter ws
    property TrafficPresenter traffic: null
    property ReportPresenter report: null
    property SettingsFilePresenter settings: null
    property ConnectionLog log: null
    property PlacePresenter placement: null
    property PlaceTools placeTools
    property ReportTools reportTools
    property SettingsFileTools settingsTools
    // A tool that opens a view or a dialog over the window: the drawer closes first.
    signal toolOpening()
    signal logbookRequested()

    // Over the whole window, not inside the drawer: a popup inside another one comes back when
    // that one is opened again. openAbove() puts it above the button that opens it.
    parent: Overlay.overlay
    width: 320
    property point anchor
    x: anchor.x
    y: anchor.y - height
    function openAbove(item) {
        anchor = item.mapToItem(parent, 0, 0)
        open()
    }
    // Down starts at the first tool each time, not where the keys last left it.
    onAboutToShow: currentIndex = -1
    // A click on a disabled tool leaves the menu open, its reason in view; the drawer already
    // darkens the page behind.
    modal: true
    dim: false

    ToolItem {
        objectName: "toolTraffic"
        iconName: "traffic"
        offered: menu.traffic !== null
        enabled: offered
        text: menu.traffic ? menu.traffic.title : ""
        onTriggered: {
            menu.toolOpening()
            menu.ws.openTraffic()
        }
    }

    MenuSeparator { visible: menu.traffic !== null; height: visible ? implicitHeight : 0 }

    ToolItem {
        objectName: "toolRecordValues"
        iconName: "record"
        alert: !!menu.report && menu.report.recording
        enabled: !!menu.report && menu.report.canRecord
        text: menu.report ? menu.report.recordText : ""
        detail: menu.report ? menu.report.recordDetail : ""
        onTriggered: {
            if (!menu.report.recording)
                menu.toolOpening()
            menu.reportTools.recordOrStop()
        }
    }

    ToolItem {
        objectName: "toolSaveReport"
        iconName: "report"
        enabled: !!menu.report && !menu.report.reportBusy
        text: menu.report ? menu.report.reportText : ""
        detail: menu.report ? menu.report.reportDetail : ""
        onTriggered: {
            menu.toolOpening()
            menu.reportTools.saveReport()
        }
    }

    MenuSeparator {}

    ToolItem {
        objectName: "toolSaveSettings"
        iconName: "settings-save"
        enabled: !!menu.settings && !menu.settings.busy && menu.settings.unavailableReason === ""
        text: menu.settings ? menu.settings.saveText : ""
        detail: !menu.settings ? "" : menu.settings.saveDetail !== "" ? menu.settings.saveDetail
                                                                         : menu.settings.unavailableReason
        onTriggered: {
            menu.toolOpening()
            menu.settingsTools.save()
        }
    }

    ToolItem {
        objectName: "toolApplySettings"
        iconName: "settings-apply"
        enabled: !!menu.settings && !menu.settings.busy && menu.settings.unavailableReason === ""
        text: menu.settings ? menu.settings.applyText : ""
        detail: menu.settings ? menu.settings.unavailableReason : ""
        onTriggered: {
            menu.toolOpening()
            menu.settingsTools.apply()
        }
    }

    MenuSeparator {}

    ToolItem {
        objectName: "toolTakeReading"
        iconName: "reading"
        enabled: !!menu.log && menu.log.canTakeReading
        text: menu.log ? menu.log.readingText : ""
        detail: menu.log ? menu.log.readingDetail : ""
        onTriggered: {
            menu.toolOpening()
            menu.log.takeReading()
        }
    }

    ToolItem {
        objectName: "toolPlaceOnLine"
        iconName: "place-on-line"
        enabled: !!menu.placement && menu.placement.unavailableReason === ""
        text: menu.placement ? menu.placement.toolText : ""
        detail: menu.placement ? menu.placement.unavailableReason : ""
        onTriggered: {
            menu.toolOpening()
            menu.placeTools.open()
        }
    }

    ToolItem {
        objectName: "toolLogbook"
        iconName: "logbook"
        text: "Logbook of this unit"
        onTriggered: {
            menu.toolOpening()
            menu.logbookRequested()
        }
    }
}
