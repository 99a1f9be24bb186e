#pragma once

#include "model/Clip.h"
#include "model/ClipListModel.h"
#include "model/Marker.h"
#include "model/MediaTime.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/ProjectListModel.h"
#include "model/Segment.h"

#include <QtQml/qqml.h>

// The store's types as QML sees them; only the store creates them.
namespace tarnwick::qml {

struct ProjectForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::Project)
    QML_NAMED_ELEMENT(Project)
    QML_UNCREATABLE("made by the store")
};

struct ClipForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::Clip)
    QML_NAMED_ELEMENT(Clip)
    QML_UNCREATABLE("made by the store")
};

struct SegmentForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::Segment)
    QML_NAMED_ELEMENT(Segment)
    QML_UNCREATABLE("made by the store")
};

struct MarkerForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::Marker)
    QML_NAMED_ELEMENT(Marker)
    QML_UNCREATABLE("made by the store")
};

struct ModelContextForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::ModelContext)
    QML_NAMED_ELEMENT(ModelContext)
    QML_UNCREATABLE("one per application")
};

struct ProjectListModelForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::ProjectListModel)
    QML_NAMED_ELEMENT(ProjectListModel)
    QML_UNCREATABLE("made in C++")
};

struct ClipListModelForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::ClipListModel)
    QML_NAMED_ELEMENT(ClipListModel)
    QML_UNCREATABLE("made in C++")
};

struct MediaTimeForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::MediaTime)
    QML_VALUE_TYPE(mediaTime)
};

} // namespace tarnwick::qml
