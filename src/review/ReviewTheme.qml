pragma Singleton
import QtQuick
import Tarnwick.Ui

// The review screen's roles beyond the shared theme, drawn from it where they can be.
//   primaryText, secondaryText, tertiaryText   text and symbols by emphasis
//   ready                                      the readiness indicator when ready
//   markerInRange                              a marker shield inside the trim range
//   markerOutOfRange                           one outside it
//   draggedOutline                             the outline of a dragged marker
//   track, trimRange                           the timeline's track and trim bar
//   destructive                                the delete button's tint
//   controlsScrim                              behind the inline player controls
//   captionFont 11, calloutFont 12             small texts: times and captions, notes
QtObject {
    readonly property color primaryText: Theme.windowText
    readonly property color secondaryText: Qt.rgba(Theme.windowText.r, Theme.windowText.g,
                                                   Theme.windowText.b, Theme.secondaryOpacity)
    readonly property color tertiaryText: Qt.rgba(Theme.windowText.r, Theme.windowText.g,
                                                  Theme.windowText.b, Theme.tertiaryOpacity)
    readonly property color ready: Theme.ready
    readonly property color markerInRange: Qt.rgba(1.0, 0.72, 0, 1)
    readonly property color markerOutOfRange: Qt.rgba(Theme.windowText.r, Theme.windowText.g,
                                                      Theme.windowText.b, Theme.secondaryOpacity * 0.3)
    readonly property color draggedOutline: Qt.rgba(1, 1, 1, 0.6)
    readonly property color track: Qt.rgba(Theme.windowText.r, Theme.windowText.g,
                                           Theme.windowText.b, Theme.secondaryOpacity * 0.2)
    readonly property color trimRange: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.55)
    readonly property color destructive: Qt.rgba(Theme.destructive.r, Theme.destructive.g,
                                                 Theme.destructive.b, 0.7)
    readonly property color controlsScrim: Qt.rgba(0, 0, 0, 0.55)

    readonly property font captionFont: Qt.font({ pixelSize: 11 })
    readonly property font calloutFont: Qt.font({ pixelSize: 12 })
}
