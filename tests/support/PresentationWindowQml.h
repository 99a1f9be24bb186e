#pragma once

#include <QByteArray>

namespace tarnwick::test {

// A window that presents `clips` as the application's debrief does: a session whose view is
// made once its controller is. `itemBuild` and `clock` may stay null (the session's own build,
// the real clock); `stops` counts the presentations that ended. Tests set `width` and `height`
// among the initial properties where they need another size.
inline const QByteArray kPresentationWindowQml = R"(
import QtQuick
import Tarnwick.Media
import Tarnwick.Presentation

Window {
    id: window
    required property var clips
    required property url libraryRoot
    required property PlaybackSettings playbackSettings
    property PresentationItemBuild itemBuild: null
    property ManualClock clock: null
    property int stops: 0

    width: 1280
    height: 720
    visible: true
    color: "black"

    PresentationSession {
        id: session
        anchors.fill: parent
        clips: window.clips
        libraryRoot: window.libraryRoot
        playbackSettings: window.playbackSettings
        itemBuild: window.itemBuild
        clock: window.clock
        onControllerChanged: view.createObject(session, {session: session})
        onStopped: window.stops++
    }

    Component {
        id: view
        PresentationView {
            anchors.fill: parent
        }
    }
}
)";

} // namespace tarnwick::test
