import QtQml
import Tarnwick.Media

// Lint only, never loaded: the types Tarnwick.Media registers, used the way screens use them,
// so type information that is missing or incomplete shows as a warning.
QtObject {
    property Player player
    property QueuePlayer queue
    property OutputPicker outputs
    property OutputScreen screen

    readonly property bool playing: player ? player.isPlaying : false
    readonly property double at: player ? player.currentTime.seconds + player.currentSeconds : 0
    readonly property double length: player ? player.durationSeconds : 0
    // The queue is a player.
    readonly property bool queuePlaying: queue ? queue.isPlaying : false
    readonly property string device: outputs ? outputs.currentAudioDevice : ""
    readonly property int screens: outputs ? outputs.screens.length : 0
    readonly property bool onChosenScreen: outputs ? outputs.presentationScreen === screen : false
    // QScreen's properties are not final in Qt 6.4.
    // qmllint disable compiler
    readonly property string screenName: screen ? screen.name : ""
    readonly property int screenWidth: screen ? screen.size.width : 0
    // qmllint enable compiler
}
