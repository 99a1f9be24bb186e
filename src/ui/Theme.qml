pragma Singleton
import QtQuick
import Tarnwick.Ui

// The look of every screen: colours, type, sizes and spacings, by role. Screens name a role,
// never a literal colour or point size. (Colours for text are named …Text, not on…: QML reads
// a property declared as "on" and a capital as a signal handler.)
//
// Desktop: follows the desktop's light or dark palette (the application palette, which the
// platform keeps current, and which every window's controls are given too: one palette).
//   isDark                 the palette's window colour is dark
//   window, windowText     background of the window and its panes; text and symbols on it
//   base, baseText         background of lists and fields; text on it
//   accent, accentText     selection and emphasis; text on it
//   accentReadableText     text on the selection that must read (4.5:1): accentText, or black
//                          or white where the scheme's falls short
//   separator              lines between panes
//   secondaryOpacity       the second line of a list row (0.65)
//   captionOpacity         column captions and descriptions under a title (0.7)
//   symbolOpacity          large symbols of empty states (0.6)
//   disabledOpacity        a control that does nothing now, where its symbol does not dim (0.35)
//   pressedOpacity         a symbol button while pressed (0.6)
//   sourceTint             the symbol that marks where footage comes from: the accent
//   sourceBand             the band behind that source: the accent at 10 %
//   errorText              an error line under a control: red
//   badge                  the red dot on a toolbar button that calls for attention
//   tertiaryOpacity        a symbol that is off, such as an excluded clip's eye (0.35)
//   ready                  the status dot of a clip that is ready
//   notReadyOpacity        the status dot of a clip that is not, drawn in separator (0.4)
//   destructive            the text of an action that deletes
//
// Stage: the presentation stays black with white text whatever the desktop's palette.
//   stage, stageText       the stage's background; text, symbols and the played timeline on it
//   stageTitleText         the clip title under the student's name on a title card
//   stageSecondaryText     the clip title under the student's name in the header
//   stageMutedText         the clip's name on the card of a clip that cannot play
//   stageCaptionText       playback times
//   stageHintText          the title card's key hint
//   stageSectionLabelText  section captions of the output menu
//   stageKeyHintText       keys shown above the control buttons
//   stageGroupLabelText    captions above groups of controls
//   stageTrack             the timeline's unplayed track
//   stageDivider           bars between groups of controls
//   stageOutline           the output menu's border
//   stageHover             a hovered row of the output menu
//   stageScrim             panels over the video: header and control panel
//   stageNoteScrim         the card behind a note
//   stageMenu              the output menu's background
//   stageShadow            the soft rim that keeps a white symbol readable over light video
//   stageMarker            where notes lie on the timeline
//   stageWarning           the title of the card of a clip that cannot play
//
// Type (font values: assign whole, `font: Theme.headlineFont`):
//   titleFont              20 bold: the title of an empty state
//   title2Font             17
//   title3Font             15
//   headlineFont           13 demibold
//   bodyFont               13
//   subheadlineFont        11
//   caption2Font           11
//   listTitleFont          15 bold: the first line of a list row (a session's date)
//   listSubtitleFont       12: the second line of a list row
//   alertTitleFont         18 bold: the title of an alert window
//   stageDisplayFont       64 bold: the student on a title card, the end card
//   stageWarningFont       44 bold: a clip that cannot play
//   stageNoteFont          34 demibold: notes over the video
//   stageTitleFont         32 medium: the clip title on a title card
//   keyHintFont            18 demibold monospace: keys above the control buttons
//   sectionLabelFont       10 demibold, spaced capitals: output menu sections
//   groupLabelFont         9 demibold, spaced: captions above groups of controls
//
// Sizes and spacings:
//   symbolSize             32: a symbol's default size
//   largeSymbolSize        48: the symbol of an empty state
//   controlSize            32: the frame of a symbol button
//   controlSymbolSize      20: the symbol in it
//   closeSize              36: the presentation's close button
//   closeSymbolSize        30: its cross
//   spacingTight 2, spacingSmall 6, spacing 8, spacingMedium 12, spacingLarge 16,
//   spacingWide 20, spacingHuge 24: gaps between items, from a list row's lines to groups
//   paneMargin             12: around a pane's caption
//   windowMargin           20: around the content of a small window
//   stageMargin            60: how far stage content keeps from the left, right and bottom
//   stageGap               24: between the stage's panels and its edges or each other
//   stageInset             40: the side margins of title cards
//   panelRadius            20: panels and cards over the stage
//   pillRadius             12: the header's name plate
//   menuRadius             10: popup menus
//   rowRadius              6: rows of a menu
//   fadeDuration           300 ms: controls and notes fading in and out
QtObject {
    readonly property SystemPalette system: SystemPalette {
        colorGroup: SystemPalette.Active
    }

    // Desktop
    // Qt 6.4's SystemPalette has no final properties, so bindings to it are not compiled.
    // qmllint disable compiler
    readonly property bool isDark: system.window.hslLightness < 0.5
    readonly property color window: system.window
    readonly property color windowText: system.windowText
    readonly property color base: system.base
    readonly property color baseText: system.text
    readonly property color accent: system.highlight
    readonly property color accentText: system.highlightedText
    readonly property color accentReadableText: Contrast.readableText(accentText, accent)
    readonly property color separator: system.mid
    // qmllint enable compiler
    readonly property real secondaryOpacity: 0.65
    readonly property real captionOpacity: 0.7
    readonly property real symbolOpacity: 0.6
    readonly property real disabledOpacity: 0.35
    readonly property real pressedOpacity: 0.6
    readonly property color sourceTint: accent
    readonly property color sourceBand: Qt.rgba(sourceTint.r, sourceTint.g, sourceTint.b, 0.1)
    readonly property color errorText: "#ff3b30"
    readonly property color badge: "#ff3b30"
    readonly property real tertiaryOpacity: 0.35
    readonly property color ready: "#34c759"
    readonly property real notReadyOpacity: 0.4
    readonly property color destructive: "#e0302a"

    // Stage
    readonly property color stage: "black"
    readonly property color stageText: "white"
    readonly property color stageTitleText: Qt.rgba(1, 1, 1, 0.8)
    readonly property color stageSecondaryText: Qt.rgba(1, 1, 1, 0.75)
    readonly property color stageMutedText: Qt.rgba(1, 1, 1, 0.7)
    readonly property color stageCaptionText: Qt.rgba(1, 1, 1, 0.6)
    readonly property color stageHintText: Qt.rgba(1, 1, 1, 0.5)
    readonly property color stageSectionLabelText: Qt.rgba(1, 1, 1, 0.45)
    readonly property color stageKeyHintText: Qt.rgba(1, 1, 1, 0.4)
    readonly property color stageGroupLabelText: Qt.rgba(1, 1, 1, 0.3)
    readonly property color stageTrack: Qt.rgba(1, 1, 1, 0.25)
    readonly property color stageDivider: Qt.rgba(1, 1, 1, 0.15)
    readonly property color stageOutline: Qt.rgba(1, 1, 1, 0.12)
    readonly property color stageHover: Qt.rgba(1, 1, 1, 0.12)
    readonly property color stageScrim: Qt.rgba(0, 0, 0, 0.6)
    readonly property color stageNoteScrim: Qt.rgba(0, 0, 0, 0.7)
    readonly property color stageMenu: "#1e1e1e"
    readonly property color stageShadow: "black"
    // Under every stroke drawn on the frame.
    readonly property color drawingShadow: Qt.rgba(0, 0, 0, 0.6)
    readonly property color stageMarker: Qt.rgba(1, 0.8, 0, 0.9)
    readonly property color stageWarning: "yellow"

    // Type
    readonly property font titleFont: Qt.font({ pixelSize: 20, bold: true })
    readonly property font title2Font: Qt.font({ pixelSize: 17 })
    readonly property font title3Font: Qt.font({ pixelSize: 15 })
    readonly property font headlineFont: Qt.font({ pixelSize: 13, weight: Font.DemiBold })
    readonly property font bodyFont: Qt.font({ pixelSize: 13 })
    readonly property font subheadlineFont: Qt.font({ pixelSize: 11 })
    readonly property font caption2Font: Qt.font({ pixelSize: 11 })
    readonly property font listTitleFont: Qt.font({ pixelSize: 15, bold: true })
    readonly property font listSubtitleFont: Qt.font({ pixelSize: 12 })
    readonly property font alertTitleFont: Qt.font({ pixelSize: 18, bold: true })
    readonly property font stageDisplayFont: Qt.font({ pixelSize: 64, bold: true })
    readonly property font stageWarningFont: Qt.font({ pixelSize: 44, bold: true })
    readonly property font stageNoteFont: Qt.font({ pixelSize: 34, weight: Font.DemiBold })
    readonly property font stageTitleFont: Qt.font({ pixelSize: 32, weight: Font.Medium })
    readonly property font keyHintFont: Qt.font({
        family: "monospace", pixelSize: 18, weight: Font.DemiBold
    })
    readonly property font sectionLabelFont: Qt.font({
        pixelSize: 10, weight: Font.DemiBold, letterSpacing: 1.2,
        capitalization: Font.AllUppercase
    })
    readonly property font groupLabelFont: Qt.font({
        pixelSize: 9, weight: Font.DemiBold, letterSpacing: 1.5
    })

    // Sizes and spacings
    readonly property int symbolSize: 32
    readonly property int largeSymbolSize: 48
    readonly property int controlSize: 32
    readonly property int controlSymbolSize: 20
    readonly property int closeSize: 36
    readonly property int closeSymbolSize: 30
    readonly property int spacingTight: 2
    readonly property int spacingSmall: 6
    readonly property int spacing: 8
    readonly property int spacingMedium: 12
    readonly property int spacingLarge: 16
    readonly property int spacingWide: 20
    readonly property int spacingHuge: 24
    readonly property int paneMargin: 12
    readonly property int windowMargin: 20
    readonly property int stageMargin: 60
    readonly property int stageGap: 24
    readonly property int stageInset: 40
    readonly property int panelRadius: 20
    readonly property int pillRadius: 12
    readonly property int menuRadius: 10
    readonly property int rowRadius: 6
    readonly property int fadeDuration: 300
}
