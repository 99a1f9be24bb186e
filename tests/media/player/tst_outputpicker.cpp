/*
 * Checks that a sound device or presentation screen picked through OutputPicker is announced,
 * takes effect and is remembered. A device goes from the picker into its PlaybackSettings, from
 * there to the mpv instances of the players built on those settings, and through QSettings to
 * settings built later. initTestCase has to come first, because it points QSettings at a temporary
 * directory. Stored values carry over from slot to slot, so the order of the slots matters.
 */
#include "media/MpvCore.h"
#include "media/PlaybackSettings.h"
#include "media/Player.h"
#include "media/view/OutputPicker.h"

#include <QGuiApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <mpv/client.h>

using namespace tarnwick;
using namespace tarnwick::media;

namespace {

// Asks mpv itself, not the player's own record. mpv allocates the string, so it goes back through
// mpv_free once QString has copied it.
QString mpvString(Player &player, const char *name)
{
    char *value = mpv_get_property_string(player.core()->handle(), name);
    const QString text = QString::fromUtf8(value);
    mpv_free(value);
    return text;
}

} // namespace

class TestOutputPicker : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;
    // Constructed before initTestCase redirects QSettings; being Transient, it takes no device
    // from the store and stays on auto.
    PlaybackSettings m_playback{PlaybackSettings::AudioMemory::Transient};

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("TarnwickTests"));
        QCoreApplication::setApplicationName(QStringLiteral("OutputPicker"));
        // Affects only QSettings objects created from here on.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }

    void listsTheAudioOutputs()
    {
        OutputPicker picker(&m_playback);
        // The list may still be empty just after construction, hence the polling.
        QTRY_VERIFY(!picker.audioDevices().isEmpty());
        bool automatic = false;
        for (const auto &device : picker.audioDevices()) {
            QVERIFY(!device.name.isEmpty());
            automatic |= device.name == QLatin1String("auto");
        }
        QVERIFY(automatic);
        // QML reads the list through the property.
        QCOMPARE(picker.property("audioDevices").value<QList<AudioDevice>>(),
                 picker.audioDevices());
        QCOMPARE(picker.currentAudioDevice(), QStringLiteral("auto"));
    }

    void choiceGoesToEveryPlayerAndIsRemembered()
    {
        const QString chosen = QStringLiteral("alsa/tarnwick-test");
        PlaybackSettings settings;
        PlaybackSettings::makeQuiet(settings);
        Player before(&settings);
        {
            OutputPicker picker(&settings);
            QSignalSpy changed(&picker, &OutputPicker::currentAudioDeviceChanged);
            picker.setCurrentAudioDevice(chosen);
            QCOMPARE(changed.size(), 1);
            // Setting the same device again must stay silent, so the count remains 1.
            picker.setCurrentAudioDevice(chosen);
            QCOMPARE(changed.size(), 1);
        }
        QCOMPARE(settings.audioDevice(), chosen);
        // A running player takes the change asynchronously, while the one built below has the
        // device from its start and needs no wait.
        QTRY_COMPARE(mpvString(before, "audio-device"), chosen);
        Player after(&settings);
        QCOMPARE(mpvString(after, "audio-device"), chosen);
        // A later run starts with the choice.
        PlaybackSettings nextRun;
        OutputPicker again(&nextRun);
        QCOMPARE(again.currentAudioDevice(), chosen);
        // An empty choice is the automatic one, and reaches the players of its settings only.
        OutputPicker picker(&settings);
        picker.setCurrentAudioDevice(QString());
        QCOMPARE(picker.currentAudioDevice(), QStringLiteral("auto"));
        QTRY_COMPARE(mpvString(before, "audio-device"), QStringLiteral("auto"));
        QCOMPARE(again.currentAudioDevice(), chosen);
    }

    void transientSettingsNeitherReadNorWriteTheChoice()
    {
        // The stored value differs from both auto and the device set below, so either a read or a
        // write would show.
        QSettings().setValue(QStringLiteral("audioOutputDevice"), QStringLiteral("alsa/kept"));
        PlaybackSettings settings(PlaybackSettings::AudioMemory::Transient);
        QCOMPARE(settings.audioDevice(), QStringLiteral("auto"));
        settings.setAudioDevice(QStringLiteral("alsa/other"));
        QCOMPARE(QSettings().value(QStringLiteral("audioOutputDevice")).toString(),
                 QStringLiteral("alsa/kept"));
    }

    void listsTheScreensForThePresentation()
    {
        OutputPicker picker(&m_playback);
        QCOMPARE(picker.screens(), QGuiApplication::screens());
        QCOMPARE(picker.presentationScreen(), QGuiApplication::primaryScreen());
        // The primary screen only stands in until the user picks one.
        QVERIFY(!picker.hasChosenScreen());
        QSignalSpy changed(&picker, &OutputPicker::presentationScreenChanged);
        picker.setPresentationScreen(QGuiApplication::screens().last());
        QCOMPARE(changed.size(), 1);
        QVERIFY(picker.hasChosenScreen());
        // A new picker finds the screen, so the choice outlives the picker that made it.
        QCOMPARE(OutputPicker(&m_playback).presentationScreen(), QGuiApplication::screens().last());
        QVERIFY(OutputPicker(&m_playback).hasChosenScreen());
    }

    void aDisconnectedChoiceIsNoChoice()
    {
        // Replaces the screen stored by the previous test with a name that no connected screen
        // should have.
        QSettings().setValue(QStringLiteral("presentationScreen"),
                             QStringLiteral("unplugged-HDMI-9"));
        OutputPicker picker(&m_playback);
        QVERIFY(!picker.hasChosenScreen());
        QCOMPARE(picker.presentationScreen(), QGuiApplication::primaryScreen());
    }
};

// Sets up a GUI application, which the screen list needs.
QTEST_MAIN(TestOutputPicker)
#include "tst_outputpicker.moc"
