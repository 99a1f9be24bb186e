#pragma once

#include "model/Clip.h"
#include "model/ClipListModel.h"
#include "model/Entity.h"
#include "model/EntityListModel.h"
#include "model/Marker.h"
#include "model/MediaTime.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/ProjectListModel.h"
#include "model/Segment.h"

#include <QtQml/qqml.h>

// The store's types as QML sees them; only the store creates them.
//
// A class derived from another of ours names its base with the namespace
// (`public tarnwick::Entity`): Qt 6.4's type registrar finds a base only by its qualified name,
// and without it tooling loses every inherited property.
namespace tarnwick::qml {

// The bases: their properties and methods (persistentId, count, indexOf) reach tooling
// through them.
struct EntityForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::Entity)
    QML_ANONYMOUS
};

struct EntityListModelForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::EntityListModel)
    QML_ANONYMOUS
};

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

// The lists the entities hand out, as typed sequences rather than opaque values.
struct ClipListForeign {
    Q_GADGET
    QML_FOREIGN(QList<tarnwick::Clip *>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(tarnwick::Clip *)
};

struct SegmentListForeign {
    Q_GADGET
    QML_FOREIGN(QList<tarnwick::Segment *>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(tarnwick::Segment *)
};

struct MarkerListForeign {
    Q_GADGET
    QML_FOREIGN(QList<tarnwick::Marker *>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(tarnwick::Marker *)
};

struct MediaTimeForeign {
    Q_GADGET
    QML_FOREIGN(tarnwick::MediaTime)
    QML_VALUE_TYPE(mediaTime)
};

} // namespace tarnwick::qml
