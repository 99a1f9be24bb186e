#pragma once

#include <QObject>
#include <QString>

namespace tarnwick::media {

// What every player takes when it is made, and the audio output it follows while it lives.
// One object for all the players of an application (its services own it; a test owns its
// own), so a choice made in one screen reaches every player.
class PlaybackSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        QString audioDevice READ audioDevice WRITE setAudioDevice NOTIFY audioDeviceChanged FINAL)
    Q_PROPERTY(bool hardwareDecodingEnabled READ hardwareDecodingEnabled WRITE
                   setHardwareDecodingEnabled NOTIFY hardwareDecodingEnabledChanged FINAL)

public:
    // With `remembered`, the audio output and hardware decoding start as chosen in an earlier
    // run and a new choice is kept in the user's settings; otherwise they start as the
    // system's default output and hardware decoding on.
    enum class AudioMemory { Remembered, Transient };

    explicit PlaybackSettings(AudioMemory memory = AudioMemory::Remembered,
                              QObject *parent = nullptr);

    // The audio driver: empty for the system's sound server, "null" to play silently.
    QString audioDriver() const { return m_audioDriver; }
    void setAudioDriver(const QString &driver) { m_audioDriver = driver; }
    // Hardware decoding where the machine offers it (on by default); software decoding
    // otherwise. Players follow a change from their next frame on.
    bool hardwareDecodingEnabled() const { return m_hardwareDecoding; }
    void setHardwareDecodingEnabled(bool enabled);

    // The chosen audio output, a name from OutputPicker; "auto" for the system's default.
    QString audioDevice() const { return m_audioDevice; }
    void setAudioDevice(const QString &device);

    // Silent and decoded in software: the settings of tests and benchmarks.
    static void makeQuiet(PlaybackSettings &settings);

Q_SIGNALS:
    void audioDeviceChanged();
    void hardwareDecodingEnabledChanged();

private:
    AudioMemory m_memory;
    QString m_audioDriver;
    bool m_hardwareDecoding = true;
    QString m_audioDevice;
};

} // namespace tarnwick::media
