import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import TarnwellConnect
import TarnwellConnect.Screens

ApplicationWindow {
    id: window
    // The app-wide objects: the program owns them and gives them when it loads this file.
    required property HomePresenter home
    required property TransientMessage messages
    required property LogbookPresenter logbook
    required property LinePresenter lines
    // "light", "dark" or "system" (the operating system's setting), as the program was asked.
    property string theme: "system"

    width: 1024
    height: 720
    // Held back until the home screen has been built once.
    visible: false
    title: "Tarnwell Connect"
    locale: Qt.locale("en_US")

    readonly property bool dark: Material.theme === Material.Dark

    Material.theme: theme === "dark" ? Material.Dark : theme === "light" ? Material.Light : Material.System
    Material.primary: Theme.brand
    Material.accent: Theme.accent

    Behavior on color { ColorAnimation { duration: 200 } }

    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        // A message at the bottom of the window takes its own room: it never covers the
        // control that caused it, such as the source bar or a setting row just saved.
        anchors.bottomMargin: transientBar.height + transientBar.anchors.bottomMargin
        initialItem: HomeScreen {
            id: homeScreen
            home: window.home
            onBuilt: window.visible = true
            onLogbookRequested: window.openLogbook(null)
            onLinesRequested: window.openLines(null)
        }
    }

    // The logbook over the page it was opened from: every unit from the home screen, the
    // connected unit's timeline from a connection's Tools menu (where a snapshot can be restored).
    function openLogbook(route) {
        if (route)
            window.logbook.openForConnection(route.settingsFile)
        else
            window.logbook.openAll()
        const page = stack.push(Qt.resolvedUrl("LogbookPage.qml"), { logbook: window.logbook })
        page.closeRequested.connect(function () { stack.pop() })
    }

    // The Line page over the page it was opened from: every line from the home screen, the line a
    // unit was just placed on from its connection.
    function openLines(lineId) {
        if (lineId === null)
            window.lines.openAll()
        else
            window.lines.openLine(lineId)
        const page = stack.push(Qt.resolvedUrl("LinePage.qml"), { lines: window.lines })
        page.closeRequested.connect(function () { stack.pop() })
    }

    Connections {
        target: window.home
        function onRouteOpened(route) {
            // The workspace is built from its file on the first connection, not at start-up.
            const page = stack.push(Qt.resolvedUrl("WorkspaceScreen.qml"), { route: route })
            page.closeRequested.connect(function () {
                stack.pop(null)
                window.home.closeRoute(route)
            })
            page.logbookRequested.connect(function () { window.openLogbook(route) })
            page.lineRequested.connect(function (lineId) { window.openLines(lineId) })
        }
    }

    // System back: on the home screen it ends the program; the workspace ignores it.
    function systemBack() {
        if (stack.depth === 1)
            Qt.quit()
    }
    Shortcut {
        sequences: [StandardKey.Back, "Esc"] // qmllint disable unqualified
        // Only the home screen takes it: in the workspace, Esc belongs to the drawer, dialogs
        // and setting rows.
        enabled: stack.depth === 1
        context: Qt.ApplicationShortcut
        onActivated: window.systemBack()
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        onClicked: window.systemBack()
    }

    TransientBar {
        id: transientBar
        message: window.messages
    }
}
