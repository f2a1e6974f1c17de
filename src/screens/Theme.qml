pragma Singleton
import QtQuick

// Every colour the pages draw with, by its use. The light and dark variants of a colour sit side
// by side; a page picks one by its own Material theme.
QtObject {
    // The brand's blue: app bars, raised buttons, selected drawer entries; and on it, white.
    readonly property color brand: "#002D72"
    readonly property color brandText: "white"
    // The brand colour as it reads on a dark background.
    readonly property color brandOnDark: "#90CAF9"
    readonly property color accent: "#2196F3"
    readonly property color drawerHeader: "#6681AA"

    // States: an alarm, an error or a destructive action; a warning; a confirmation.
    readonly property color alarm: "#F44336"
    readonly property color warning: "#FF9800"
    readonly property color confirm: "#4CAF50"
    readonly property color neutral: "#9E9E9E"
    readonly property color busy: "#009688"
    readonly property color marker: "#448AFF"
    // Text and icons drawn on a state colour (chips, banners): white reads poorly on every one.
    readonly property color onStateColour: "black"
    // Red as a text colour on the page: the state red is too light for small text.
    readonly property color alarmText: "#C62828"
    readonly property color alarmTextDark: "#EF9A9A"

    // Icons: the tint of a plain icon, and as the tinted image provider takes it (hex, no #).
    readonly property color icon: "#444444"
    readonly property color iconOnDark: "white"
    readonly property string iconHex: "444444"
    readonly property string iconOnDarkHex: "ffffff"
    readonly property color defaultIcon: "black"
    readonly property color strongText: "#DD000000"

    // A hovered or focused entry, and a track or divider on light and dark backgrounds.
    readonly property color hover: "#1F000000"
    readonly property color track: "#1F000000"
    readonly property color trackDark: "#33FFFFFF"
    readonly property color grid: "#33000000"
    readonly property color gridDark: "#4DFFFFFF"
    readonly property color none: "transparent"

    // The page behind everything and the text on it, as the Material style draws them.
    readonly property color page: "#FAFAFA"
    readonly property color pageDark: "#303030"
    readonly property color pageText: "#DD000000"
    readonly property color pageTextDark: "#FFFFFF"
    // Text that explains rather than states (a lock's reason, an empty chart), and the edit icons,
    // which stay quieter than the values they edit.
    readonly property color quietText: "#6B6B6B"
    readonly property color quietTextDark: "#BDBDBD"
    // Section headers: small bold text, so darker than the accent.
    readonly property color sectionHeader: "#1565C0"
    readonly property color sectionHeaderDark: "#90CAF9"
    // Every other row of a table, to lead the eye from label to value.
    readonly property color stripe: "#0B000000"
    readonly property color stripeDark: "#0FFFFFFF"

    // Cards: face, border and header band.
    readonly property color card: "#FFFFFF"
    readonly property color cardDark: "#2B2B2B"
    readonly property color cardBorder: "#D6DCE6"
    readonly property color cardBorderDark: "#474747"
    readonly property color cardHeader: "#E3E9F3"
    readonly property color cardHeaderDark: "#3A4150"

    // The transient message bar; the chart's value tip, and the ring around a chart's point.
    readonly property color snackbar: "#323232"
    // In the dark theme the notice is light, so that it stands out from the page.
    readonly property color snackbarDark: "#E0E0E0"
    // The grey of a secondary button, which keeps dark text in either theme.
    readonly property color secondaryButton: "#E0E0E0"
    readonly property color tip: "white"
    readonly property color tipBorder: "#BDBDBD"
    readonly property color tipText: "#212121"
    readonly property color pointRing: "white"

    // The veil behind a modal dialog or the open drawer: in both themes it darkens the page.
    // The light one is the style's own.
    readonly property color dim: "#99303030"
    readonly property color dimDark: "#B3000000"

    // A chart series in the brand's dark blue is lost on the dark page: there it is drawn in
    // the brand's light blue.
    function seriesColour(colour, dark) {
        return dark && Qt.colorEqual(colour, brand) ? brandOnDark : colour
    }
}
