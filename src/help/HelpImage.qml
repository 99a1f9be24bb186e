import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Tarnwick.Ui

// A screenshot as wide as the page, with rounded corners and a faint edge, and its caption. A
// picture that is missing or cannot be read leaves a placeholder with its name.
ColumnLayout {
    id: root
    required property string name
    required property string caption
    // Empty when the picture is missing.
    required property url source

    readonly property bool isFound: String(source).length > 0 && picture.status !== Image.Error

    objectName: "helpImage"
    Layout.fillWidth: true
    spacing: HelpStyle.imageSpacing

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: root.isFound && picture.implicitWidth > 0
                                ? width * picture.implicitHeight / picture.implicitWidth : 0
        visible: root.isFound

        Image {
            id: picture
            objectName: "helpScreenshot"
            anchors.fill: parent
            source: root.source
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
        }
        // The page's colour over the picture's corners rounds them off.
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeWidth: 0
                strokeColor: "transparent"
                fillColor: HelpStyle.page
                fillRule: ShapePath.OddEvenFill
                PathSvg {
                    readonly property real w: root.width
                    readonly property real h: picture.height
                    readonly property real r: HelpStyle.imageRadius
                    path: "M 0 0 H " + w + " V " + h + " H 0 Z "
                          + "M " + r + " 0 H " + (w - r) + " A " + r + " " + r + " 0 0 1 " + w + " " + r
                          + " V " + (h - r) + " A " + r + " " + r + " 0 0 1 " + (w - r) + " " + h
                          + " H " + r + " A " + r + " " + r + " 0 0 1 0 " + (h - r)
                          + " V " + r + " A " + r + " " + r + " 0 0 1 " + r + " 0 Z"
                }
            }
        }
        Rectangle {
            anchors.fill: parent
            color: "transparent"
            radius: HelpStyle.imageRadius
            border.width: 1
            border.color: HelpStyle.quaternary
        }
    }

    Placeholder {
        objectName: "missingHelpImage"
        Layout.fillWidth: true
        Layout.preferredHeight: HelpStyle.missingImageHeight
        visible: !root.isFound
        title: "Missing help image"
        symbol: "photo"
        description: root.name
    }

    Label {
        Layout.fillWidth: true
        text: root.caption
        font: HelpStyle.captionFont
        opacity: HelpStyle.secondaryOpacity
        wrapMode: Text.Wrap
    }
}
