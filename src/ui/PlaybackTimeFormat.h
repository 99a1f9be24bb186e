#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarnwick::ui {

// A playback position as minutes and seconds, without hours: 65.9 s is "1:05", 3725 s is
// "62:05". Negative and non-finite values read "0:00".
QString formatTime(double seconds);

// The same for QML.
class PlaybackTimeFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static QString formatTime(double seconds) { return ui::formatTime(seconds); }
};

} // namespace tarnwick::ui
