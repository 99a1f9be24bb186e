#include "media/MpvCore.h"
#include "media/PlaybackSetup.h"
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

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("TarnwickTests"));
        QCoreApplication::setApplicationName(QStringLiteral("OutputPicker"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        setAudioDriver(QStringLiteral("null"));
    }

    void listsTheAudioOutputs()
    {
        OutputPicker picker;
        QTRY_VERIFY(!picker.audioDeviceList().isEmpty());
        bool automatic = false;
        for (const auto &device : picker.audioDeviceList()) {
            QVERIFY(!device.name.isEmpty());
            automatic |= device.name == QLatin1String("auto");
        }
        QVERIFY(automatic);
        QCOMPARE(picker.audioDevices().size(), picker.audioDeviceList().size());
        QCOMPARE(picker.audioDevices().first().toMap().value(QStringLiteral("name")).toString(),
                 picker.audioDeviceList().first().name);
        QCOMPARE(picker.currentAudioDevice(), QStringLiteral("auto"));
    }

    void choiceGoesToEveryPlayerAndIsRemembered()
    {
        const QString chosen = QStringLiteral("alsa/tarnwick-test");
        Player before;
        {
            OutputPicker picker;
            QSignalSpy changed(&picker, &OutputPicker::currentAudioDeviceChanged);
            picker.setCurrentAudioDevice(chosen);
            QCOMPARE(changed.size(), 1);
            picker.setCurrentAudioDevice(chosen);
            QCOMPARE(changed.size(), 1);
        }
        QTRY_COMPARE(mpvString(before, "audio-device"), chosen);
        Player after;
        QCOMPARE(mpvString(after, "audio-device"), chosen);
        OutputPicker again;
        QCOMPARE(again.currentAudioDevice(), chosen);
        // An empty choice is the automatic one.
        again.setCurrentAudioDevice(QString());
        QCOMPARE(again.currentAudioDevice(), QStringLiteral("auto"));
        QTRY_COMPARE(mpvString(before, "audio-device"), QStringLiteral("auto"));
    }

    void listsTheScreensForThePresentation()
    {
        OutputPicker picker;
        QCOMPARE(picker.screens(), QGuiApplication::screens());
        QCOMPARE(picker.presentationScreen(), QGuiApplication::primaryScreen());
        // The primary screen only stands in until the user picks one.
        QVERIFY(!picker.hasChosenScreen());
        QSignalSpy changed(&picker, &OutputPicker::presentationScreenChanged);
        picker.setPresentationScreen(QGuiApplication::screens().last());
        QCOMPARE(changed.size(), 1);
        QVERIFY(picker.hasChosenScreen());
        QCOMPARE(OutputPicker().presentationScreen(), QGuiApplication::screens().last());
        QVERIFY(OutputPicker().hasChosenScreen());
    }

    void aDisconnectedChoiceIsNoChoice()
    {
        QSettings().setValue(QStringLiteral("presentationScreen"),
                             QStringLiteral("unplugged-HDMI-9"));
        OutputPicker picker;
        QVERIFY(!picker.hasChosenScreen());
        QCOMPARE(picker.presentationScreen(), QGuiApplication::primaryScreen());
    }
};

QTEST_MAIN(TestOutputPicker)
#include "tst_outputpicker.moc"
