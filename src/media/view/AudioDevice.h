/*
 * Describes a sound output as a value that QML can read and compare, and registers lists of it as
 * a sequence type, so that a list property can serve directly as a model.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

namespace tarnwick::media {

// A sound output the sound server lists.
struct AudioDevice {
    Q_GADGET
    QML_VALUE_TYPE(audioDevice)
    // What OutputPicker::currentAudioDevice takes.
    Q_PROPERTY(QString name MEMBER name FINAL)
    Q_PROPERTY(QString description MEMBER description FINAL)

public:
    QString name;
    QString description;

    bool operator==(const AudioDevice &) const = default;
};

struct AudioDeviceListForeign {
    Q_GADGET
    QML_FOREIGN(QList<tarnwick::media::AudioDevice>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(tarnwick::media::AudioDevice)
};

} // namespace tarnwick::media
