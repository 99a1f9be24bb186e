import QtQml
import Tarnwick.Model

// Lint only, never loaded: the types Tarnwick.Model registers, used the way screens use them,
// so type information that is missing or incomplete shows as a warning.
QtObject {
    property Project project
    property Clip clip
    property Segment segment
    property Marker marker
    property ModelContext context
    property ProjectListModel projects
    property ClipListModel clips

    readonly property bool projectReady: project !== null && project.hasPresentableClips
    readonly property string projectStatus: project ? project.statusText : ""
    readonly property int projectClips: project ? project.clips.length : 0
    readonly property string clipTitle: clip ? clip.title + clip.studentName : ""
    readonly property double trimIn: clip ? clip.trimIn.seconds : 0
    readonly property int clipMarkers: clip ? clip.markers.length + clip.segments.length : 0
    readonly property Project clipProject: clip ? clip.project : null
    readonly property string segmentFile: segment ? segment.filePath : ""
    readonly property string note: marker ? marker.noteText : ""
    readonly property double noteAt: marker ? marker.timecode.seconds : 0
    readonly property bool unsaved: context ? context.hasChanges : false
    // The list models' common base.
    readonly property int projectRow: projects ? projects.indexOf(project) : -1
    readonly property int clipCount: clips ? clips.count : 0
    readonly property Project listedProject: clips ? clips.project : null
    // The entities' common base.
    // QObject's objectName is not final in Qt 6.4.
    readonly property string clipName: clip ? clip.objectName : "" // qmllint disable compiler
}
