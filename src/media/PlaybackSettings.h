#pragma once

#include <QObject>
#include <QString>

namespace tarnwick::media {

// What every player takes when it is made, and the audio output it follows while it lives.
// One object for all the players of an application (its services own it; a test owns its
// own), so a choice made in one screen reaches every player.
class PlaybackSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString audioDevice READ audioDevice WRITE setAudioDevice NOTIFY audioDeviceChanged)

public:
    // With `remembered`, the audio output starts as the one chosen in an earlier run and a
    // new choice is kept in the user's settings; otherwise it starts as the system's default.
    enum class AudioMemory { Remembered, Transient };

    explicit PlaybackSettings(AudioMemory memory = AudioMemory::Remembered,
                              QObject *parent = nullptr);

    // The audio driver: empty for the system's sound server, "null" to play silently.
    QString audioDriver() const { return m_audioDriver; }
    void setAudioDriver(const QString &driver) { m_audioDriver = driver; }
    // Hardware decoding where the machine offers it (on by default).
    bool hardwareDecodingEnabled() const { return m_hardwareDecoding; }
    void setHardwareDecodingEnabled(bool enabled) { m_hardwareDecoding = enabled; }

    // The chosen audio output, a name from OutputPicker; "auto" for the system's default.
    QString audioDevice() const { return m_audioDevice; }
    void setAudioDevice(const QString &device);

    // Silent and decoded in software: the settings of tests and benchmarks.
    static void makeQuiet(PlaybackSettings &settings);

Q_SIGNALS:
    void audioDeviceChanged();

private:
    AudioMemory m_memory;
    QString m_audioDriver;
    bool m_hardwareDecoding = true;
    QString m_audioDevice;
};

} // namespace tarnwick::media
