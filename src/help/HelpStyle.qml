pragma Singleton
import QtQuick
import Tarnwick.Ui

// The type and colours the help screens add to the theme: the large title of a help page,
// captions under screenshots, key names, and the faint fill and edge of the page's chips and
// pictures.
QtObject {
    readonly property font largeTitleFont: Qt.font({ pixelSize: 26, bold: true })
    readonly property font sectionTitleFont: Qt.font({ pixelSize: Theme.title2Font.pixelSize, bold: true })
    readonly property font subtitleFont: Theme.title3Font
    readonly property font headlineFont: Theme.headlineFont
    readonly property font bodyFont: Theme.bodyFont
    readonly property font emphasisFont: Qt.font({ pixelSize: Theme.bodyFont.pixelSize, weight: Font.DemiBold })
    readonly property font keysFont: Qt.font({
        family: "monospace", pixelSize: Theme.bodyFont.pixelSize, weight: Font.DemiBold
    })
    readonly property font captionFont: Qt.font({ pixelSize: 11 })

    readonly property color page: Theme.window
    readonly property color text: Theme.windowText
    readonly property real secondaryOpacity: Theme.secondaryOpacity
    // Chips behind button names, and the edge of screenshots.
    readonly property color quaternary: Qt.rgba(Theme.windowText.r, Theme.windowText.g,
                                                Theme.windowText.b, 0.12)

    readonly property int pageSpacing: 28
    readonly property int pageMargin: 28
    readonly property int sectionSpacing: 14
    readonly property int sectionIndent: 4
    readonly property int subsectionSpacing: 8
    readonly property int bulletSpacing: 8
    readonly property int headerSpacing: 16
    readonly property int headerIconSize: 64
    readonly property int keysColumnWidth: 130
    readonly property int imageSpacing: 6
    readonly property int imageRadius: 10
    readonly property int missingImageHeight: 120
    readonly property int chipRadius: 6
    readonly property int chipHorizontalInset: 8
    readonly property int chipVerticalInset: 3
}
