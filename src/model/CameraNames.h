#pragma once

#include <QString>

namespace tarnwick {

class Clip;
class Segment;

// What tells one camera from another: its serial where the file names one, else its model and
// firmware; empty for a file that names no camera.
QString cameraKey(const QString &model, const QString &firmware, const QString &serial);
QString cameraKey(const Segment &segment);

// The first chapter of the clip (by chapter index) that names its camera; null for none.
const Segment *cameraSegmentOf(const Clip &clip);

// The camera as a clip shows it: its model ("GoPro" when the file names none), followed by
// the serial's last four characters when another camera of that model recorded in the same
// session ("HERO11 Black …8034"). Empty for a clip whose files name no camera.
QString clipCameraName(const Clip &clip);

// The student name the clip's camera was last used for: the most recent other session not
// after the clip's own in which that camera recorded, when every clip of the camera there has
// one and the same name (spaces at either end aside). Empty when there is none, or it differs
// between the clips. Looks at no more than maxSessions sessions.
QString rememberedStudentName(const Clip &clip, int maxSessions = 60);

} // namespace tarnwick
