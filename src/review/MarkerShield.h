#pragma once

#include <QList>
#include <QObject>
#include <QtQml/qqml.h>

namespace tarnwick::review {

// Where one marker's shield lies on the review timeline and how it is drawn.
struct MarkerShield {
    Q_GADGET
    QML_VALUE_TYPE(markerShield)
    Q_PROPERTY(double x MEMBER x FINAL)
    Q_PROPERTY(bool inRange MEMBER inRange FINAL)
    Q_PROPERTY(bool isDragged MEMBER isDragged FINAL)

public:
    double x = 0;
    bool inRange = false;
    bool isDragged = false;

    bool operator==(const MarkerShield &) const = default;
};

struct MarkerShieldListForeign {
    Q_GADGET
    QML_FOREIGN(QList<tarnwick::review::MarkerShield>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(tarnwick::review::MarkerShield)
};

} // namespace tarnwick::review
