#pragma once

#include "model/MediaTime.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("model/Segment.h")

namespace tarnwick {
class Segment;
} // namespace tarnwick

namespace tarnwick::review {

// The review rules the editors' drawing needs, for QML. Arguments are the properties the
// drawing depends on, so that bindings follow their changes.
class ReviewRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "%02d:%02d.%02d" of whole minutes, seconds and truncated hundredths.
    Q_INVOKABLE static QString formatTime(double seconds);
    Q_INVOKABLE static bool isOutsideTrim(const tarnwick::MediaTime &time,
                                          const tarnwick::MediaTime &trimIn,
                                          const tarnwick::MediaTime &trimOut);
    Q_INVOKABLE static bool canResetTrim(const tarnwick::MediaTime &trimIn,
                                         const tarnwick::MediaTime &trimOut);
    // The out point the trim control shows: the clip's recorded length when none is set.
    Q_INVOKABLE static double shownOutSeconds(const tarnwick::MediaTime &trimOut,
                                              const QList<tarnwick::Segment *> &segments);
};

} // namespace tarnwick::review
