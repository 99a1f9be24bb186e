#pragma once

#include "media/view/AudioDevice.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <memory>

namespace tarnwick::media {

class MpvClient;
class PlaybackSettings;

// Where sound and the presentation go: the audio outputs the sound server lists (network
// receivers included where it discovers them) and the screens the fullscreen presentation
// can use. The chosen audio output is the playback settings' one, which every player follows.
class OutputPicker : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<tarnwick::media::AudioDevice> audioDevices READ audioDevices NOTIFY
                   audioDevicesChanged FINAL)
    Q_PROPERTY(QString currentAudioDevice READ currentAudioDevice WRITE setCurrentAudioDevice NOTIFY
                   currentAudioDeviceChanged FINAL)
    Q_PROPERTY(QList<QScreen *> screens READ screens NOTIFY screensChanged FINAL)
    Q_PROPERTY(QScreen *presentationScreen READ presentationScreen WRITE setPresentationScreen
                   NOTIFY presentationScreenChanged FINAL)

public:
    explicit OutputPicker(PlaybackSettings *settings, QObject *parent = nullptr);
    ~OutputPicker() override;

    QList<AudioDevice> audioDevices() const { return m_devices; }
    QString currentAudioDevice() const;
    void setCurrentAudioDevice(const QString &name);

    QList<QScreen *> screens() const;
    // The chosen screen while it is connected, else the primary screen.
    QScreen *presentationScreen() const;
    // A screen was chosen and is still connected; otherwise presentationScreen() is only the
    // primary screen standing in.
    bool hasChosenScreen() const;
    void setPresentationScreen(QScreen *screen);

Q_SIGNALS:
    void audioDevicesChanged();
    void currentAudioDeviceChanged();
    void screensChanged();
    void presentationScreenChanged();

private:
    void watchScreens();

    std::unique_ptr<MpvClient> m_client;
    QList<AudioDevice> m_devices;
    QPointer<PlaybackSettings> m_settings;
    QString m_presentationScreenName;
    // The screen chosen in this run: screens may share a name (two of one model), which alone
    // is kept for the next run.
    QPointer<QScreen> m_presentationScreen;
};

} // namespace tarnwick::media
